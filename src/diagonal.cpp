// The diagonal, rounded once from its exact value, so that every platform
// prints the same digits: the C libraries' hypot functions err by up to an
// ulp, each its own way.
//
// Why the result is the nearest double. A double is an integer times a power
// of two, so the exact square of the diagonal, S = x*x + y*y, is one too. A
// double c = C * 2^k (C < 2^53, on the grid of the binade it lies in, or of
// the subnormals, 2^-1074) is the nearest to sqrt(S) exactly when S lies
// between the squares of the midpoints below and above c. Those comparisons
// are made in integers (at most 114 bits, see against()), so nothing in them
// is rounded; at a midpoint itself (a tie) the candidate with the even C
// wins. Starting from an estimate, C steps towards the diagonal until both
// comparisons hold; each step is towards the one double that satisfies them,
// so the loop ends there. The estimate, the square root of the rounded sum of
// the squares scaled by a power of two so that nothing overflows, is within
// one or two steps: its error (or x87's excess precision, or a fused
// multiply-add) costs a step, never the result.
//
// Subnormal results are rounded on their own grid, once: no second rounding
// as a scaled result is brought back. There are no ties there (S is a whole
// number of 4^-1074, a midpoint's square is not). The exponent is not bounded
// while rounding, so the result is 2^1024 or more, written as infinity, where
// IEEE rounding gives infinity: from the midpoint above the largest double on
// (a tie there goes to 2^1024, the even one).

#include "diagonal.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "doubles are IEEE binary64");

using u64 = std::uint64_t;

static constexpr u64 bit(int n) { return u64{1} << n; }

// A double as an integer and a power of two, X * 2^e: X in [2^52, 2^53) for
// a normal double, below 2^52 with e = -1074 for a subnormal.
struct Binary {
    u64 m;
    int e;
};

static Binary decode(double v) {
    u64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const u64 fraction = bits & (bit(52) - 1);
    if (biased == 0) return {fraction, -1074};
    return {fraction | bit(52), biased - 1075};
}

// c as decode() gives it; infinity where the exponent is beyond range.
static double encode(Binary c) {
    u64 bits = c.m;  // a subnormal
    if (c.m >= bit(52)) {
        const int biased = c.e + 1075;
        if (biased >= 0x7ff) return std::numeric_limits<double>::infinity();
        bits = (static_cast<u64>(biased) << 52) | (c.m - bit(52));
    }
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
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

// v * 2^n, for 0 <= n < 128 and a v small enough.
static Wide shifted(Wide v, int n) {
    if (n == 0) return v;
    if (n >= 64) return {v.lo << (n - 64), 0};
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

// The sign of x^2 + y^2 - (M * 2^j)^2, with x >= y > 0, M < 2^55 and the
// point M * 2^j within a few ulps of the diagonal. It compares y^2 with
// (m - x)(m + x), in units of 4^j: x is an integer of those units below 2^56
// (x * 2^-j = X * 2^(ex-j), 0 <= ex - j <= 3, as the diagonal is between x and
// 1.5x), so both factors are below 2^57 and their product below 2^114.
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

double diagonal(double a, double b) {
    if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
    if (std::isnan(a) || std::isnan(b)) return a + b;
    a = std::fabs(a);
    b = std::fabs(b);
    const double x = a < b ? b : a;
    const double y = a < b ? a : b;
    if (y == 0) return x;

    // The estimate, from squares that neither overflow nor underflow (but
    // for a y too small to matter to it).
    double scale = 1;
    int shift = 0;
    if (x > 0x1p500) {
        scale = 0x1p-600;
        shift = 600;
    } else if (x < 0x1p-500) {
        scale = 0x1p600;
        shift = -600;
    }
    const double xs = x * scale;
    const double ys = y * scale;
    Binary c = decode(std::sqrt(xs * xs + ys * ys));
    c.e += shift;
    if (c.e < -1074) {  // onto the subnormals' grid, rounded to nearest
        const int n = -1074 - c.e;
        c.m = (c.m + bit(n - 1)) >> n;
        c.e = -1074;
    }

    const Binary xb = decode(x);
    const Binary yb = decode(y);
    for (;;) {
        const int above = against(xb, yb, 2 * c.m + 1, c.e - 1);
        if (above > 0 || (above == 0 && (c.m & 1) != 0)) {
            if (++c.m == bit(53)) c = {bit(52), c.e + 1};
            continue;
        }
        // Below the lowest double of a binade the grid is half as fine.
        const bool binade_bottom = c.m == bit(52) && c.e > -1074;
        const int under =
            binade_bottom ? against(xb, yb, 4 * c.m - 1, c.e - 2) : against(xb, yb, 2 * c.m - 1, c.e - 1);
        if (under < 0 || (under == 0 && (c.m & 1) != 0)) {
            c = binade_bottom ? Binary{bit(53) - 1, c.e - 1} : Binary{c.m - 1, c.e};
            continue;
        }
        return encode(c);
    }
}
