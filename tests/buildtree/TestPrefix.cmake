# Run by ctest as a script: configures a scratch build tree from an environment in which
# WINEPREFIX names another prefix (as scripts/run and the benchmarks export it) and checks that
# the tree's tests still run under the tree's own test prefixes (the host tests and the
# desktop tests have one of their own beside it): the server fixtures' and the environment each test executable's
# discovered tests are given.
#   -DSOURCE_DIR=<project> -DWORK_DIR=<scratch tree, recreated>
set(tree "${WORK_DIR}")
file(REMOVE_RECURSE "${tree}")
set(ENV{WINEPREFIX} "${tree}/wineprefix")
unset(ENV{WYTRACE_TEST_PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${tree}"
          "-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-i686.cmake"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the scratch tree failed:\n${errors}")
endif()
file(READ "${tree}/tests/CTestTestfile.cmake" tests)
file(GLOB environments "${tree}/tests/*_tests_environment.cmake")
if(NOT environments)
  message(FATAL_ERROR "no environment script for the discovered tests in ${tree}/tests")
endif()
foreach(environment IN LISTS environments)
  file(READ "${environment}" text)
  string(APPEND tests "${text}")
endforeach()
string(REGEX MATCHALL "WINEPREFIX=[^;\" ]*" prefixes "${tests}")
list(REMOVE_DUPLICATES prefixes)
list(SORT prefixes)
file(REMOVE_RECURSE "${tree}")
# The tree's test prefix, and the host tests' and the desktop tests' own beside it.
set(expected "WINEPREFIX=${tree}/test-prefix" "WINEPREFIX=${tree}/test-prefix-desktop"
    "WINEPREFIX=${tree}/test-prefix-host")
if(NOT prefixes STREQUAL expected)
  message(FATAL_ERROR
          "tests would run under [${prefixes}], not ${tree}/test-prefix(-host, -desktop)")
endif()
