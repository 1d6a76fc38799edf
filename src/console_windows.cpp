// Standard input, output and error on Windows, through the C library's
// descriptors.

#include "console.hpp"

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool input_is_typed() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Windows has no non-blocking console or pipe for a read to report.
bool wait_for_input() { return false; }

// The C library's write, which ends each line in CR LF as text mode has it.
bool write_all(int descriptor, const char* text, std::size_t size) {
    while (size > 0) {
        const int written = _write(descriptor, text, static_cast<unsigned>(size));
        if (written <= 0) return false;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
