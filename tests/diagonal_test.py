"""The diagonal on its own, bit for bit against its exact value.

Started as `python3 diagonal_test.py [--emulator COMMAND]... DRIVER`, where
DRIVER is diagonal_driver.cpp built with src/diagonal.cpp alone. The driver
runs once, with every case: the hard ones (around powers of two, among the
subnormals, at the overflow edge, exact ties, one side shorter than the other
by each power of two, signs, zeros, infinities and NaN) and seeded random
pairs over the whole range of doubles, each also found from guesses near and
far. Each answer must be the double nearest to the exact diagonal, ties to
even, worked out in integers by exact.py, the reference that the dialogue's
rows are worked out by too.
"""

import itertools
import math
import random
import struct
import subprocess

import exact
import harness
from exact import double, midpoints_around, spacing, units

# A correct run takes a second or two, even under an emulator; a driver that
# has not answered everything by then is in a search that never ends.
HANG = 120
TRIES = 200  # sides tried for each diagonal aimed at
# The driver's rounding modes, by the letter it takes for each.
MODES = {"n": "to nearest", "u": "upward", "d": "downward", "z": "toward zero"}
# The most tries that the search takes from the program's own first guess,
# in each rounding mode, and from any guess at all.
FIRST_GUESS = {"n": 2, "u": 4, "d": 4, "z": 4}
ANY_GUESS = 104
LARGEST = 1.7976931348623157e308


def bits_of(v):
    return struct.unpack("<Q", struct.pack("<d", v))[0]


def from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def shown(bits):
    return f"{bits:016x} ({from_bits(bits):.17g})"


def estimate(a, b):
    """The program's first guess: the square root of the rounded sum of the squares, scaled to fit."""
    longer = max(abs(a), abs(b))
    scale = 2.0 ** -600 if longer > 2.0 ** 500 else 2.0 ** 600 if longer < 2.0 ** -500 else 1.0
    a, b = a * scale, b * scale
    return math.sqrt(a * a + b * b) / scale


def sides_near(middle, rng, above, short=None, keep=lambda a, b: True):
    """Sides whose exact diagonal is the closest found to middle units, just above or below it.

    With short, one side is about 2^-short of the other. Only sides that keep
    takes are taken; None if there are none.
    """
    sides = exact.sides_near(middle, rng, above, TRIES, short, lambda a, b: keep(double(a), double(b)))
    return None if sides is None else (double(sides[0]), double(sides[1]))


def tie(rng):
    """Whole sides whose exact diagonal is odd, of 54 bits: the midpoint between two doubles.

    The sides r(s^2 - t^2) and 2rst make r(s^2 + t^2); with s^2 + t^2 odd (1
    mod 4), the tie goes down to the even double for r = 1 mod 4, up for 3.
    """
    while True:
        r = rng.choice([1, 3, 5, 7, 11])
        s = rng.randrange(math.isqrt(2 ** 53 // r) // 2, math.isqrt(2 ** 54 // r))
        t = rng.randrange(1, s)
        if (s + t) % 2 == 1 and 2 ** 53 <= r * (s * s + t * t) < 2 ** 54:
            legs = (r * (s * s - t * t), 2 * r * s * t)
            if all(leg // (leg & -leg) < 2 ** 53 for leg in legs):
                return legs


def hard_cases():
    rng = random.Random(2026)
    cases = [
        ("3 and 4", 3.0, 4.0),
        ("the diagonal a step up across a power of two from the first guess", 1.9938118691306485e+80, 1.283883356731734e+80),
        ("one side at 2^-21 of the other, at a 64-bit edge of the comparison", 78145749999992864.0,
         33396691330.433144),
        ("the largest double twice", LARGEST, LARGEST),
        ("the largest double and 1", LARGEST, 1.0),
        ("the largest double and the smallest", LARGEST, 5e-324),
        ("the smallest subnormal and the largest double", 5e-324, LARGEST),
        ("the largest subnormal twice", 2.225073858507201e-308, 2.225073858507201e-308),
        ("the smallest normal twice", 2.2250738585072014e-308, 2.2250738585072014e-308),
    ]
    # Signs, zeros, infinities and NaN: a sign changes nothing, an infinite
    # side makes an infinite diagonal even beside a NaN, and a zero side
    # leaves the other.
    specials = [0.0, -0.0, 5e-324, 1.0, 3.0, LARGEST, math.inf, -math.inf, math.nan, -math.nan]
    for a in specials:
        for b in specials:
            cases.append(("signs, zeros, infinities and NaN", a, b))
    cases += [("a sign", -3.0, 4.0), ("a sign", 3.0, -4.0), ("a sign", -3.0, -4.0)]

    # Every pair of the smallest subnormals: the diagonal on their grid.
    for a in range(1, 25):
        for b in range(1, 25):
            cases.append(("small subnormals", math.ldexp(a, -1074), math.ldexp(b, -1074)))

    # Diagonals a hair above and below the midpoints between the doubles
    # nearest to a power of two: where the grid's spacing changes, and
    # where the program scales (2^500 and 2^-500), and the subnormals' top
    # (2^-1022) and the first power of two above them whose spacing changes.
    for power in (-1060, -1022, -1021, -1020, -600, -501, -500, -499, -3, 0, 1, 52, 53, 266, 267, 499, 500, 501,
                  1000, 1023):
        for middle in midpoints_around(units(2.0 ** power), 2):
            for above in (False, True):
                cases.append((f"a diagonal {'above' if above else 'below'} a midpoint around 2^{power}",
                              *sides_near(middle, rng, above)))
        # The program's first guess on one side of the power of two and the
        # diagonal on the other: the search crosses it.
        for above in (False, True):
            crossing = sides_near(midpoints_around(units(2.0 ** power), 1)[0], rng, above,
                                  keep=lambda a, b, edge=2.0 ** power:
                                  (estimate(a, b) < edge) != (exact.diagonal(a, b) < edge))
            if crossing is not None:
                cases.append((f"the first guess and the diagonal on either side of 2^{power}", *crossing))

    # The overflow edge: just below the midpoint above the largest double,
    # the diagonal is the largest double (where the squares rounded and
    # scaled may overflow, too); at it and above, infinity.
    largest = units(LARGEST)
    for middle in midpoints_around(largest, 1)[:1] + [largest + spacing(largest) // 2]:
        for above in (False, True):
            cases.append((f"a diagonal {'above' if above else 'below'} a midpoint at the overflow edge",
                          *sides_near(middle, rng, above)))
    overflowing = sides_near(largest + spacing(largest) // 2, rng, False,
                             keep=lambda a, b: estimate(a, b) == math.inf)
    if overflowing is not None:
        cases.append(("the largest double, where the rounded squares overflow", *overflowing))

    # Exact ties, at many magnitudes. 2^54 - 1 is one, just below a power
    # of two, whose tie goes up to it, and 2^53 + 1 another, just above one,
    # whose tie goes down; at the overflow edge the tie goes to infinity.
    ties = [(6081690782099583, 16956756496728720), (4071351205843455, 8034534073192032)]
    ties += [tie(rng) for _ in range(40)]
    for a, b in ties:
        for scale in (-1074, -1000, -600, -560, -100, -53, 0, 300, 900, 969, 970):
            if max(a, b) * 2.0 ** scale <= LARGEST:
                cases.append(("an exact tie", math.ldexp(a, scale), math.ldexp(b, scale)))

    # One side shorter than the other by each power of two that the
    # comparison takes its own way (the short side's square shifted up or
    # down, through one 64-bit word or two, or too small to count): the
    # long one a power of two, just below or above one, or any.
    for k in list(range(0, 64)) + [100, 500, 1000, 1050, 1070]:
        for long_side in (2.0 ** 60, math.nextafter(2.0 ** 60, 0), math.nextafter(2.0 ** 60, math.inf),
                          math.ldexp(rng.uniform(1, 2), rng.randrange(-20, 20))):
            for _ in range(2):
                short_side = math.ldexp(rng.uniform(1, 2), math.frexp(long_side)[1] - 1 - k)
                cases.append((f"one side at 2^-{k} of the other", long_side, short_side))
    # And aimed at a midpoint, where a wrong comparison shows.
    for k in range(1, 27):
        for above in (False, True):
            middle = midpoints_around(units(math.ldexp(rng.uniform(1, 2), rng.randrange(-900, 900))), 1)[0]
            cases.append((f"one side at 2^-{k} of the other, near a midpoint", *sides_near(middle, rng, above, k)))
    # Aimed at midpoints at random magnitudes, the subnormals among them.
    for _ in range(100):
        middle = midpoints_around(units(math.ldexp(rng.uniform(1, 2), rng.randrange(-1074, 1023))), 1)[0]
        if middle > 64:
            cases.append(("a diagonal near a midpoint", *sides_near(middle, rng, rng.random() < 0.5)))
    return cases


def random_cases():
    rng = random.Random(1879)
    cases = []
    for _ in range(3000):
        # Any finite double, its exponent as likely as any other, and half
        # the time a second one not far from it.
        a = from_bits(rng.randrange(0x7ff0000000000000))
        if rng.random() < 0.5:
            b = from_bits(rng.randrange(0x7ff0000000000000))
        else:
            b = math.ldexp(rng.uniform(0.5, 1), max(math.frexp(a)[1] - rng.randrange(60), -1074))
        cases.append(("random", rng.choice((-1, 1)) * a, rng.choice((-1, 1)) * b))
    return cases


def guessed_cases(cases, rng):
    """Each case again from guesses (their bits): the doubles next to the result, the
    ends of the search (x and 2x) and past them, and guesses as bad as they come."""
    guessed = []
    for name, a, b in cases:
        x = max(abs(a), abs(b))
        result = bits_of(exact.diagonal(a, b))
        if not 0 < x < math.inf or math.isnan(a) or math.isnan(b):
            guesses = [("any", rng.randrange(2 ** 64))]
        else:
            guesses = [(f"{step:+d} from the result", result + step) for step in (-3, -2, -1, 1, 2, 3)]
            guesses += [("the longer side", bits_of(x)), ("below the longer side", bits_of(x) - 1),
                        ("twice the longer side", bits_of(x) + 2 ** 52),
                        ("above twice the longer side", bits_of(x) + 2 ** 52 + 1)]
            guesses += [(name, bits_of(v)) for name, v in (("0", 0.0), ("-0", -0.0), ("infinity", math.inf),
                                                           ("NaN", math.nan), ("the largest double", LARGEST))]
            guesses += [("the result's negative", result | 2 ** 63), ("any", rng.randrange(2 ** 64))]
            # Further off, each by as many doubles as the search steps over
            # before it turns, and one more.
            guesses += [(f"{sign * step:+d} from the result", result + sign * step)
                        for n in (4, 12, 30, 50) for step in (2 ** n - 1, 2 ** n) for sign in (-1, 1)]
        guessed += [(f"{name}, from the guess {what}", a, b, guess % 2 ** 64) for what, guess in guesses]
    return guessed


def described(case):
    name, a, b, *guess = case
    return f"{name}: {shown(bits_of(a))} and {shown(bits_of(b))}" + (f", guess {shown(guess[0])}" if guess else "")


def run(parts):
    """The driver's answers, its result's bits and its tries, to each part's cases in its rounding mode, in
    order, and why any are missing."""
    lines = [(mode, case) for mode, cases in parts for case in cases]
    stdin = b"".join(b"%s %016x %016x" % (mode.encode(), bits_of(a), bits_of(b))
                     + (b" %016x\n" % guess[0] if guess else b"\n") for mode, (_, a, b, *guess) in lines)
    process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=harness.ENV, start_new_session=not harness.NATIVE_WINDOWS)
    try:
        try:
            out, err = process.communicate(stdin, timeout=HANG)
            hung = False
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
            hung = True
    finally:
        harness.end_session(process)
        for stream in (process.stdin, process.stdout, process.stderr):
            stream.close()
    answers = [(int(bits, 16), int(tries)) for bits, tries in (line.split() for line in harness.text(out).splitlines())]
    err = harness.text(err)
    why = None
    if len(answers) < len(lines):
        mode, case = lines[len(answers)]
        why = (f"no answer in {HANG} s, a search that never ends" if hung else
               f"the driver ended with {process.returncode}") + f", at {described(case)}, rounding {MODES[mode]}" \
            + (f", saying\n{err.decode(errors='replace')}" if err else "")
    return answers, why, process.returncode, err


def target(a, b):
    """The bits of the candidate that the search ends on: the diagonal's, or where it is beyond the largest
    double, the nearest on the grid of the doubles carried on past it."""
    result = exact.diagonal(a, b)
    if result != math.inf or math.isinf(a) or math.isinf(b):
        return bits_of(result)
    return bits_of(exact.diagonal(a * 2.0 ** -64, b * 2.0 ** -64)) + (64 << 52)


def most_tries(a, b, guess):
    """The tries that the search may take from a guess (its bits): 1 at the result, 2 * ceil(log2(d + 1)) d
    doubles from it, a guess outside [x, 2x] counted from the nearer end; 104 from any."""
    x = max(abs(a), abs(b))
    if not 0 < x < math.inf or math.isnan(a) or math.isnan(b):
        return 0
    low = bits_of(x)
    d = abs(min(max(guess, low), low + 2 ** 52) - target(a, b))
    return min(2 * d.bit_length() if d else 1, ANY_GUESS)  # ceil(log2(d + 1)) is d's length in bits


class Diagonal(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        rng = random.Random(1815)
        hard, pairs = hard_cases(), random_cases()
        guessed = guessed_cases(hard, rng) + guessed_cases(rng.sample(pairs, 300), rng)
        cls.parts = {("hard", "n"): hard, ("random", "n"): pairs, ("guessed", "n"): guessed}
        for mode in "" if harness.WASM else "udz":
            cls.parts.update({("hard", mode): hard, ("random", mode): pairs})
        answers, cls.why, cls.returncode, cls.stderr = run([(mode, cases) for (_, mode), cases in cls.parts.items()])
        cls.answers = {}
        for part, cases in cls.parts.items():
            cls.answers[part], answers = answers[:len(cases)], answers[len(cases):]
        cls.expected = {}

    def check(self, part, mode):
        """Each answer the exact diagonal, found in no more tries than promised."""
        wrong = []
        slow = []
        cases = self.parts[part, mode]
        for case, answer in itertools.zip_longest(cases, self.answers[part, mode]):
            if answer is None:
                wrong.append(f"no answer from here on: {self.why}")
                break
            _, a, b, *guess = case
            actual, tries = answer
            if (a, b) not in self.expected:
                self.expected[a, b] = bits_of(exact.diagonal(a, b))
            expected = self.expected[a, b]
            if actual != expected and not (math.isnan(from_bits(expected)) and math.isnan(from_bits(actual))):
                wrong.append(f"{described(case)}:\n    expected {shown(expected)}\n    actual   {shown(actual)}")
            most = most_tries(a, b, guess[0]) if guess else FIRST_GUESS[mode]
            if tries > most:
                slow.append(f"{described(case)}: {tries} tries, at most {most}")
        name = f"{len(cases)} {part} cases, rounding {MODES[mode]},"
        if wrong:
            self.fail(f"{len(wrong)} of {name} wrong:\n" + "\n".join(wrong[:40]) + ("\n..." if len(wrong) > 40 else ""))
        if slow:
            self.fail(f"{len(slow)} of {name} past their tries:\n" + "\n".join(slow[:40])
                      + ("\n..." if len(slow) > 40 else ""))
        self.assertBytes(b"", self.stderr, "standard error")
        self.assertEqual(0, self.returncode)

    def test_hard_cases(self):
        self.check("hard", "n")

    def test_random_pairs(self):
        self.check("random", "n")

    def test_any_guess(self):
        self.check("guessed", "n")

    def test_other_rounding_modes(self):
        if harness.WASM:
            self.skipTest("WebAssembly rounds to nearest alone: fesetround changes nothing there")
        for mode in "udz":
            for part in ("hard", "random"):
                with self.subTest(part, rounding=MODES[mode]):
                    self.check(part, mode)


if __name__ == "__main__":
    harness.main()
