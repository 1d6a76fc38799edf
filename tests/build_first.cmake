# The test that every other one needs: ctest on its own builds nothing, so
# this brings the build up to date first.
#   cmake -D BUILD_TREE=... -D CONFIG=... -P build_first.cmake
# Building configures the tree again where a commit or a CMake file changed
# since it was last configured. The tests that ctest read before then may
# then be out of date (the time the packages take is an argument of one), so
# that is said, and they do not run.

# The tests that ctest reads, in every folder of the tree. Links are not
# followed: the wine prefix's drive Z: leads to / (and a script left at its
# old policies would follow it).
cmake_policy(SET CMP0009 NEW)
function(hash_tests out)
    file(GLOB_RECURSE files "${BUILD_TREE}/CTestTestfile.cmake")
    list(SORT files)
    set(all "")
    foreach(file IN LISTS files)
        file(SHA256 "${file}" sum)
        string(APPEND all "${file} ${sum}\n")
    endforeach()
    set(${out} "${all}" PARENT_SCOPE)
endfunction()

hash_tests(before)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_TREE}" --config "${CONFIG}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "The build failed, so the tests do not run.")
endif()
hash_tests(after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "Building configured ${BUILD_TREE} again (a new commit, or a CMake file changed), "
                        "and its tests changed: ctest read them before, so run ctest again.")
endif()
