# Cross-compiles for 64-bit Windows with mingw-w64, and runs what it builds
# under wine. For 32-bit Windows, mingw-w64-i686.cmake sets triple and
# CMAKE_SYSTEM_PROCESSOR, then includes this file.

set(CMAKE_SYSTEM_NAME Windows)
if(NOT triple)
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
    set(triple x86_64-w64-mingw32)
endif()

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Libraries and headers come from the cross toolchain's own root only (where
# Debian and Ubuntu put it); programs that run during the build come from this
# machine.
set(MINGW_ROOT /usr/${triple} CACHE PATH "The mingw-w64 headers and libraries")
set(CMAKE_FIND_ROOT_PATH ${MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine runs both kinds of program (32-bit ones once wine32 is
# installed); its wine64 runs only 64-bit ones.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    find_program(WINE_PROGRAM NAMES wine wine64 DOC "Runs the Windows programs that the tests start")
else()
    find_program(WINE_PROGRAM NAMES wine DOC "Runs the Windows programs that the tests start")
endif()
if(WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
