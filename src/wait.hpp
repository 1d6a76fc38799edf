// The wait for a key at the end, so that a console window opened just for the
// program stays readable, and Ctrl+C, which must give back the console mode
// that the wait takes; each platform does both its own way, chosen by the
// build, and the program says what the wait came to.
#pragma once

// Ctrl+C ends the program wherever it is pressed, as the platform's own
// programs end, with the console as it was.
void handle_interrupts();

// What the wait came to.
enum class Wait {
    none,     // no one would see it, and nothing was written
    waited,   // the prompt was shown, and its line is left open
    refused,  // it should have waited, but the terminal could not be set
};

// Whether the console is the program's own: opened for it alone, as Windows
// opens one for a program started from Explorer, or for a file dropped on it,
// and closed with it, so that what the program wrote goes with the window.
// Asked at the start, before anyone else could join it. A terminal is never
// the program's own: whoever started it there has it still.
bool console_is_own();

// Shows the prompt and waits for one key press where a person sees the
// report; returns at once where the input or the output is not a terminal, or
// where Ctrl+C could not reach the program.
Wait wait_for_key(const char* prompt);
