# Cross-compiles for 32-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-i686), and runs what it builds under wine (with wine32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
