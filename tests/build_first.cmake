# The test that every other one needs: ctest on its own builds nothing, so
# this brings the build up to date first.
#   cmake -D BUILD_TREE=... -D CONFIG=... -P build_first.cmake
# Building configures the tree again where a commit or a CMake file changed
# since it was last configured. The tests that ctest read before then may
# then be out of date (the time the packages take is an argument of one), so
# that is said, and they do not run.

file(SHA256 "${BUILD_TREE}/CTestTestfile.cmake" before)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_TREE}" --config "${CONFIG}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "The build failed, so the tests do not run.")
endif()
file(SHA256 "${BUILD_TREE}/CTestTestfile.cmake" after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "Building configured ${BUILD_TREE} again (a new commit, or a CMake file changed), "
                        "and its tests changed: ctest read them before, so run ctest again.")
endif()
