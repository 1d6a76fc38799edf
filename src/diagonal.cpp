// The diagonal, rounded once from its exact value, so that every platform
// prints the same digits: the C libraries' hypot functions err by up to an
// ulp, each its own way.
//
// Why the result is the nearest double. A double is an integer times a power
// of two, so the exact square of the diagonal, S = x*x + y*y, is one too. A
// double c = C * 2^k (C < 2^53, on the grid of the binade it lies in, or of
// the subnormals, 2^-1074) is the nearest to sqrt(S) exactly when S lies
// between the squares of the midpoints below and above c. Those comparisons
// are made in integers (at most 110 bits, see against()), so nothing in them
// is rounded; at a midpoint itself (a tie) the candidate with the even C
// wins. Where a candidate fails a comparison, the result is on that side of
// it.
//
// The search. The doubles that are not negative, in order, are the integers
// of their bits: the next double up is one more, across binades too, and the
// bits after the largest double's are 2^1024 and up. The diagonal is at least
// x and at most sqrt(2) times x, so the result is between x and 2x, and the
// search tries nothing outside, whatever its guess (bits outside, a NaN's or a
// negative's among them, start it at the nearer end): that keeps every
// comparison within against()'s bounds. It tries the guess, then steps
// towards the result, 1, 2, 4, ... doubles past the last try, until a try is
// the result or past it, then halves what is left: from a guess d doubles
// off, at most 2 * ceil(log2(d + 1)) tries, and at most 104 from any guess.
// The first guess, the square root of the rounded sum of the squares (scaled
// by a power of two so that nothing overflows), takes 1 or 2 tries rounding
// to nearest and at most 4 in the other rounding modes, in every case that
// the tests try, on every target, with x87's excess precision or a fused
// multiply-add too. Built with -ffast-math, the search gives wrong results.
//
// Subnormal results are found on their own grid, with no second rounding as
// a scaled result is brought back. There are no ties there (S is a whole
// number of 4^-1074, a midpoint's square is not). The exponent is not bounded
// while searching, so the result is 2^1024 or more, written as infinity,
// where IEEE rounding gives infinity: from the midpoint above the largest
// double on (a tie there goes to 2^1024, the even one).

#include "diagonal.hpp"
#include "diagonal_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "doubles are IEEE binary64");

using u64 = std::uint64_t;

static constexpr u64 bit(int n) { return u64{1} << n; }

static constexpr u64 infinity_bits = u64{0x7ff} << 52;

static u64 bits_of(double v) {
    u64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

static double from_bits(u64 bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A double as an integer and a power of two, X * 2^e: X in [2^52, 2^53) for
// a normal double, below 2^52 with e = -1074 for a subnormal. Bits beyond
// the largest double are the candidates 2^1024 and up, in the same way.
struct Binary {
    u64 m;
    int e;
};

static Binary decode(u64 bits) {
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const u64 fraction = bits & (bit(52) - 1);
    if (biased == 0) return {fraction, -1074};
    return {fraction | bit(52), biased - 1075};
}

// An unsigned 128-bit integer, enough for what against() compares.
struct Wide {
    u64 hi;
    u64 lo;
};

static Wide product(u64 a, u64 b) {
    const u64 low = 0xffffffff;
    const u64 a0 = a & low;
    const u64 a1 = a >> 32;
    const u64 b0 = b & low;
    const u64 b1 = b >> 32;
    const u64 p00 = a0 * b0;
    const u64 p01 = a0 * b1;
    const u64 p10 = a1 * b0;
    const u64 middle = (p00 >> 32) + (p01 & low) + (p10 & low);
    return {a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & low)};
}

// v * 2^n, for 0 <= n < 64 and a v small enough.
static Wide shifted(Wide v, int n) {
    if (n == 0) return v;
    return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// Whether v < 2^n, for 0 <= n < 128.
static bool below(Wide v, int n) {
    if (n >= 64) return (v.hi >> (n - 64)) == 0;
    return v.hi == 0 && (v.lo >> n) == 0;
}

static int sign_of_difference(Wide a, Wide b) {
    if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
    return 0;
}

// The sign of x^2 + y^2 - (M * 2^j)^2, with x >= y > 0, M < 2^54 and the
// point M * 2^j a midpoint next to a candidate between x and 2x. It compares
// y^2 with (M - x)(M + x), in units of 4^j: x is an integer of those units
// below 2^55 (x * 2^-j = X * 2^(ex-j), 0 <= ex - j <= 2), so both factors are
// below 2^56 and their product below 2^110. Where y's grid is finer than the
// units (t < 0), j is above -1074, so the candidate is a normal double: M is
// at least 2^53 - 1, the product at least 2^53, and it is shifted by less
// than 53 bits.
static int against(Binary x, Binary y, u64 M, int j) {
    const u64 xs = x.m << (x.e - j);
    if (M <= xs) return 1;  // the point is not above x, and y > 0
    const Wide pq = product(M - xs, M + xs);
    const Wide yy = product(y.m, y.m);  // below 2^106
    const int t = y.e - j;  // y^2 is Y^2 * 4^t units, and t <= ex - j
    if (t >= 0) return sign_of_difference(shifted(yy, 2 * t), pq);
    // Y^2 against pq * 4^-t, which is at least 2^106 unless pq is small.
    const int n = -2 * t;
    if (n >= 106 || !below(pq, 106 - n)) return -1;
    return sign_of_difference(yy, shifted(pq, n));
}

// The first guess: the bits of the square root of the rounded sum of the
// squares, from squares that neither overflow nor underflow (but for a side
// too small to matter to it), scaled back; past the largest double too.
static u64 estimate(double a, double b) {
    const double longer = std::fmax(std::fabs(a), std::fabs(b));
    double scale = 1;
    if (longer > 0x1p500) {
        scale = 0x1p-600;
    } else if (longer < 0x1p-500) {
        scale = 0x1p600;
    }
    const double as = a * scale;
    const double bs = b * scale;
    const double root = std::sqrt(as * as + bs * bs);
    // A normal root times 2^600 is 600 binades up.
    return scale < 1 ? bits_of(root) + (u64{600} << 52) : bits_of(root / scale);
}

// Which way the result lies from the candidate with the bits k: above it
// (1), below it (-1), or at it (0).
static int toward_result(Binary x, Binary y, u64 k) {
    const Binary c = decode(k);
    const int above = against(x, y, 2 * c.m + 1, c.e - 1);
    if (above > 0 || (above == 0 && (c.m & 1) != 0)) return 1;
    // Below the lowest double of a binade the grid is half as fine.
    const bool binade_bottom = c.m == bit(52) && c.e > -1074;
    const int under = binade_bottom ? against(x, y, 4 * c.m - 1, c.e - 2) : against(x, y, 2 * c.m - 1, c.e - 1);
    return under < 0 || (under == 0 && (c.m & 1) != 0) ? -1 : 0;
}

static DiagonalSearch search(double a, double b, u64 guess) {
    if (std::isinf(a) || std::isinf(b)) return {std::numeric_limits<double>::infinity(), 0};
    if (std::isnan(a) || std::isnan(b)) return {a + b, 0};
    a = std::fabs(a);
    b = std::fabs(b);
    const double x = a < b ? b : a;
    const double y = a < b ? a : b;
    if (y == 0) return {x, 0};

    const Binary xb = decode(bits_of(x));
    const Binary yb = decode(bits_of(y));
    u64 low = bits_of(x);
    u64 high = low + bit(52);  // 2x, or above it for a subnormal x
    u64 k = std::clamp(guess, low, high);
    // The result is in [low, high]. Until a try is past it, each try steps
    // the way of the first, twice as far past the last try as the one before.
    int way = 0;
    bool bracketed = false;
    u64 step = 1;
    for (int tries = 1;; ++tries) {
        const int toward = toward_result(xb, yb, k);
        if (toward == 0) return {k < infinity_bits ? from_bits(k) : std::numeric_limits<double>::infinity(), tries};
        if (toward > 0) {
            low = k + 1;
        } else {
            high = k - 1;
        }
        if (way == 0) way = toward;
        bracketed = bracketed || toward != way;
        if (bracketed) {
            k = low + (high - low) / 2;
            continue;
        }
        const u64 reach = std::min(step - 1, high - low);
        k = way > 0 ? low + reach : high - reach;
        step *= 2;
    }
}

double diagonal(double a, double b) { return search(a, b, estimate(a, b)).diagonal; }

DiagonalSearch diagonal_searched(double a, double b) { return search(a, b, estimate(a, b)); }

DiagonalSearch diagonal_from_guess(double a, double b, double guess) { return search(a, b, bits_of(guess)); }
