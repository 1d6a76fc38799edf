// What each platform does its own way, chosen by the build: the wait at the
// end, so that a console window opened just for the program stays readable,
// and the waits of reading and writing where a descriptor was left
// non-blocking.
#pragma once

#include <cstddef>

// Ctrl+C ends the program wherever it is pressed, as the platform's own
// programs end, with the console as it was.
void handle_interrupts();

// Whether standard input is a terminal or a console, where a person types.
bool input_is_typed();

// Waits for one key press where a person sees the report; returns at once
// where the input or the output is not a terminal, or where Ctrl+C could not
// reach the program. False, said on standard error, where it should wait but
// cannot.
bool wait_for_key();

// Blocks until standard input has something to read, where whoever opened it
// left it non-blocking; false where there is nothing to wait on.
bool wait_for_input();

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Writes all size bytes of text to the descriptor, waiting whenever it is
// full; false if they could not all be written. Safe in a signal handler.
bool write_all(int descriptor, const char* text, std::size_t size);
