// Reading a side: the next word of standard input, which must be wholly a
// number.

#include "side.hpp"

#include "wait.hpp"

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

static int next_char() {
    int c = 0;
    while ((c = std::getchar()) == EOF && waited_for_input()) {
    }
    return c;
}

enum class Word { read, none, not_number, too_long, unreadable };

// Whether the last word read ended its line, or the input.
static bool line_ended = true;

// Reads the next word of standard input, up to a blank or the end, and stops
// at its first character that cannot belong to a number.
static Word next_word(char*& word) {
    static char buffer[longest_side + 1];
    // A UTF-8 byte-order mark, as Notepad writes it, at the start of the input.
    static bool at_start = true;
    int c = next_char();
    if (at_start && c == 0xEF) {
        if (next_char() != 0xBB || next_char() != 0xBF) return Word::not_number;
        c = next_char();
    }
    at_start = false;

    for (std::size_t blanks = 0; c != EOF && is_blank(c) && blanks < most_blanks; ++blanks) c = next_char();
    Place place = Place::start;
    std::size_t length = 0;
    for (; c != EOF && !is_blank(c); c = next_char()) {
        place = next_place(place, c);
        if (place == Place::refused) return Word::not_number;
        if (length == longest_side) return Word::too_long;
        buffer[length++] = static_cast<char>(c);
    }
    line_ended = c == '\n' || c == EOF;
    if (std::ferror(stdin) != 0) return Word::unreadable;
    if (length == 0) return Word::none;
    if (!is_whole_number(place)) return Word::not_number;
    buffer[length] = '\0';
    word = buffer;
    return Word::read;
}

static bool refuse(const char* side, const char* why) {
    (void)std::fprintf(stderr, "Greska: %s stranica %s\n", side, why);
    return false;
}

bool read_side(const char* side, double& value) {
    (void)std::fflush(stdout);  // the prompt, before the read waits
    char* word = nullptr;
    switch (next_word(word)) {
    case Word::none:
        return refuse(side, "nije uneta.");
    case Word::not_number:
        return refuse(side, "nije broj (za decimale koristite tacku, npr. 3.5).");
    case Word::too_long:
        (void)std::fprintf(stderr, "Greska: %s stranica je predugacka (najvise %zu znakova).\n", side, longest_side);
        return false;
    case Word::unreadable:
        (void)std::fputs("Greska: ulaz nije procitan.\n", stderr);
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

void skip_rest_of_line() {
    for (int c = 0; !line_ended; line_ended = c == '\n' || c == EOF) c = next_char();
}
