// Drives the Windows program at its console as a person at the keyboard
// would, for the terminal suite: it starts the program on the console it
// shares, or in a console of the program's own, writes key records into the
// console's input (a key's release on its own, or a key with no character,
// which a terminal cannot send), sends Ctrl+C, which it survives itself, and
// says how the program ended.
//
//   console_driver RESULT PROGRAM [arg:ARG]... [alone] STEP...
//
// arg:ARG gives the program an argument. alone starts it in a console of its
// own, as Explorer does, its standard error in a pipe that error: reads: the
// driver is on that console's list only once it attaches, and the program
// may look at the list before that.
//
// Steps, in order:
//   error:TEXT  waits until the program's standard error has written TEXT (alone)
//   attach      leaves the driver's console for the program's (alone)
//   see:TEXT    waits until the console shows TEXT
//   keys:TEXT   presses and lets go of a key for each character (\r is Enter)
//   vk:N        presses and lets go of the virtual key N, with no character,
//               as Ctrl, Alt, the Windows key or Caps Lock alone comes
//   release     lets go of Enter, never pressed
//   sleep:MS    waits MS milliseconds
//   by:MS       the step before came MS milliseconds at most after the console
//               last showed no TEXT of the last see; else the run went late
//   waiting     the program has not ended
//   ctrl-c      Ctrl+C, as pressed at the console
// Then it waits for the program's end and writes one line to the file
// RESULT: "status 0x%08lX, mode kept" or "... mode changed", or what went
// wrong ("late", "ended", "never shown: TEXT", "never written: TEXT").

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

static INPUT_RECORD key_record(WCHAR c, WORD key, BOOL down, DWORD state = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key;
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key, 0));
    record.Event.KeyEvent.uChar.UnicodeChar = c;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// A key alone, as the console gives it: Ctrl and Alt held while down, Caps
// Lock on once pressed.
static std::vector<INPUT_RECORD> bare_key(WORD key) {
    DWORD held = 0;
    if (key == VK_CONTROL) held = LEFT_CTRL_PRESSED;
    if (key == VK_MENU) held = LEFT_ALT_PRESSED;
    const DWORD after = key == VK_CAPITAL ? CAPSLOCK_ON : 0;
    return {key_record(0, key, TRUE, held | after), key_record(0, key, FALSE, after)};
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

// The console the driver is on, as it is now.
static bool open_console(DWORD& mode) {
    console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    console_output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    return GetConsoleMode(console_input, &mode) != 0;
}

// Reads the program's standard error until it has written text; false where
// it closed it first.
static bool written(HANDLE errors, std::string& seen, const std::string& text) {
    while (seen.find(text) == std::string::npos) {
        char bytes[256];
        DWORD got = 0;
        if (ReadFile(errors, bytes, sizeof bytes, &got, nullptr) == 0 || got == 0) return false;
        seen.append(bytes, got);
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    SetConsoleCtrlHandler(survive, TRUE);
    DWORD mode_before = 0;
    if (!open_console(mode_before)) return finish(argv[1], "no console");

    std::string command = std::string("\"") + argv[2] + "\"";
    int i = 3;
    for (; i < argc && std::strncmp(argv[i], "arg:", 4) == 0; ++i) command += std::string(" \"") + (argv[i] + 4) + "\"";
    const bool alone = i < argc && std::strcmp(argv[i], "alone") == 0;
    i += alone ? 1 : 0;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    DWORD flags = 0;
    HANDLE errors = nullptr;
    if (alone) {
        // A console of the program's own, as CREATE_NEW_CONSOLE opens, but
        // without a window, which wine cannot open where there is no display.
        // Standard input and output, not given, are that console's.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        if (CreatePipe(&errors, &start.hStdError, &inherited, 0) == 0) return finish(argv[1], "no pipe");
        (void)SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0);
        start.dwFlags = STARTF_USESTDHANDLES;
        flags = CREATE_NO_WINDOW;
    }
    PROCESS_INFORMATION program{};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &start, &program) == 0) {
        return finish(argv[1], "not started");
    }
    if (alone) CloseHandle(start.hStdError);

    std::string error_seen;
    DWORD last_unseen = GetTickCount();
    DWORD last_step = last_unseen;
    for (; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = step.substr(step.find(':') + 1);
        if (step.rfind("error:", 0) == 0) {
            if (errors == nullptr || !written(errors, error_seen, value)) {
                TerminateProcess(program.hProcess, 1);
                return finish(argv[1], ("never written: " + value).c_str());
            }
        } else if (step == "attach") {
            if (!FreeConsole() || !AttachConsole(program.dwProcessId) || !open_console(mode_before)) {
                TerminateProcess(program.hProcess, 1);
                return finish(argv[1], "not attached");
            }
        } else if (step.rfind("see:", 0) == 0) {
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
        } else if (step.rfind("vk:", 0) == 0) {
            write_keys(bare_key(static_cast<WORD>(std::stoul(value))));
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
