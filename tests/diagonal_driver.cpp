// The diagonal on its own, for diagonal_test.py. Each line of standard input
// holds a rounding mode (n to nearest, u upward, d downward, z toward zero),
// two sides, and perhaps a guess at their diagonal, each a double as the 16
// hexadecimal digits of its bits; each line of standard output, the bits of
// the diagonal, found from the guess if there is one, and the tries it took,
// in decimal. Hexadecimal bits pass through any C library unchanged, as
// decimal numbers might not.

#include "../src/diagonal_search.hpp"

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool parse(const char*& at, std::uint64_t& bits) {
    while (*at == ' ') ++at;
    bits = 0;
    int digits = 0;
    for (;; ++at, ++digits) {
        const char c = *at;
        int value = -1;
        if (c >= '0' && c <= '9') value = c - '0';
        if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        if (value < 0) break;
        bits = bits << 4 | static_cast<unsigned>(value);
    }
    return digits == 16;
}

// The rounding mode of its letter, or -1.
int rounding(char letter) {
    switch (letter) {
        case 'n': return FE_TONEAREST;
        case 'u': return FE_UPWARD;
        case 'd': return FE_DOWNWARD;
        case 'z': return FE_TOWARDZERO;
        default: return -1;
    }
}

double from_bits(std::uint64_t bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

int main() {
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const char* at = line;
        const int mode = rounding(*at);
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint64_t guess = 0;
        const bool sides = mode >= 0 && *++at == ' ' && parse(at, a) && parse(at, b);
        const bool guessed = sides && *at == ' ';
        if (!sides || (guessed && !parse(at, guess)) || (*at != '\n' && *at != '\0')) {
            (void)std::fprintf(stderr, "not a rounding mode and two or three doubles' bits: %s", line);
            return 2;
        }
        if (std::fesetround(mode) != 0) {
            (void)std::fprintf(stderr, "no such rounding mode here: %s", line);
            return 2;
        }
        const DiagonalSearch found = guessed ? diagonal_from_guess(from_bits(a), from_bits(b), from_bits(guess))
                                             : diagonal_searched(from_bits(a), from_bits(b));
        (void)std::fesetround(FE_TONEAREST);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &found.diagonal, sizeof bits);
        char out[18];
        for (int i = 0; i < 16; ++i) out[i] = "0123456789abcdef"[(bits >> (60 - 4 * i)) & 0xf];
        out[16] = '\0';
        // Each answer as it comes, so that a search that never ends shows
        // which sides it was given.
        if (std::printf("%s %d\n", out, found.tries) < 0 || std::fflush(stdout) != 0) return 1;
    }
    return std::ferror(stdin) != 0 ? 1 : 0;
}
