// Drives the Windows program at its console as a person at the keyboard
// would, for the terminal suite: it starts the program on the console it
// shares, writes key records into the console's input (a key's release on
// its own, which a terminal cannot send), sends Ctrl+C, which it survives
// itself, and says how the program ended.
//
//   console_driver RESULT PROGRAM STEP...
//
// Steps, in order:
//   see:TEXT    waits until the console shows TEXT
//   keys:TEXT   presses and lets go of a key for each character (\r is Enter)
//   release     lets go of Enter, never pressed
//   sleep:MS    waits MS milliseconds
//   by:MS       the step before came MS milliseconds at most after the console
//               last showed no TEXT of the last see; else the run went late
//   waiting     the program has not ended
//   ctrl-c      Ctrl+C, as pressed at the console
// Then it waits for the program's end and writes one line to the file
// RESULT: "status 0x%08lX, mode kept" or "... mode changed", or what went
// wrong ("late", "ended", "never shown: TEXT").

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static HANDLE console_input;
static HANDLE console_output;

static BOOL WINAPI survive(DWORD) { return TRUE; }

// Whether the console's screen shows text anywhere.
static bool shown(const std::string& text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console_output, &info) == 0) return false;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::string screen(cells, ' ');
    DWORD got = 0;
    if (ReadConsoleOutputCharacterA(console_output, &screen[0], cells, COORD{0, 0}, &got) == 0) return false;
    return screen.find(text) != std::string::npos;
}

static INPUT_RECORD key_record(WCHAR c, WORD key, BOOL down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key;
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key, 0));
    record.Event.KeyEvent.uChar.UnicodeChar = c;
    return record;
}

// Written in one go, as a paste comes: a record at a time, wine's console
// draws each line anew for each key.
static void write_keys(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    (void)WriteConsoleInputW(console_input, records.data(), static_cast<DWORD>(records.size()), &written);
}

static void press(const std::string& keys) {
    std::vector<INPUT_RECORD> records;
    for (const char c : keys) {
        const WORD key = c == '\r' ? VK_RETURN : static_cast<WORD>(VkKeyScanA(c) & 0xFF);
        records.push_back(key_record(static_cast<WCHAR>(c), key, TRUE));
        records.push_back(key_record(static_cast<WCHAR>(c), key, FALSE));
    }
    write_keys(records);
}

static int finish(const char* result, const char* line) {
    FILE* file = std::fopen(result, "w");
    if (file == nullptr) return 2;
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    SetConsoleCtrlHandler(survive, TRUE);
    console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    console_output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode_before = 0;
    if (GetConsoleMode(console_input, &mode_before) == 0) return finish(argv[1], "no console");

    std::string command = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION program{};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &program) == 0) {
        return finish(argv[1], "not started");
    }

    DWORD last_unseen = GetTickCount();
    DWORD last_step = last_unseen;
    for (int i = 3; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = step.substr(step.find(':') + 1);
        if (step.rfind("see:", 0) == 0) {
            const DWORD start_time = GetTickCount();
            for (;;) {
                const DWORD now = GetTickCount();
                if (shown(value)) break;
                last_unseen = now;
                if (now - start_time > 30000) {
                    TerminateProcess(program.hProcess, 1);
                    return finish(argv[1], ("never shown: " + value).c_str());
                }
                Sleep(5);
            }
        } else if (step.rfind("keys:", 0) == 0) {
            press(value);
        } else if (step == "release") {
            write_keys({key_record(L'\r', VK_RETURN, FALSE)});
        } else if (step.rfind("sleep:", 0) == 0) {
            Sleep(static_cast<DWORD>(std::stoul(value)));
        } else if (step.rfind("by:", 0) == 0) {
            if (last_step - last_unseen > std::stoul(value)) {
                TerminateProcess(program.hProcess, 1);
                return finish(argv[1], "late");
            }
        } else if (step == "waiting") {
            if (WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0) return finish(argv[1], "ended");
        } else if (step == "ctrl-c") {
            (void)GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        } else {
            TerminateProcess(program.hProcess, 1);
            return finish(argv[1], ("unknown step: " + step).c_str());
        }
        last_step = GetTickCount();
    }

    if (WaitForSingleObject(program.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(program.hProcess, 1);
        return finish(argv[1], "did not end");
    }
    DWORD status = 0;
    GetExitCodeProcess(program.hProcess, &status);
    DWORD mode_after = 0;
    GetConsoleMode(console_input, &mode_after);
    char line[64];
    std::snprintf(line, sizeof line, "status 0x%08lX, mode %s", static_cast<unsigned long>(status),
                  mode_after == mode_before ? "kept" : "changed");
    return finish(argv[1], line);
}
