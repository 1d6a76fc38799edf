// Reading a side: the next word of standard input, which must be wholly a
// number.

#include "side.hpp"

#include "console.hpp"
#include "output.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The longest side taken: far more digits than any double needs, and a bound
// on what an endless run of digits can cost.
static constexpr std::size_t longest_side = 65536;
// Blanks skipped before a side at most, so that an endless run of them ends.
static constexpr std::size_t most_blanks = 1048576;

static bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static bool is_digit(int c) { return c >= '0' && c <= '9'; }

static bool is_sign(int c) { return c == '+' || c == '-'; }

// Where a word stands in the grammar of a number: an optional sign, digits
// with an optional decimal point, an optional exponent. strtod alone would
// take "inf", "nan", hexadecimal, and the first part of "3,5" or "12abc".
enum class Place { start, sign, whole, bare_point, fraction, mark, mark_sign, exponent, refused };

// Where one more character takes a word; refused if it cannot belong to a number there.
static Place next_place(Place place, int c) {
    const bool digit = is_digit(c);
    const bool mark = c == 'e' || c == 'E';
    switch (place) {
    case Place::start:
        if (is_sign(c)) return Place::sign;
        [[fallthrough]];
    case Place::sign:
        if (digit) return Place::whole;
        return c == '.' ? Place::bare_point : Place::refused;
    case Place::whole:
        if (digit) return Place::whole;
        if (c == '.') return Place::fraction;
        return mark ? Place::mark : Place::refused;
    case Place::bare_point:
        return digit ? Place::fraction : Place::refused;
    case Place::fraction:
        if (digit) return Place::fraction;
        return mark ? Place::mark : Place::refused;
    case Place::mark:
        if (is_sign(c)) return Place::mark_sign;
        [[fallthrough]];
    case Place::mark_sign:
    case Place::exponent:
        return digit ? Place::exponent : Place::refused;
    case Place::refused:
        break;
    }
    return Place::refused;
}

static bool is_whole_number(Place place) {
    return place == Place::whole || place == Place::fraction || place == Place::exponent;
}

// What stands for a character beyond ASCII, which no number holds.
static constexpr int not_ascii = 0x80;

// The reader of standard input: what one side's read leaves for the next, and
// for the rest of the line.
struct Reader {
    // What the platform's last read gave, and how far it has been taken.
    char bytes[4096] = {};
    std::size_t taken = 0;
    std::size_t held = 0;
    bool ended = false;   // the input's end was read
    bool failed = false;  // standard input could not be read
    // Nothing read yet, so that a byte-order mark may come; the character
    // that ends the input where it is typed is known from then on.
    bool at_start = true;
    int typed_end = EOF;
    bool typed_end_read = false;  // typed before the console's line ends
    // Input saved as UTF-16 with its mark, little-endian as Windows
    // PowerShell 5.1 saves what is sent to a file, or big-endian, is read as
    // its text; without the mark, input is bytes.
    bool utf16 = false;
    bool big_endian = false;
    // The last character read: the blank that ended a word, the one that
    // refused it, or EOF (as before anything is read).
    int last = EOF;
    // The word being read, ended by a '\0' once it is whole.
    char word[longest_side + 1] = {};
};
static Reader reader;

static int next_byte() {
    if (reader.taken == reader.held) {
        if (reader.ended || reader.failed) return EOF;
        const long got = read_input(reader.bytes, sizeof reader.bytes);
        if (got <= 0) {
            (got == 0 ? reader.ended : reader.failed) = true;
            return EOF;
        }
        reader.held = static_cast<std::size_t>(got);
        reader.taken = 0;
    }
    return static_cast<unsigned char>(reader.bytes[reader.taken++]);
}

// The next character, or EOF at the end of the input, typed or not.
static int next_char() {
    if (reader.typed_end_read) return EOF;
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
    if (c != EOF && c == reader.typed_end) {
        reader.typed_end_read = true;
        c = EOF;
    }
    reader.last = c;
    return c;
}

// The marks that may open the input: UTF-8's, as Notepad saves a file, and
// UTF-16's, either way round. False for a mark begun and not finished.
static bool skip_byte_order_mark(int& c) {
    const int first = c;
    if (first == 0xEF) {
        if (next_char() != 0xBB || next_char() != 0xBF) return false;
    } else if (first == 0xFF || first == 0xFE) {
        if (next_char() != (first == 0xFF ? 0xFE : 0xFF)) return false;
        reader.utf16 = true;
        reader.big_endian = first == 0xFE;
    } else {
        return true;
    }
    c = next_char();
    return true;
}

enum class Word { read, none, not_number, not_text, too_long, unreadable };

// Reads the next word of standard input, up to a blank or the end, and stops
// at its first character that cannot belong to a number.
static Word next_word() {
    // The blank that ended the last word is the first of those before this one.
    std::size_t blanks = is_blank(reader.last) ? 1 : 0;
    if (reader.at_start) reader.typed_end = typed_end_of_input();
    int c = next_char();
    if (reader.at_start && !skip_byte_order_mark(c)) return Word::not_number;
    reader.at_start = false;

    for (; c != EOF && is_blank(c) && blanks < most_blanks; ++blanks) c = next_char();
    Place place = Place::start;
    std::size_t length = 0;
    for (; c != EOF && !is_blank(c); c = next_char()) {
        if (c == 0) return Word::not_text;  // as UTF-16 without its mark reads, a byte at a time
        place = next_place(place, c);
        if (place == Place::refused) return Word::not_number;
        if (length == longest_side) return Word::too_long;
        reader.word[length++] = static_cast<char>(c);
    }
    if (reader.failed) return Word::unreadable;
    if (length == 0) return Word::none;
    if (!is_whole_number(place)) return Word::not_number;
    reader.word[length] = '\0';
    return Word::read;
}

static bool refuse(const char* side, const char* why) {
    char line[128];
    (void)std::snprintf(line, sizeof line, "Greska: %s stranica %s\n", side, why);
    write_error(line);
    return false;
}

bool read_side(const char* side, double& value) {
    switch (next_word()) {
    case Word::none:
        return refuse(side, "nije uneta.");
    case Word::not_number:
        return refuse(side, "nije broj (za decimale koristite tacku, npr. 3.5).");
    case Word::not_text:
        write_error("Greska: ulaz nije tekst (mozda UTF-16 bez oznake).\n");
        return false;
    case Word::too_long: {
        char why[64];
        (void)std::snprintf(why, sizeof why, "je predugacka (najvise %zu znakova).", longest_side);
        return refuse(side, why);
    }
    case Word::unreadable:
        write_error("Greska: ulaz nije procitan.\n");
        return false;
    case Word::read:
        break;
    }
    // The word is all strtod reads, and it rounds correctly.
    value = std::strtod(reader.word, nullptr);
    if (std::isinf(value)) return refuse(side, "je prevelika.");
    if (value < 0) return refuse(side, "ne moze biti negativna.");
    value = std::fabs(value);  // -0 is written as 0
    return true;
}

void skip_rest_of_line() {
    // The console's line goes on past a Ctrl+Z typed in it.
    int c = reader.typed_end_read ? 0 : reader.last;
    while (c != EOF && !ends_typed_line(c)) c = next_byte();
}

bool input_failed() { return reader.failed; }
