# Starts or stops the wine that the Windows tests run under, in a prefix of
# their own inside a build tree:
#   cmake -D ACTION=start -D WINE=... -D WINESERVER=... -D BUILD_TREE=... -D PREFIX=... -P wine.cmake
#   cmake -D ACTION=stop -D WINESERVER=... -D BUILD_TREE=... -D PREFIX=... -P wine.cmake
# Starting makes the prefix anew, so the script refuses any prefix that is not
# inside the build tree: a user's own prefix (~/.wine) holds their programs.

foreach(variable IN ITEMS ACTION WINESERVER BUILD_TREE PREFIX)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not given")
    endif()
endforeach()
if(NOT EXISTS "${BUILD_TREE}/CMakeCache.txt")
    message(FATAL_ERROR "${BUILD_TREE} is not a build tree")
endif()
# Compared after resolving links and "..", so that neither can lead outside.
file(REAL_PATH "${BUILD_TREE}" tree)
cmake_path(GET PREFIX PARENT_PATH parent)
file(REAL_PATH "${parent}" parent)
cmake_path(GET PREFIX FILENAME name)
set(prefix "${parent}/${name}")
cmake_path(IS_PREFIX tree "${parent}" NORMALIZE inside)
if(NOT inside OR name STREQUAL "" OR name STREQUAL "." OR name STREQUAL ".." OR IS_SYMLINK "${prefix}")
    message(FATAL_ERROR "refusing the wine prefix ${PREFIX}: it is not inside the build tree ${BUILD_TREE}")
endif()
set(log "${prefix}.log")
set(ENV{WINEPREFIX} "${prefix}")
# Debian's wine keeps its server's socket in a folder of TMPDIR, which the
# prefix's file wineserver names and the server leaves behind. The suites
# start wine without TMPDIR (tests/harness.py gives each run a fixed
# environment), so the server is started without it too, where they look
# for it, and its folder goes with it.
unset(ENV{TMPDIR})
set(wine_tmpdir /tmp)  # where wine looks without TMPDIR
# The server, the boot and what they start have the HOME and cache folders
# that the suites give wine (tests/harness.py says why), beside the prefix.
set(home "${prefix}.home")
set(home_folders HOME "${home}" XDG_CACHE_HOME "${home}/.cache" XDG_CONFIG_HOME "${home}/.config"
                 XDG_DATA_HOME "${home}/.local/share" XDG_STATE_HOME "${home}/.local/state")
while(home_folders)
    list(POP_FRONT home_folders variable folder)
    set(ENV{${variable}} "${folder}")
    list(APPEND folders "${folder}")
endwhile()

execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
if(EXISTS "${prefix}/wineserver")
    file(STRINGS "${prefix}/wineserver" server_folder LIMIT_COUNT 1)
    if(server_folder MATCHES "^wine-[A-Za-z0-9_]+$")
        file(REMOVE_RECURSE "${wine_tmpdir}/${server_folder}")
    endif()
endif()
if(ACTION STREQUAL "stop")
    return()
endif()

file(REMOVE_RECURSE "${prefix}" "${home}")
file(MAKE_DIRECTORY "${prefix}" ${folders})  # the server is found by its folder
# The server stays up until stopped. Its output and that of the helpers wine
# starts go to a file: a pipe would be held open as long as they run.
execute_process(COMMAND ${WINESERVER} -p OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "wineserver did not start: see ${log}")
endif()
# The first program wine runs in a new prefix makes it and boots it, starting
# services.exe, before the program runs; any program will do. (`wineboot
# --init` would boot it a second time, and with two services.exe the services
# that a console's desktop starts time out, 3 to 10 s for each program that
# the tests start once the desktop of the boot has gone.)
#
# What the boot starts, services.exe and the services it starts in turn,
# inherits an address layout without randomisation, as the programs that the
# suites start do (tests/harness.py says why).
find_program(SETARCH_PROGRAM setarch)
set(fixed_layout)
if(SETARCH_PROGRAM)
    set(fixed_layout ${SETARCH_PROGRAM} -R)
endif()
execute_process(COMMAND ${fixed_layout} ${WINE} cmd /c exit OUTPUT_FILE "${log}.boot" ERROR_FILE "${log}.boot"
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "wine could not make its prefix: see ${log}.boot")
endif()
