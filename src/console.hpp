// Standard input, output and error as each platform has them, chosen by the
// build: whether a person types the input, waiting where a descriptor was left
// non-blocking, and writing all of a text.
#pragma once

#include <cstddef>

// Whether standard input is a terminal or a console, where a person types.
bool input_is_typed();

// Blocks until standard input has something to read, where whoever opened it
// left it non-blocking; false where there is nothing to wait on.
bool wait_for_input();

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Writes all size bytes of text to the descriptor, waiting whenever it is
// full; false if they could not all be written. Safe in a signal handler.
bool write_all(int descriptor, const char* text, std::size_t size);
