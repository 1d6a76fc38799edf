// Standard input as the sides are read from it: one character at a time, from
// its bytes or from the UTF-16 that its mark announces, and the rest of a
// typed line.
#pragma once

// The next character of standard input, or EOF at its end or where it cannot
// be read. A byte-order mark that opens the input is read past; one begun and
// not finished reads as a character beyond ASCII, which no number holds.
int next_char();

// The last character read: the blank that ended a word, the one that refused
// it, or EOF (as before anything is read).
int last_char();

// Whether standard input could not be read.
bool input_failed();

// Reads past the rest of the line that held the last word read, a side or a
// refused one, so that nothing typed on it is left for whoever reads the
// input next.
void skip_rest_of_line();

// Where standard input is a file that can seek, reads past the rest of the
// line that held the last word read, as a typed line's is dropped, and puts
// the file's offset back to just after that line's end, so that whoever
// reads the file next, another run or the shell, starts at the line after.
void give_back_unread();
