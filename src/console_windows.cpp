// Standard input, output and error on Windows: input read as it is, through
// the console or the file's handle, and output through the C library's
// descriptors.

#include "console.hpp"

#include <cstring>
#include <string>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool input_is_typed() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Ctrl+Z ends the input where it is typed at the console, which gives it as
// the byte 0x1A and goes on with the line past it, up to its LF.
static bool typed_end = false;
static bool ended_line_left = false;  // the line goes on past what was read

// What the console gave, up to the Ctrl+Z typed in it.
static long before_typed_end(const char* bytes, DWORD got) {
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0x1A, got));
    if (end == nullptr) return static_cast<long>(got);
    typed_end = true;
    const auto before = static_cast<DWORD>(end - bytes);
    ended_line_left = std::memchr(end, '\n', got - before) == nullptr;
    return static_cast<long>(before);
}

// Ctrl+C at a prompt ends the console's read of the line at once, and the read
// says it succeeded with nothing, as if the input had ended there; the handler
// that ends the program runs on a thread of its own, soon after. So such a read
// is made again, to wait for the handler without taking the line for empty or
// writing anything more; where Ctrl+C is ignored, as in a process group started
// without it, the line is read on as if nothing had been typed.
static BOOL read_console(HANDLE input, char* bytes, DWORD most, DWORD* got) {
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const BOOL read = ReadConsoleA(input, bytes, most, got, nullptr);
        if (read == 0 || *got > 0 || GetLastError() != ERROR_OPERATION_ABORTED) return read;
    }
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
        if (typed_end) return 0;
        return read_console(input, bytes, most, &got) != 0 ? before_typed_end(bytes, got) : -1;
    }
    if (ReadFile(input, bytes, most, &got, nullptr) != 0) return static_cast<long>(got);
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe whose writer has gone has ended
}

// The line is read up to its LF in pieces as large as the sides are read in.
bool skip_rest_of_ended_line() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char bytes[4096];
    while (ended_line_left) {
        DWORD got = 0;
        if (read_console(input, bytes, sizeof bytes, &got) == 0) return false;
        ended_line_left = got > 0 && std::memchr(bytes, '\n', got) == nullptr;
    }
    return true;
}

bool reads_end_typed_lines() { return false; }

bool ends_typed_line(int c) { return c == '\n'; }

// A pipe, the console and NUL are of other types; their handles have no
// file pointer that another program shares.
bool input_can_seek() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK; }

// Nothing is left to do where it fails: the file has gone or shrunk.
void give_back_input(std::size_t bytes) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(bytes);
    if (bytes > 0) (void)SetFilePointerEx(GetStdHandle(STD_INPUT_HANDLE), back, nullptr, FILE_CURRENT);
}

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

static HANDLE kept_input = INVALID_HANDLE_VALUE;

// The argument at index of the UTF-16 command line, split by the rules that
// the C library splits the code page's by, so that both count alike: blanks
// between arguments, quotes around blanks, and 2n backslashes before a quote
// as n, 2n+1 as n and a quote. CommandLineToArgvW would need shell32.
static std::wstring argument_at(int index) {
    const wchar_t* c = GetCommandLineW();
    std::wstring arg;
    // The program's name, quoted or not, ends at its first blank past quotes.
    bool quoted = false;
    for (; *c != L'\0' && (quoted || (*c != L' ' && *c != L'\t')); ++c) {
        if (*c == L'"') quoted = !quoted;
    }
    for (int i = 1;; ++i) {
        while (*c == L' ' || *c == L'\t') ++c;
        if (*c == L'\0') return std::wstring();
        arg.clear();
        quoted = false;
        while (*c != L'\0' && (quoted || (*c != L' ' && *c != L'\t'))) {
            std::size_t slashes = 0;
            while (*c == L'\\') {
                ++slashes;
                ++c;
            }
            if (*c == L'"') {
                arg.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    arg += L'"';
                } else if (quoted && c[1] == L'"') {
                    arg += L'"';  // "" inside quotes is a quote, as the C library has it
                    ++c;
                } else {
                    quoted = !quoted;
                }
                ++c;
            } else {
                arg.append(slashes, L'\\');
                if (*c != L'\0' && (quoted || (*c != L' ' && *c != L'\t'))) arg += *c++;
            }
        }
        if (i == index) return arg;
    }
}

// A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it is
// refused here as it is on other systems.
bool open_input(const char* /*name*/, int index) {
    const std::wstring name = argument_at(index);
    if (name.empty()) return false;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    kept_input = GetStdHandle(STD_INPUT_HANDLE);
    return SetStdHandle(STD_INPUT_HANDLE, file) != 0;
}

void restore_input() {
    if (kept_input != INVALID_HANDLE_VALUE) (void)SetStdHandle(STD_INPUT_HANDLE, kept_input);
}
