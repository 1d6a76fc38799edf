// Standard input, output and error on Windows: input read as it is, through
// the console or the file's handle, and output through the C library's
// descriptors.

#include "console.hpp"

#include <cstdio>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool input_is_typed() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Read past the C library: its text mode ends the input at a byte 0x1A in a
// file or a pipe, and at the console, where it takes Ctrl+Z for the end, it
// leaves the rest of that line beyond the 4,096 bytes it asks for in the
// console, for cmd to run. Windows has no non-blocking console or pipe to
// wait on.
long read_input(char* bytes, std::size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const auto most = static_cast<DWORD>(size);
    DWORD got = 0;
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) != 0) {
        return ReadConsoleA(input, bytes, most, &got, nullptr) != 0 ? static_cast<long>(got) : -1;
    }
    if (ReadFile(input, bytes, most, &got, nullptr) != 0) return static_cast<long>(got);
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe whose writer has gone has ended
}

int typed_end_of_input() { return input_is_typed() ? 0x1A : EOF; }

bool ends_typed_line(int c) { return c == '\n'; }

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
