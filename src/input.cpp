// Standard input as the sides are read from it: the platform's bytes held
// between reads, the byte-order marks, UTF-16 either way round, and the rest
// of a line.

#include "input.hpp"

#include "console.hpp"

#include <cstddef>
#include <cstdio>

// What stands for a character beyond ASCII, which no number holds.
static constexpr int not_ascii = 0x80;

// What the platform's last read gave. Kept apart from the reader, whose
// initialisers place it in the program file's data, it takes no room in the
// file.
static char bytes[4096];

// What one side's read leaves for the next, and for the rest of the line.
struct Reader {
    // How far the bytes are taken, and how many the last read gave.
    std::size_t taken = 0;
    std::size_t held = 0;
    bool ended = false;   // the input's end was read
    bool failed = false;  // standard input could not be read
    bool at_start = true;  // nothing read yet, so that a byte-order mark may come
    // Input saved as UTF-16 with its mark, little-endian as Windows
    // PowerShell 5.1 saves what is sent to a file, or big-endian, is read as
    // its text; without the mark, input is bytes.
    bool utf16 = false;
    bool big_endian = false;
    // The last character read: the blank that ended a word, the one that
    // refused it, or EOF (as before anything is read).
    int last = EOF;
};
static Reader reader;

static int next_byte() {
    if (reader.taken == reader.held) {
        if (reader.ended || reader.failed) return EOF;
        const long got = read_input(bytes, sizeof bytes);
        if (got <= 0) {
            (got == 0 ? reader.ended : reader.failed) = true;
            return EOF;
        }
        reader.held = static_cast<std::size_t>(got);
        reader.taken = 0;
    }
    return static_cast<unsigned char>(bytes[reader.taken++]);
}

// The next character after the mark, or EOF at the end of the input.
static int next_text_char() {
    int c = next_byte();
    if (reader.utf16 && c != EOF) {
        const int other = next_byte();
        const int high = reader.big_endian ? c : other;
        const int low = reader.big_endian ? other : c;
        if (other == EOF && reader.failed) {
            c = EOF;
        } else {
            // Half a character at the end is not ASCII either.
            c = other == EOF || high != 0 || low >= not_ascii ? not_ascii : low;
        }
    }
    reader.last = c;
    return c;
}

// The marks that may open the input: UTF-8's, as Notepad saves a file, and
// UTF-16's, either way round. False for a mark begun and not finished.
static bool skip_byte_order_mark(int& c) {
    const int first = c;
    if (first == 0xEF) {
        if (next_text_char() != 0xBB || next_text_char() != 0xBF) return false;
    } else if (first == 0xFF || first == 0xFE) {
        if (next_text_char() != (first == 0xFF ? 0xFE : 0xFF)) return false;
        reader.utf16 = true;
        reader.big_endian = first == 0xFE;
    } else {
        return true;
    }
    c = next_text_char();
    return true;
}

int next_char() {
    if (!reader.at_start) return next_text_char();
    reader.at_start = false;
    int c = next_text_char();
    // The character that broke the mark stays the last one read, where the
    // rest of its line begins; a mark that could not be read is input that
    // could not be read, as anywhere else.
    if (skip_byte_order_mark(c)) return c;
    return reader.failed ? EOF : not_ascii;
}

int last_char() { return reader.last; }

bool input_failed() { return reader.failed; }

void skip_rest_of_line() {
    int c = reader.last;
    while (c != EOF && !ends_typed_line(c)) {
        // Ctrl+D ended the line that the last read gave: reading on would
        // wait for the next line.
        if (reader.taken == reader.held && reader.held < sizeof bytes && reads_end_typed_lines()) break;
        c = next_byte();
    }
    if (!skip_rest_of_ended_line()) reader.failed = true;
}

// The line ends at its LF, CR LF's too, as the shell's read takes a line; in
// UTF-16 at its character, so that what is left starts on a whole one.
void give_back_unread() {
    if (!input_can_seek()) return;
    for (int c = reader.last; c != EOF && c != '\n';) c = next_text_char();
    give_back_input(reader.held - reader.taken);
}
