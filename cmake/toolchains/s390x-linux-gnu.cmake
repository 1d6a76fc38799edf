# Cross-compiles for Linux on s390x (Debian's g++-s390x-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triple s390x-linux-gnu)
set(qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
