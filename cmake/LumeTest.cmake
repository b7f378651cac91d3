# lume_add_test(<name> SOURCES ... LIBS ...)
# One QtTest executable per area; each runs headless against the private
# PostgreSQL server that scripts/test exports through libpq's PG* variables.
function(lume_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lume_testsupport Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUME_BUS_ADDRESS=127.255.255.255;LUME_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUME_BIN_DIR=${LUME_BIN_DIR}"
    TIMEOUT 600)
endfunction()
