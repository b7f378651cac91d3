# Build speed: precompiled Qt headers, compiled once per kind of target and
# reused by every target of that kind, and cheaper code generation in tests.

# Qt Test defines these as each target's own folders; no test reads them, and
# paths that differ per target or per clone would defeat both the shared
# precompiled headers and the compiler cache.
add_compile_options(-UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# Unity builds: a compile here costs about six seconds before it reaches its
# own code (the Qt headers, precompiled or not), so each target compiles its
# sources in a few large units instead of one per file. File-local names
# must therefore differ between the files of one target.
set(LUME_UNITY_BUILD ON CACHE BOOL "compile each target's sources in batches")
set(LUME_UNITY_BATCH_SIZE 16 CACHE STRING "sources per unity batch")
if(LUME_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LUME_UNITY_BATCH_SIZE})
endif()

# moc reads every header a source reaches, Qt's included, for about a second
# of each run; the project's classes need none of Qt's (the generated code is
# the same but for includes the compiler already sees), so every target's moc
# runs through a wrapper that leaves Qt's include folders out.
get_target_property(LUME_REAL_MOC Qt6::moc LOCATION)
set(LUME_QT_HEADERS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
if(LUME_REAL_MOC AND IS_DIRECTORY ${LUME_QT_HEADERS})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-without-qt-headers.in
    ${CMAKE_BINARY_DIR}/moc-without-qt-headers @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_target_property(configs Qt6::moc IMPORTED_CONFIGURATIONS)
  foreach(config ${configs})
    set_property(TARGET Qt6::moc PROPERTY IMPORTED_LOCATION_${config} ${CMAKE_BINARY_DIR}/moc-without-qt-headers)
  endforeach()
  set_property(TARGET Qt6::moc PROPERTY IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/moc-without-qt-headers)
endif()

# Test programs: their time goes to the database, not to their own code, so
# they are compiled without optimisation and keep line tables for back traces.
set(LUME_TEST_COMPILE_OPTIONS -O0 -g1)

set(LUME_LOGIC_HEADERS
  <QString> <QStringList> <QList> <QMap> <QHash> <QSet> <QVariant> <QDate>
  <QDateTime> <QByteArray> <QFile> <QDir> <QFileInfo> <QObject> <QTimer>
  <QSqlQuery> <QSqlDatabase> <QSqlError> <QSqlRecord> <QSqlField>)
set(LUME_UI_HEADERS ${LUME_LOGIC_HEADERS}
  <QApplication> <QWidget> <QDialog> <QLineEdit> <QPushButton> <QLabel>
  <QComboBox> <QCheckBox> <QTableWidget> <QTableView> <QHeaderView>
  <QBoxLayout> <QGridLayout> <QMenu> <QKeyEvent> <QPainter>)

# lume_precompiled_set(<kind> HEADERS ... LINKS ... [OPTIONS ...])
function(lume_precompiled_set kind)
  cmake_parse_arguments(P "" "" "HEADERS;LINKS;OPTIONS" ${ARGN})
  add_library(lume_pch_${kind} STATIC ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
  set_target_properties(lume_pch_${kind} PROPERTIES AUTOMOC OFF)
  target_link_libraries(lume_pch_${kind} PRIVATE ${P_LINKS})
  target_compile_options(lume_pch_${kind} PRIVATE ${P_OPTIONS})
  target_precompile_headers(lume_pch_${kind} PRIVATE ${P_HEADERS})
endfunction()

# Logic targets see Qt Core, Sql and Network only, so a widget type still does
# not compile in logic.
lume_precompiled_set(logic HEADERS ${LUME_LOGIC_HEADERS}
  LINKS Qt6::Core Qt6::Sql Qt6::Network)
lume_precompiled_set(ui HEADERS ${LUME_UI_HEADERS}
  LINKS Qt6::Widgets Qt6::Sql Qt6::Network)
lume_precompiled_set(test HEADERS ${LUME_UI_HEADERS} <QtTest> <QSignalSpy>
  LINKS Qt6::Widgets Qt6::Sql Qt6::Network Qt6::Test
  OPTIONS ${LUME_TEST_COMPILE_OPTIONS})

# lume_use_precompiled_headers(<target> logic|ui|test): a library that links
# Qt Sql but not Widgets takes the logic set, one that links Widgets the ui set.
# Moc's collected output is mostly empty (test classes include their own), and
# loading the precompiled headers alone costs more than compiling it without.
function(lume_use_precompiled_headers target kind)
  target_precompile_headers(${target} REUSE_FROM lume_pch_${kind})
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(kind STREQUAL "test")
    target_compile_options(${target} PRIVATE ${LUME_TEST_COMPILE_OPTIONS})
  endif()
endfunction()

# lume_program_area(<name> <folder> LINKS ...): one library of a program's
# area from the .cpp files directly in <folder> (logic, or its windows when
# the name ends in _ui or _shell), with the folder's tests beside it.
function(lume_program_area name folder)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  if(name MATCHES "_ui$|_shell$")
    lume_use_precompiled_headers(${name} ui)
  else()
    lume_use_precompiled_headers(${name} logic)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tests/CMakeLists.txt)
    add_subdirectory(${folder}/tests)
  endif()
endfunction()
