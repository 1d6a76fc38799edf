// Standard input, output and error as each platform has them, chosen by the
// build: whether a person types the input, reading it, and writing all of a
// text, waiting where a descriptor was left non-blocking.
#pragma once

#include <cstddef>

// Whether standard input is a terminal or a console, where a person types.
bool input_is_typed();

// Reads what standard input has, up to size bytes, as they are: a file or a
// pipe gives its bytes on Windows too, CR LF and 0x1A among them. Ctrl+Z typed
// at the Windows console ends the input there, as Ctrl+D does at a terminal:
// what came before it is given, then the end. Where whoever opened it left it
// non-blocking, it waits for them. Returns how many came, 0 at the end, -1 if
// it cannot be read.
long read_input(char* bytes, std::size_t size);

// Reads past the rest of the console's line in which Ctrl+Z ended the input:
// the line goes on past it, and what is left of it would be the next command
// of cmd. Nothing is left where no Ctrl+Z was typed, nor on a terminal, where
// Ctrl+D ends the input itself. False if the console could not be read.
bool skip_rest_of_ended_line();

// Whether a read of a typed line that comes short of what was asked and ends
// without a line end had its line ended: at a terminal in canonical mode,
// where only Ctrl+D ends a read so. Not at the Windows console, which ends
// each line in CR LF and gives a long one in pieces.
bool reads_end_typed_lines();

// Whether a character typed ends its line: LF, and on a terminal CR too, which
// Enter sends where the terminal leaves it as it is. The Windows console ends
// every line it gives in CR LF.
bool ends_typed_line(int c);

// Whether standard input is a file whose offset it shares with whoever reads
// it next: a regular file, a disk file on Windows; not a pipe, a terminal, a
// console or a device.
bool input_can_seek();

// Moves standard input's offset back by the bytes read and not used, so that
// whoever reads the file next reads them, as C's stdio gives back what its
// buffer holds at exit. Only where input_can_seek.
void give_back_input(std::size_t bytes);

// Makes the file named by the command line's argument at index standard input,
// keeping the input it replaces for restore_input. The Windows build opens the
// argument as the UTF-16 command line spells it, which the name of the code
// page may not. False if it cannot be opened for reading.
bool open_input(const char* name, int index);

// Gives standard input back what it was before open_input, so that the wait
// asks the terminal or console the program was started in, not the file.
void restore_input();

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Writes all size bytes of text to the descriptor, waiting whenever it is
// full; false if they could not all be written. Safe in a signal handler.
bool write_all(int descriptor, const char* text, std::size_t size);
