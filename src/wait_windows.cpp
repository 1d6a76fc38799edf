// The wait on Windows: one key press at the console, read by the program
// itself, and Ctrl+C that ends the program with the console as it was.

#include "wait.hpp"

#include "output.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// PAUSE would hand the end of the dialogue to a command processor: found
// through COMSPEC or else in the current folder, fed whatever the user typed
// past the sides, and writing its prompt even into a file. So the wait is done
// here, and only where someone sees it: with the input or the output not a
// console, there is no window to keep open.

// A reflex second Enter comes 40 to 150 ms after the first, while the report
// is being written or just after; keys that come this soon after the prompt
// are taken for typed ahead.
static constexpr DWORD grace_ms = 300;
// What comes this soon after the key came with it: the rest of a paste.
static constexpr DWORD quiet_ms = 50;

static HANDLE console_input;
static DWORD saved_mode;  // the console's input mode before the wait
static volatile LONG mode_taken = 0;  // whether the wait has changed it

// Ctrl+C, Ctrl+Break, or the window closed, at a prompt, during the report or
// at the wait: the mode is put back first. On Ctrl+C Windows' own handling
// ends the program with STATUS_CONTROL_C_EXIT, and wine's with 0, as if all
// had gone well; so it ends here, as on Windows. It ends at once: ExitProcess
// would run each DLL's own end while the main thread is cut off in the middle
// of a call to the console, which under wine now and then writes an error of
// its own on the console; and no output waits in a buffer.
static BOOL WINAPI on_end(DWORD event) {
    if (InterlockedCompareExchange(&mode_taken, 0, 1) == 1) SetConsoleMode(console_input, saved_mode);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        (void)TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    }
    return FALSE;  // the default handling goes on
}

void handle_interrupts() { (void)SetConsoleCtrlHandler(on_end, TRUE); }

// Whoever started the program in their console, cmd or another program, is
// on its list too; with no console the list is empty.
bool console_is_own() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Drops what comes to the console for the next ms.
static void drop_input(DWORD ms) {
    const DWORD start = GetTickCount();
    for (DWORD waited = 0; waited < ms; waited = GetTickCount() - start) {
        FlushConsoleInputBuffer(console_input);
        if (WaitForSingleObject(console_input, ms - waited) != WAIT_OBJECT_0) break;
    }
    FlushConsoleInputBuffer(console_input);
}

// A key press, not its release, nor a focus, mouse, menu or size event. A
// modifier or a lock pressed alone is not a key; neither is a press that
// names no key and carries no character (wine makes one of an escape sequence
// it does not know, with Shift around it).
static bool is_key(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown == 0) return false;
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        return false;
    case 0:
        return record.Event.KeyEvent.uChar.UnicodeChar != 0;
    default:
        return true;
    }
}

Wait wait_for_key(const char* prompt) {
    console_input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD output_mode = 0;
    if (GetConsoleMode(console_input, &saved_mode) == 0) return Wait::none;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &output_mode) == 0) return Wait::none;

    // One key, no Enter and no echo; Ctrl+C stays Ctrl+C.
    const DWORD wait_mode = (saved_mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    InterlockedExchange(&mode_taken, 1);
    if (SetConsoleMode(console_input, wait_mode) == 0) {
        InterlockedExchange(&mode_taken, 0);
        return Wait::refused;
    }
    write_out(prompt);
    drop_input(grace_ms);
    INPUT_RECORD record{};
    DWORD got = 0;
    while (ReadConsoleInputW(console_input, &record, 1, &got) != 0 && (got == 0 || !is_key(record))) {
    }
    drop_input(quiet_ms);  // so that nothing is left for the command processor
    // On the way out nothing is left to do if this fails.
    if (InterlockedExchange(&mode_taken, 0) == 1) (void)SetConsoleMode(console_input, saved_mode);
    return Wait::waited;
}
