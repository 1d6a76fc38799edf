# Cross-compiles for Linux on another processor with Debian's cross compiler
# for it (g++-TRIPLE), and runs what it builds under qemu's user-mode
# emulation (qemu-user-static). Included by the toolchain file of each
# processor, which sets CMAKE_SYSTEM_PROCESSOR, triple and qemu (the name of
# qemu's processor).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

# Libraries and headers come from the cross toolchain's own root only (where
# Debian and Ubuntu put it); programs that run during the build come from this
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(qemu STREQUAL "i386" AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    # An x86-64 machine runs 32-bit x86 programs itself; setarch only has the
    # program see a 32-bit machine, then runs it in its own process.
    find_program(CROSS_EMULATOR_PROGRAM setarch DOC "Runs the 32-bit x86 programs that the tests start")
    set(emulator_arguments ${CMAKE_SYSTEM_PROCESSOR})
else()
    find_program(CROSS_EMULATOR_PROGRAM qemu-${qemu}-static DOC "Runs the programs that the tests start")
    # Where a dynamically linked program finds its loader and libraries: the
    # cross toolchain's, which it was linked with. The loader would otherwise
    # take the C library that this machine's ld.so.cache lists for the
    # processor, Debian's multiarch one where it is installed, and a loader
    # and a C library of different versions fail.
    set(emulator_arguments -L /usr/${triple} -E LD_LIBRARY_PATH=/usr/${triple}/lib)
endif()
if(CROSS_EMULATOR_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR_PROGRAM} ${emulator_arguments})
endif()
