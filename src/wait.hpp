// The wait at the end, so that a console window opened just for the program
// stays readable. Each platform has its own, chosen by the build.
#pragma once

// Waits for one key press where a person sees the report; returns at once
// where the input or the output is not a terminal. False, said on standard
// error, where it should wait but cannot.
bool wait_for_key();

// Blocks until standard input has something to read, where whoever opened it
// left it non-blocking; false where there is nothing to wait on.
bool wait_for_input();
