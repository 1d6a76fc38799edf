// What the program writes: its prompts and report on standard output, and a
// failure as one line on standard error.
#pragma once

// Writes text to standard output at once, nothing kept back in a buffer; a
// failure is remembered.
void write_out(const char* text);

// Whether everything written so far reached standard output.
bool written_out();

// Writes text, one whole line, to standard error. A message that cannot be
// written there has nowhere else to go.
void write_error(const char* text);
