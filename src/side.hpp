// Reading a side of the rectangle from standard input.
#pragma once

// Reads one side, named "prva" or "druga" in what it says. A side that cannot
// be used is refused with one line on standard error, and false returned.
bool read_side(const char* side, double& value);

// Reads past the rest of the line that held the last word read, a side or a
// refused one, so that nothing typed on it is left for whoever reads the
// input next.
void skip_rest_of_line();

// Whether standard input could not be read.
bool input_failed();
