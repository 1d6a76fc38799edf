// Reading a side: the next word of standard input, which must be wholly a
// number.

#include "side.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

static bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the word is wholly a number: an optional sign, digits with an
// optional decimal point, an optional exponent. strtod alone would take "inf",
// "nan", hexadecimal, and the first part of "3,5" or "12abc".
static bool is_number(const char* p, const char* end) {
    if (p != end && (*p == '+' || *p == '-')) ++p;
    std::size_t digits = 0;
    for (; p != end && is_digit(*p); ++p) ++digits;
    if (p != end && *p == '.') {
        for (++p; p != end && is_digit(*p); ++p) ++digits;
    }
    if (digits == 0) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        const char* exponent = p;
        while (p != end && is_digit(*p)) ++p;
        if (p == exponent) return false;
    }
    return p == end;
}

enum class Word { read, none, unreadable };

// Whether the last word read ended its line, or the input.
static bool line_ended = true;

// Reads the next word of standard input, the characters up to a blank or the
// end, into a buffer of its own that grows as needed (a number may have any
// number of digits).
static Word next_word(char*& word, std::size_t& length) {
    static char* buffer = nullptr;
    static std::size_t capacity = 0;
    int c = 0;
    while ((c = std::getchar()) != EOF && is_blank(c)) {
    }
    for (length = 0; c != EOF && !is_blank(c); c = std::getchar()) {
        if (length + 1 >= capacity) {
            const std::size_t larger = capacity == 0 ? 64 : 2 * capacity;
            char* grown = static_cast<char*>(std::realloc(buffer, larger));
            if (grown == nullptr) return Word::unreadable;
            buffer = grown;
            capacity = larger;
        }
        buffer[length++] = static_cast<char>(c);
    }
    line_ended = c == '\n' || c == EOF;
    if (std::ferror(stdin) != 0) return Word::unreadable;
    if (length == 0) return Word::none;
    buffer[length] = '\0';
    word = buffer;
    return Word::read;
}

static bool refuse(const char* side, const char* why) {
    (void)std::fprintf(stderr, "Greska: %s stranica %s\n", side, why);
    return false;
}

// Reads one side, "prva" or "druga"; a side that cannot be used is refused
// with one line on standard error.
bool read_side(const char* side, double& value) {
    (void)std::fflush(stdout);  // the prompt, before the read waits
    char* word = nullptr;
    std::size_t length = 0;
    switch (next_word(word, length)) {
    case Word::none:
        return refuse(side, "nije uneta.");
    case Word::unreadable:
        (void)std::fputs("Greska: ulaz nije procitan.\n", stderr);
        return false;
    case Word::read:
        break;
    }
    if (!is_number(word, word + length)) return refuse(side, "nije broj (za decimale koristite tacku, npr. 3.5).");
    // Checked first, the word is all strtod reads, and it rounds correctly.
    value = std::strtod(word, nullptr);
    if (std::isinf(value)) return refuse(side, "je prevelika.");
    if (value < 0) return refuse(side, "ne moze biti negativna.");
    value = std::fabs(value);  // -0 is written as 0
    return true;
}

void skip_rest_of_line() {
    for (int c = 0; !line_ended; line_ended = c == '\n' || c == EOF) c = std::getchar();
}
