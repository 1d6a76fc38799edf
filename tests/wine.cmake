# Starts or stops the wine that the Windows tests run under:
#   cmake -D ACTION=start -D WINE=... -D WINESERVER=... -P wine.cmake
#   cmake -D ACTION=stop -D WINESERVER=... -P wine.cmake
# WINEPREFIX names the prefix; starting makes it anew.

if(NOT DEFINED ENV{WINEPREFIX})
    message(FATAL_ERROR "WINEPREFIX is not set")
endif()
set(prefix "$ENV{WINEPREFIX}")
set(log "${prefix}.log")

execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
if(ACTION STREQUAL "stop")
    return()
endif()

file(REMOVE_RECURSE "${prefix}")
file(MAKE_DIRECTORY "${prefix}")  # the server is found by its folder
# The server stays up until stopped. Its output and that of the helpers wine
# starts go to a file: a pipe would be held open as long as they run.
execute_process(COMMAND ${WINESERVER} -p OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "wineserver did not start: see ${log}")
endif()
execute_process(COMMAND ${WINE} wineboot --init OUTPUT_FILE "${log}.boot" ERROR_FILE "${log}.boot"
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "wine could not make its prefix: see ${log}.boot")
endif()
