// Gives the Windows program a Windows pipe for its standard input, for the
// dialogue suite: under wine the suites' own pipes are Unix ones, whose end
// the program reads as a read of nothing, where the end of a Windows pipe,
// its writer gone, reads as ERROR_BROKEN_PIPE.
//
//   pipe_feeder RESULT MORE PROGRAM
//
// It reads all of its own standard input, starts PROGRAM with a new pipe for
// standard input and its own standard output and error, writes into the pipe
// what it read and then MORE blanks, closes it, waits for the program's end
// and ends with its status. It writes one line to the file RESULT: "all
// taken" where the pipe took all of it, or "not all taken" where the program
// ended while some was still to be written: with MORE far beyond what a pipe
// holds and a read takes, the program stopped reading.

#include <cstdio>
#include <cstdlib>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static std::string read_all(HANDLE input) {
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) bytes.append(chunk, got);
    return bytes;
}

static HANDLE inherited(HANDLE handle) {
    HANDLE copy = nullptr;
    (void)DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// Writes all of bytes, in pieces as a program writes them; false where the
// pipe has no reader left.
static bool write_all(HANDLE pipe, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(bytes.size() - done < 65536 ? bytes.size() - done : 65536);
        if (WriteFile(pipe, bytes.data() + done, piece, &written, nullptr) == 0) return false;
        done += written;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string bytes = read_all(GetStdHandle(STD_INPUT_HANDLE));
    bytes.append(std::strtoul(argv[2], nullptr, 10), ' ');

    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, &attributes, 0) == 0) return 2;
    (void)SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = read_end;
    start.hStdOutput = inherited(GetStdHandle(STD_OUTPUT_HANDLE));
    start.hStdError = inherited(GetStdHandle(STD_ERROR_HANDLE));
    std::string command = std::string("\"") + argv[3] + "\"";
    PROCESS_INFORMATION program{};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &program) == 0) {
        return 2;
    }
    // The program's copy is the only reader left: its end is the pipe's.
    CloseHandle(read_end);
    CloseHandle(start.hStdOutput);
    CloseHandle(start.hStdError);

    const bool taken = write_all(write_end, bytes);
    CloseHandle(write_end);
    DWORD status = 2;
    if (WaitForSingleObject(program.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(program.hProcess, &status) == 0) {
        return 2;
    }
    FILE* result = std::fopen(argv[1], "w");
    if (result == nullptr) return 2;
    std::fprintf(result, "%s\n", taken ? "all taken" : "not all taken");
    std::fclose(result);
    return static_cast<int>(status);
}
