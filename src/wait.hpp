// The wait for a key at the end, so that a console window opened just for the
// program stays readable, and Ctrl+C, which must give back the console mode
// that the wait takes; each platform does both its own way, chosen by the
// build.
#pragma once

// Ctrl+C ends the program wherever it is pressed, as the platform's own
// programs end, with the console as it was.
void handle_interrupts();

// Waits for one key press where a person sees the report; returns at once
// where the input or the output is not a terminal, or where Ctrl+C could not
// reach the program. False, said on standard error, where it should wait but
// cannot.
bool wait_for_key();
