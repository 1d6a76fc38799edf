// The wait on Windows.

#include "wait.hpp"

#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool wait_for_key() {
    // Keys typed ahead, such as the second press of a double Enter, would end
    // PAUSE at once and close a window opened by a double-click. Piped input
    // is left to PAUSE, which takes its key from it.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) != 0) FlushConsoleInputBuffer(input);
    (void)std::system("PAUSE");  // nothing to do if there is no PAUSE
    return true;
}


// Windows has no non-blocking console or pipe for a read to report.
bool wait_for_input() { return false; }
