# Cross-compiles for Linux on 32-bit x86 (Debian's g++-i686-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)
set(qemu i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
