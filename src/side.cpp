// Reading a side: the next word of standard input, which must be wholly a
// number.

#include "side.hpp"

#include "console.hpp"
#include "output.hpp"

#include <cerrno>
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

// A read that failed only because standard input was left non-blocking is
// made again once there is input.
static bool waited_for_input() {
    if (std::ferror(stdin) == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    std::clearerr(stdin);
    return wait_for_input();
}

static int next_byte() {
    int c = 0;
    while ((c = std::getchar()) == EOF && waited_for_input()) {
    }
    return c;
}

// What stands for a character beyond ASCII, which no number holds.
static constexpr int not_ascii = 0x80;

// The reader of standard input: what one side's read leaves for the next, and
// for the rest of the line.
struct Reader {
    // Nothing read yet, so that a byte-order mark may come.
    bool at_start = true;
    // Input saved as UTF-16 (little-endian, with its mark), as Windows
    // PowerShell 5.1 saves what is sent to a file, is read as its text;
    // without the mark, input is bytes.
    bool utf16 = false;
    // The last character read: the blank that ended a word, the one that
    // refused it, or EOF (as before anything is read).
    int last = EOF;
    // The word being read, ended by a '\0' once it is whole.
    char word[longest_side + 1] = {};
};
static Reader reader;

static int next_char() {
    int c = next_byte();
    if (reader.utf16 && c != EOF) {
        const int high = next_byte();
        if (high == EOF && std::ferror(stdin) != 0) {
            c = EOF;
        } else if (high != 0 || c >= not_ascii) {
            c = not_ascii;  // half a character at the end is not ASCII either
        }
    }
    reader.last = c;
    return c;
}

// The marks that may open the input: UTF-8's, as Notepad saves a file, and
// UTF-16's. False for a mark begun and not finished.
static bool skip_byte_order_mark(int& c) {
    if (c == 0xEF) {
        if (next_char() != 0xBB || next_char() != 0xBF) return false;
    } else if (c == 0xFF) {
        if (next_char() != 0xFE) return false;
        reader.utf16 = true;
    } else {
        return true;
    }
    c = next_char();
    return true;
}

enum class Word { read, none, not_number, too_long, unreadable };

// Reads the next word of standard input, up to a blank or the end, and stops
// at its first character that cannot belong to a number.
static Word next_word() {
    // The blank that ended the last word is the first of those before this one.
    std::size_t blanks = is_blank(reader.last) ? 1 : 0;
    int c = next_char();
    if (reader.at_start && !skip_byte_order_mark(c)) return Word::not_number;
    reader.at_start = false;

    for (; c != EOF && is_blank(c) && blanks < most_blanks; ++blanks) c = next_char();
    Place place = Place::start;
    std::size_t length = 0;
    for (; c != EOF && !is_blank(c); c = next_char()) {
        place = next_place(place, c);
        if (place == Place::refused) return Word::not_number;
        if (length == longest_side) return Word::too_long;
        reader.word[length++] = static_cast<char>(c);
    }
    if (std::ferror(stdin) != 0) return Word::unreadable;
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
    while (reader.last != '\n' && reader.last != EOF) (void)next_char();
}
