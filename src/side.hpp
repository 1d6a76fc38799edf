// Reading a side of the rectangle from standard input.
#pragma once

// Reads one side, named "prva" or "druga" in what it says. A side that cannot
// be used is refused with one line on standard error, and false returned.
bool read_side(const char* side, double& value);
