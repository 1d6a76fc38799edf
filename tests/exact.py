"""Exact values of doubles, for the suites that check the program's rounding.

The one reference both the dialogue's and the diagonal's suites check against:
the double nearest to a rational number or to its square root, ties to even,
worked out in integers, so that nothing in it is rounded. Beside it, the grid
of the doubles in whole units, and sides built so that their exact diagonal
lies close to, or at, the midpoint between two doubles, where a result
rounded twice, or by a hypot that errs, comes out on the wrong side.
"""

import itertools
import math
from fractions import Fraction

# Half the smallest subnormal: every double, and the midpoint between two
# neighbouring ones, is a whole number of it.
UNIT_EXPONENT = -1075
UNIT = Fraction(1, 2 ** -UNIT_EXPONENT)


def nearest(value, root=False):
    """The double nearest to a rational number not below 0, or to its square root; ties to even.

    Beyond the largest double, from the midpoint above it on, infinity.
    """
    value = Fraction(value)
    p, q = value.numerator, value.denominator
    if p == 0:
        return 0.0
    # 2^e <= value < 2^(e+1)
    e = p.bit_length() - q.bit_length()
    if (p << max(-e, 0)) < (q << max(e, 0)):
        e -= 1
    top = e // 2 if root else e  # the result is in [2^top, 2^(top+1))
    g = max(top - 52, -1074)  # where the doubles are 2^g apart
    # value / 2^g, or / 4^g for the root, as num / den
    shift = 2 * g if root else g
    num, den = p << max(-shift, 0), q << max(shift, 0)
    if root:
        # n: the root in units of 2^g, rounded down; then one more if the
        # root is above the midpoint n + 1/2, or at it with n odd.
        n = math.isqrt(num // den)
        beyond = 4 * num - (2 * n + 1) ** 2 * den
    else:
        n, rest = divmod(num, den)
        beyond = 2 * rest - den
    n += beyond > 0 or (beyond == 0 and n % 2 == 1)
    return math.inf if n.bit_length() + g > 1024 else math.ldexp(n, g)


def diagonal(a, b):
    """The double nearest to sqrt(a*a + b*b) for doubles a and b, ties to even.

    An infinite side makes an infinite diagonal, even beside a NaN; a NaN
    side, a NaN.
    """
    if math.isinf(a) or math.isinf(b):
        return math.inf
    if math.isnan(a) or math.isnan(b):
        return math.nan
    return nearest(Fraction(a) ** 2 + Fraction(b) ** 2, root=True)


def units(v):
    """A double, or any rational number made of whole units, in units."""
    whole, rest = divmod(Fraction(v), UNIT)
    assert rest == 0, "not a whole number of units"
    return int(whole)


def double(n):
    """The double that is n units."""
    shift = max(n.bit_length() - 53, 0)
    assert n % (1 << shift) == 0, "not a double"
    return math.ldexp(n >> shift, shift + UNIT_EXPONENT)


def spacing(n):
    """The distance, in units, from the double n units to the next one up."""
    return max(2, 1 << max(0, n.bit_length() - 53))


def midpoints_around(n, count):
    """The midpoints between the doubles from count below n units to count above it (n a double)."""
    doubles = [n]
    for _ in range(count):
        doubles.append(doubles[-1] + spacing(doubles[-1]))
        doubles.insert(0, doubles[0] - spacing(doubles[0] - 1))
    return [(low + high) // 2 for low, high in zip(doubles, doubles[1:])]


def sides_near(middle, rng, above, tries, short=None, keep=lambda a, b: True):
    """Sides, in units, whose exact diagonal is the closest found to middle units, just above or below it.

    Of tries pairs, each a side between an eighth and three quarters of
    middle and the doubles next to the other side that makes middle; with
    short, the first side about 2^-short of middle instead, short a number or
    a range to draw one from for each pair. Only sides that keep takes are
    taken; None if there are none. Which side comes first is drawn too.
    """
    square = middle * middle
    best = None
    for _ in range(tries):
        if short is None:
            a = rng.randrange(middle // 8, middle * 3 // 4)
        else:
            shift = short if isinstance(short, int) else rng.randrange(short.start, short.stop)
            a = rng.randrange(middle >> (shift + 1), middle >> shift)
        a -= a % spacing(a)
        root = math.isqrt(square - a * a)
        root -= root % spacing(root)
        for b in (root, root + spacing(root)):
            miss = a * a + b * b - square  # the sign of the diagonal's distance from middle
            if a > 0 and miss != 0 and (miss > 0) == above and (best is None or abs(miss) < abs(best[0])) \
                    and keep(a, b):
                best = (miss, a, b)
    if best is None:
        return None
    _, a, b = best
    return (a, b) if rng.random() < 0.5 else (b, a)


def is_prime(n):
    bases = (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37)  # enough below 3 * 10^24
    if n in bases:
        return True
    if n < 2 or any(n % p == 0 for p in bases):
        return False
    odd, twos = n - 1, 0
    while odd % 2 == 0:
        odd, twos = odd // 2, twos + 1
    for base in bases:
        x = pow(base, odd, n)
        for _ in range(twos):
            if x in (1, n - 1):
                break
            x = x * x % n
        else:
            return False
    return True


def prime_factors(n):
    """By Pollard's rho, for the odd numbers of 54 bits that these are."""
    if n == 1:
        return []
    if is_prime(n):
        return [n]
    for c in itertools.count(1):
        x = y = 2
        found = 1
        while found == 1:
            x = (x * x + c) % n
            y = ((y * y + c) ** 2 + c) % n
            found = math.gcd(x - y, n)
        if found != n:
            return prime_factors(found) + prime_factors(n // found)


def two_squares(p):
    """s, t with s^2 + t^2 = p, a prime 1 mod 4 (Hermite and Serret)."""
    non_residue = next(c for c in itertools.count(2) if pow(c, (p - 1) // 2, p) == p - 1)
    r, s = p, pow(non_residue, (p - 1) // 4, p)
    while s * s > p:
        r, s = s, r % s
    t = math.isqrt(p - s * s)
    assert s * s + t * t == p
    return s, t


def legs(m):
    """Whole sides whose exact diagonal is m, or None.

    For m = r * p with p = s^2 + t^2 a prime, the sides are r(s^2 - t^2) and
    2rst; None if m has no prime factor 1 mod 4.
    """
    p = next((p for p in prime_factors(m) if p % 4 == 1), None)
    if p is None:
        return None
    s, t = two_squares(p)
    return m // p * abs(s * s - t * t), m // p * 2 * s * t
