# lume_add_test(<name> SOURCES ... LIBS ...)
# One QtTest executable per area; each runs headless against the private
# PostgreSQL server that scripts/test exports through libpq's PG* variables.
# The tests' own bus ports, away from a desk running on this machine. Work
# trees that test side by side set their own.
set(LUME_TEST_STATION_PORT 16668 CACHE STRING "station port of the loopback bus in tests")
set(LUME_TEST_SERVER_PORT 16565 CACHE STRING "data-server port of the loopback bus in tests")
set(LUME_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUME_BUS_ADDRESS=127.255.255.255;LUME_BUS_STATION_PORT=${LUME_TEST_STATION_PORT};LUME_BUS_SERVER_PORT=${LUME_TEST_SERVER_PORT};LUME_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUME_BIN_DIR=${LUME_BIN_DIR}")

# lume_add_tests_in(<prefix> LIBS ... [BUS name ...]): every test_*.cpp of the
# current folder is a test class of one program, tests_<prefix>, and a CTest
# test of its own, test_<prefix>_<name>, which runs that class alone in its
# own process. One program per folder links once and compiles its precompiled
# headers once. Every station on this machine hears the loopback bus, so the
# tests named after BUS (they open it, directly or through the main window)
# take turns.
function(lume_add_tests_in prefix)
  cmake_parse_arguments(T "" "" "LIBS;BUS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT tests)
    return()
  endif()
  set(program tests_${prefix})
  add_executable(${program} ${tests})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${program} PRIVATE ${T_LIBS} lume_testsupport lume_testprogram Qt6::Test)
  lume_use_precompiled_headers(${program} test)
  # Test files of one folder still repeat their file-local helpers' names.
  set_target_properties(${program} PROPERTIES UNITY_BUILD OFF)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" stem ${stem})
    add_test(NAME test_${prefix}_${stem} COMMAND ${program} ${stem})
    set_tests_properties(test_${prefix}_${stem} PROPERTIES
      ENVIRONMENT "${LUME_TEST_ENVIRONMENT}"
      TIMEOUT 900)
    if(stem IN_LIST T_BUS)
      set_tests_properties(test_${prefix}_${stem} PROPERTIES RESOURCE_LOCK lume_bus)
    endif()
  endforeach()
endfunction()
