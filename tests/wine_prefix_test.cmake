# The wine script refuses every prefix that is not inside the build tree it is
# given, and deletes nothing there: a user's own prefix holds their programs.
#   cmake -D SCRIPT=.../wine.cmake -D SCRATCH=... -P wine_prefix_test.cmake
# The tree and the folders outside it are made for the test under SCRATCH, so
# that a script gone wrong cannot delete anything that matters.

string(RANDOM LENGTH 8 tag)
set(scratch "${SCRATCH}/wine-prefix-test-${tag}")
set(tree "${scratch}/tree")
set(outside "${scratch}/outside")
file(WRITE "${tree}/CMakeCache.txt" "")
file(WRITE "${outside}/keep" "a user's file")
file(CREATE_LINK "${outside}" "${tree}/link" SYMBOLIC)

set(failures)
foreach(prefix IN ITEMS "${outside}" "${tree}/../outside" "${tree}/link" "${tree}/sub/../../outside" "${tree}")
    # Neither wine nor its server is named: the script must stop before either.
    execute_process(COMMAND ${CMAKE_COMMAND} -D ACTION=start -D WINE=false -D WINESERVER=false
                            -D BUILD_TREE=${tree} -D PREFIX=${prefix} -P ${SCRIPT}
                    RESULT_VARIABLE failed ERROR_VARIABLE said)
    if(NOT failed OR NOT said MATCHES "refusing the wine prefix")
        list(APPEND failures "${prefix} was taken")
    endif()
    if(NOT EXISTS "${outside}/keep" OR NOT EXISTS "${tree}/CMakeCache.txt")
        list(APPEND failures "${prefix}: files were deleted")
    endif()
endforeach()

file(REMOVE_RECURSE "${scratch}")
if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "the wine script:\n  ${failures}")
endif()
