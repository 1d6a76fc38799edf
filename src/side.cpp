// Reading a side: the next word of standard input, which must be wholly a
// number in the grammar below, and the refusals of one that is not.

#include "side.hpp"

#include "input.hpp"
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
enum class Place { start, sign, whole, bare_point, fraction, exponent_mark, exponent_sign, exponent, refused };

// Where one more character takes a word; refused if it cannot belong to a number there.
static Place next_place(Place place, int c) {
    const bool digit = is_digit(c);
    const bool opens_exponent = c == 'e' || c == 'E';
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
        return opens_exponent ? Place::exponent_mark : Place::refused;
    case Place::bare_point:
        return digit ? Place::fraction : Place::refused;
    case Place::fraction:
        if (digit) return Place::fraction;
        return opens_exponent ? Place::exponent_mark : Place::refused;
    case Place::exponent_mark:
        if (is_sign(c)) return Place::exponent_sign;
        [[fallthrough]];
    case Place::exponent_sign:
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

// The word being read, ended by a '\0' once it is whole.
static char word[longest_side + 1];

enum class Word { read, none, not_number, not_text, too_long, unreadable };

// Reads the next word of standard input, up to a blank or the end, and stops
// at its first character that cannot belong to a number.
static Word next_word() {
    // The blank that ended the last word is the first of those before this one.
    std::size_t blanks = is_blank(last_char()) ? 1 : 0;
    int c = next_char();
    for (; c != EOF && is_blank(c) && blanks < most_blanks; ++blanks) c = next_char();
    Place place = Place::start;
    std::size_t length = 0;
    for (; c != EOF && !is_blank(c); c = next_char()) {
        if (c == 0) return Word::not_text;  // as UTF-16 without its mark reads, a byte at a time
        place = next_place(place, c);
        if (place == Place::refused) return Word::not_number;
        if (length == longest_side) return Word::too_long;
        word[length++] = static_cast<char>(c);
    }
    if (input_failed()) return Word::unreadable;
    if (length == 0) return Word::none;
    if (!is_whole_number(place)) return Word::not_number;
    word[length] = '\0';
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
    value = std::strtod(word, nullptr);
    if (std::isinf(value)) return refuse(side, "je prevelika.");
    if (value < 0) return refuse(side, "ne moze biti negativna.");
    value = std::fabs(value);  // -0 is written as 0
    return true;
}
