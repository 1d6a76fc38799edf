// Writing through the descriptors themselves rather than stdio: stdio drops
// what a descriptor left non-blocking refuses, and cannot say how much of it
// went out, where the platform's write waits and goes on.

#include "output.hpp"

#include "console.hpp"

#include <cstring>

static bool out_failed = false;

void write_out(const char* text) {
    if (!write_all(standard_output, text, std::strlen(text))) out_failed = true;
}

bool written_out() { return !out_failed; }

void write_error(const char* text) { (void)write_all(standard_error, text, std::strlen(text)); }
