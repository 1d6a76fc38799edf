// The wait in a browser page or under node: the host waits for one key where
// a person types the input and sees the report, after the program has shown
// the prompt. Ctrl+C is the host's: the page drops the run, node ends with
// SIGINT's default; the program itself sets nothing.

#include "wait.hpp"

#include "console.hpp"

#include <emscripten.h>

#include <cstring>

// 1 once a key came; 0 where the host could not wait (a terminal that refused
// to give keys one at a time).
EM_ASYNC_JS(int, host_wait_for_key, (), {
    try {
        await Module.host.waitForKey();
        return 1;
    } catch (refused) {
        return 0;
    }
});

void handle_interrupts() {}

Wait wait_for_key(const char* prompt) {
    if (!input_is_typed()) return Wait::none;
    (void)write_all(standard_output, prompt, std::strlen(prompt));
    return host_wait_for_key() != 0 ? Wait::waited : Wait::refused;
}
