# lume_add_test(<name> SOURCES ... LIBS ...)
# One QtTest executable per area; each runs headless against the private
# PostgreSQL server that scripts/test exports through libpq's PG* variables.
# The tests' own bus ports, away from a desk running on this machine. Work
# trees that test side by side set their own.
set(LUME_TEST_STATION_PORT 16668 CACHE STRING "station port of the loopback bus in tests")
set(LUME_TEST_SERVER_PORT 16565 CACHE STRING "data-server port of the loopback bus in tests")
set(LUME_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUME_BUS_ADDRESS=127.255.255.255;LUME_BUS_STATION_PORT=${LUME_TEST_STATION_PORT};LUME_BUS_SERVER_PORT=${LUME_TEST_SERVER_PORT};LUME_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUME_BIN_DIR=${LUME_BIN_DIR}")

function(lume_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lume_testsupport Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${LUME_TEST_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()

# lume_add_tests_in(<prefix> LIBS ... [BUS name ...]): every test_*.cpp of the
# current folder becomes its own test executable test_<prefix>_<name>. Every
# station on this machine hears the loopback bus, so the tests named after BUS
# (they open it, directly or through the main window) take turns.
function(lume_add_tests_in prefix)
  cmake_parse_arguments(T "" "" "LIBS;BUS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" stem ${stem})
    lume_add_test(test_${prefix}_${stem} SOURCES ${src} LIBS ${T_LIBS})
    if(stem IN_LIST T_BUS)
      set_tests_properties(test_${prefix}_${stem} PROPERTIES RESOURCE_LOCK lume_bus)
    endif()
  endforeach()
endfunction()
