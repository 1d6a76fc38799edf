"""The dialogue through pipes: input bytes in, exact output, error and status out."""

import contextlib
import math
import os
import random
import subprocess
import tempfile
import threading
import time
import unittest
from fractions import Fraction

import exact
import facts
import harness
from exact import UNIT, nearest, spacing, units
from facts import (CASES, DIALOGUE_3_4, MANUAL_PAGE, MANUAL_README, MANUAL_SOURCES, NOT_A_NUMBER, NOT_GIVEN, NOT_TEXT, NOT_WRITTEN,
                   PROMPT_1, PROMPT_2, PROMPTS, REPORT_NOT_WRITTEN, SHARED_FILES, THREE_RECTANGLES, TOO_LONG, USAGE,
                   refused, report)

try:
    import resource
except ImportError:  # Windows
    resource = None


def utf8(arg):
    """Whether an argument is text that node can pass on: a string, or bytes that are UTF-8."""
    if isinstance(arg, str):
        return True
    try:
        arg.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True


def endless(chunk):
    """An input that never ends: the same bytes again and again."""
    while True:
        yield chunk


def zeros():
    """What /dev/zero gives, without end."""
    with open("/dev/zero", "rb") as device:
        while True:
            yield device.read(65536)


MEMORY_LIMIT = 16 * 1024 * 1024


def run_in_little_memory(source):
    """Runs the program on source, bytes or an iterable of them, through a pipe, in 16 MiB of memory.

    The limit is on its data, its heap included: past it, it can allocate no
    more. Returns its exit status and standard error.
    """
    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (MEMORY_LIMIT, MEMORY_LIMIT))

    # Unbuffered, so that closing the pipe has nothing left to write to a
    # program that has gone.
    process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=harness.ENV, start_new_session=True, preexec_fn=limit,
                               bufsize=0)

    def feed():
        try:
            for chunk in [source] if isinstance(source, bytes) else source:
                process.stdin.write(chunk)
            process.stdin.close()
        except (BrokenPipeError, ValueError, OSError):
            pass  # the program has stopped reading

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    timer = threading.Timer(harness.TIMEOUT, process.kill)  # an input that never ends the run
    timer.start()
    try:
        error = process.stderr.read()
        process.wait()
        return process.returncode, harness.text(error)
    finally:
        timer.cancel()
        harness.end_session(process)
        feeder.join(harness.TIMEOUT)
        process.stdin.close()
        process.stderr.close()


class Dialogue(harness.TestCase):
    def test_cases(self):
        for name, stdin, stdout, stderr, status in CASES:
            with self.subTest(name, stdin=stdin[:80]):
                if isinstance(stdin, str) and harness.NATIVE_WINDOWS:
                    self.skipTest("Windows cannot open a directory as a file")
                self.assertRun(harness.run_piped(stdin), stdout, stderr, status)

    def test_arguments(self):
        # Wine reads an argument beyond ASCII from Linux as its UTF-8 only in
        # a UTF-8 locale; in C's it takes each byte's low seven bits.
        env = {"LC_ALL": "C.UTF-8"} if harness.WINDOWS and not harness.NATIVE_WINDOWS else None
        for name, args, stdout, stderr, status in facts.arguments(facts.build(harness.PROGRAM), harness.WINDOWS):
            # In a folder of its own, where no file that a row names can be.
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                if harness.WASM and not all(utf8(arg) for arg in args):
                    self.skipTest("node takes its arguments as text: bytes that are not UTF-8 cannot reach the program")
                self.assertRun(harness.run_piped(b"3 4\n", args=args, cwd=folder, env=env), stdout, stderr, status)

    def test_sides_from_a_file_named(self):
        names = [("a file", ["stranice.txt"], "stranice.txt"),
                 ("a file whose name begins with -, after --", ["--", "-stranice.txt"], "-stranice.txt")]
        # Wine in the tests' C locale cannot take a name beyond ASCII from Linux.
        if not harness.WINDOWS:
            names.append(("a file named in Cyrillic", ["странице.txt"], "странице.txt"))
        for name, args, file in names:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, file), "wb") as sides:
                    sides.write(b"5 6\n")
                # Standard input is not read: its sides would give another report.
                self.assertRun(harness.run_piped(b"3 4\n", args=args, cwd=folder),
                               facts.PROMPTS + facts.report(b"5", b"6", b"30", b"22", b"7.81025"), b"", 0)

    def test_help(self):
        # /? is what a Windows user types, -h a Unix user.
        helped = [harness.run_piped(b"3 4\n", args=[arg]) for arg in ("--help", "/?", "-h")]
        for done in helped:
            self.assertTrue(done.stdout.startswith(USAGE), done.stdout[:80])
            # The manual that the platform has, and no other.
            manual = MANUAL_README if harness.WINDOWS else MANUAL_SOURCES if harness.WASM else MANUAL_PAGE
            self.assertTrue(done.stdout.endswith(manual), done.stdout[-160:])
            for other in {MANUAL_PAGE, MANUAL_README, MANUAL_SOURCES} - {manual}:
                self.assertNotIn(other.splitlines()[0], done.stdout)
            self.assertTrue(done.stdout.endswith(b"\n") and PROMPT_1 not in done.stdout, done.stdout)
            self.assertTrue(done.stdout.isascii())
            self.assertBytes(b"", done.stderr, "standard error")
            self.assertEqual(0, done.returncode)
        for done in helped[1:]:
            self.assertBytes(helped[0].stdout, done.stdout, "the help for /? and -h")

    @unittest.skipIf(resource is None, "no resource limits here")
    def test_any_input_costs_little(self):
        # Endless input, or a word far too long: refused at once, or once the
        # longest side is read, in 16 MiB of memory.
        # A sanitizer's shadow memory, or an emulator's own, is more than that.
        if harness.COMMAND[0] != harness.PROGRAM and os.path.basename(harness.COMMAND[0]) != "setarch":
            self.skipTest("an emulator runs the program")
        with open(harness.PROGRAM, "rb") as program:
            if b"__asan_init" in program.read():
                self.skipTest("built with AddressSanitizer")
        self.assertEqual((0, b""), run_in_little_memory(b"3 4\n"), "two sides in 16 MiB")
        # name, input, standard error
        for name, source, stderr in [
            ("/dev/zero", zeros() if os.path.exists("/dev/zero") else b"\0", NOT_TEXT),
            ("endless digits", endless(b"7" * 65536), refused(b"prva", TOO_LONG)),
            ("endless digits after a point", [b"0."] + [b"0" * 65536] * 1024, refused(b"prva", TOO_LONG)),
            ("a 64 MiB word of letters", [b"x" * 65536] * 1024, refused(b"prva", NOT_A_NUMBER)),
            ("endless empty lines", endless(b"\n" * 65536), refused(b"prva", NOT_GIVEN)),
            ("endless digits for the second side", [b"3 "] + [b"7" * 65536] * 1024, refused(b"druga", TOO_LONG)),
        ]:
            with self.subTest(name):
                self.assertEqual((1, stderr), run_in_little_memory(source))

    def test_each_prompt_comes_before_its_read(self):
        # As `pravougaonik | tee log` shows it: each prompt reaches the pipe
        # before the program waits for its side.
        process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=harness.ENV,
                                   start_new_session=not harness.NATIVE_WINDOWS, bufsize=0)
        timer = threading.Timer(harness.TIMEOUT, process.kill)  # a prompt that never comes
        timer.start()
        try:
            shown = b""
            for prompt, side in [(PROMPT_1, b"3\n"), (PROMPT_2, b"4\n")]:
                shown += harness.read_until(process, process.stdout, prompt, before=shown)
                process.stdin.write(side)
            process.stdin.close()
            shown += process.stdout.read()
            self.assertBytes(DIALOGUE_3_4, harness.text(shown), "standard output")
            self.assertEqual(0, process.wait(timeout=harness.TIMEOUT))
        finally:
            timer.cancel()
            harness.end_session(process)
            process.stdout.close()
            process.stderr.close()

    def test_input_left_non_blocking(self):
        # Whoever made the pipe left it non-blocking: the read waits for the
        # sides all the same, and leaves the pipe as it was.
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        process = subprocess.Popen(harness.COMMAND, stdin=read_end, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=harness.ENV, start_new_session=True)
        try:
            threading.Timer(0.2, lambda: (os.write(write_end, b"3"), time.sleep(0.1), os.write(write_end, b" 4\n"),
                                          os.close(write_end))).start()
            done = harness.Run(subprocess.CompletedProcess(
                process.args, None, *process.communicate(timeout=harness.TIMEOUT)))
            self.assertBytes(DIALOGUE_3_4, done.stdout, "standard output")
            self.assertBytes(b"", done.stderr, "standard error")
            self.assertEqual(0, process.returncode)
            self.assertFalse(os.get_blocking(read_end), "the pipe was made blocking")
        finally:
            harness.end_session(process)
            os.close(read_end)

    def assert_ended_asleep(self, process, used, waited):
        """The program ended well, with nothing on standard error, having slept while it waited: its processor
        time far below the time waited, where a spin would use all of it."""
        self.assertBytes(b"", harness.text(process.stderr.read()), "standard error")
        self.assertEqual(0, process.returncode)
        self.assertLess(used, waited / 4, f"{used:.2f} s of processor time in {waited:.2f} s of waiting")

    @unittest.skipUnless(hasattr(os, "wait4") and os.path.isdir("/proc/self"),
                         "a child's sleep is seen through /proc, its processor time through wait4")
    def test_input_left_non_blocking_is_slept_on(self):
        # The sides come long after the prompt, through a pipe left
        # non-blocking: the program sleeps until they come, rather than spin
        # on the refused reads, and reports as soon as they have come, with
        # the pipe still open.
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        started = time.monotonic()
        process = subprocess.Popen(harness.COMMAND, stdin=read_end, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=harness.ENV, start_new_session=True)
        os.close(read_end)
        timer = threading.Timer(harness.TIMEOUT, process.kill)  # a report that never comes
        timer.start()
        try:
            shown = harness.read_until(process, process.stdout, PROMPT_1)
            harness.hold_until_asleep(process)
            waited = time.monotonic() - started
            os.write(write_end, b"3 4\n")
            shown += harness.read_until(process, process.stdout, DIALOGUE_3_4, before=shown)
            used = harness.processor_time_at_end(process)
            self.assertBytes(DIALOGUE_3_4, harness.text(shown + process.stdout.read()), "standard output")
            self.assert_ended_asleep(process, used, waited)
        finally:
            timer.cancel()
            harness.end_session(process)
            os.close(write_end)
            process.stdout.close()
            process.stderr.close()

    @unittest.skipUnless(hasattr(os, "wait4") and os.path.isdir("/proc/self"),
                         "a child's sleep is seen through /proc, its processor time through wait4")
    def test_output_left_non_blocking_and_full(self):
        # Standard output is a pipe left non-blocking, and full when the
        # program starts: it sleeps until the reader drains the pipe, rather
        # than spin on the refused writes, and then all of its output comes,
        # in order, after what the pipe held.
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        held = b""
        for size in (65536, 4096, 256, 1):  # as full as it can be
            with contextlib.suppress(BlockingIOError):
                while True:
                    held += b"." * os.write(write_end, b"." * size)
        started = time.monotonic()
        process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE, stdout=write_end,
                                   stderr=subprocess.PIPE, env=harness.ENV, start_new_session=True)
        os.close(write_end)
        timer = threading.Timer(harness.TIMEOUT, process.kill)  # output that never comes
        timer.start()
        try:
            process.stdin.write(b"3 4\n")
            process.stdin.close()
            harness.hold_until_asleep(process)
            waited = time.monotonic() - started
            came = b""
            while chunk := os.read(read_end, 65536):
                came += chunk
            used = harness.processor_time_at_end(process)
            self.assertBytes(held + DIALOGUE_3_4, harness.text(came), "what the pipe gave")
            self.assert_ended_asleep(process, used, waited)
        finally:
            timer.cancel()
            harness.end_session(process)
            os.close(read_end)
            process.stderr.close()

    def test_lines_end_as_the_platform_ends_them(self):
        line_end = b"\r\n" if harness.WINDOWS else b"\n"
        done = harness.run_piped(b"3 4\n")
        self.assertBytes(DIALOGUE_3_4.replace(b"\n", line_end),
                         done.raw_stdout, "standard output as written")

    @unittest.skipUnless(os.path.exists("/dev/full"), "no device that is always full")
    def test_output_that_cannot_be_written_is_a_failure(self):
        # name, standard input, arguments, standard error
        for name, stdin, args, stderr in [
            ("whole report lost", b"3 4\n", [], REPORT_NOT_WRITTEN),
            ("a side refused first", b"abc\n", [], refused(b"prva", NOT_A_NUMBER)),
            ("the help lost", b"", ["--help"], NOT_WRITTEN),
            ("the version lost", b"", ["--version"], NOT_WRITTEN),
        ]:
            with self.subTest(name), open("/dev/full", "wb") as full:
                done = harness.run_piped(stdin, stdout=full, args=args)
                self.assertBytes(stderr, done.stderr, "standard error")
                self.assertEqual(1, done.returncode)

    def test_a_shared_file_goes_on_where_each_run_stopped(self):
        for name, contents, runs, left, full in SHARED_FILES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                if full and not os.path.exists("/dev/full"):
                    self.skipTest("no device that is always full")
                if harness.WASM:
                    self.skipTest("node cannot move a shared file's offset back (it has no lseek)")
                path = os.path.join(folder, "stranice.txt")
                with open(path, "wb") as file:
                    file.write(contents)
                shared = os.open(path, os.O_RDONLY)
                try:
                    for stdout, stderr, status in runs:
                        if full:
                            with open("/dev/full", "wb") as output:
                                done = harness.run_piped(shared, stdout=output)
                        else:
                            done = harness.run_piped(shared)
                        self.assertRun(done, stdout, stderr, status)
                    rest = b""
                    while chunk := os.read(shared, 65536):
                        rest += chunk
                    self.assertBytes(left, rest, "what the next reader gets")
                finally:
                    os.close(shared)

    @unittest.skipIf(harness.NATIVE_WINDOWS, "no POSIX shell here")
    def test_the_shell_reads_the_line_after_a_run(self):
        if harness.WASM:
            self.skipTest("node cannot move a shared file's offset back (it has no lseek)")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "pairs.txt")
            with open(path, "wb") as file:
                file.write(THREE_RECTANGLES)
            with open(path, "rb") as pairs:
                done = subprocess.run(["sh", "-c", '"$@" >/dev/null; read -r next; echo "next=[$next]"', "sh",
                                       *harness.COMMAND], stdin=pairs, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, env=harness.ENV, timeout=harness.TIMEOUT)
        self.assertRun(harness.Run(done), b"next=[5 6]\n", b"", 0)

    def test_input_pipe_left_open(self):
        # The numbers come and the pipe stays open. Waiting on it here would
        # hang, under Windows too; so would reading on past the sides to the
        # end of a line that has not come.
        for stdin in (b"3 4\n", b"3 4 5"):
            with self.subTest(stdin=stdin):
                process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=harness.ENV)
                try:
                    process.stdin.write(stdin)
                    process.stdin.flush()
                    try:
                        process.wait(timeout=harness.TIMEOUT)
                    except subprocess.TimeoutExpired:
                        self.fail("still running with the pipe open")
                    self.assertBytes(DIALOGUE_3_4, harness.text(process.stdout.read()), "standard output")
                    self.assertEqual(0, process.returncode)
                finally:
                    if process.poll() is None:
                        process.kill()
                    process.wait()
                    for stream in (process.stdin, process.stdout, process.stderr):
                        stream.close()


def fed_through_a_windows_pipe(stdin, more=0):
    """Runs the program under the tests' pipe feeder, which writes stdin and then more blanks into a Windows pipe
    that is its standard input; returns the run and whether the pipe took all of it ("all taken" or not)."""
    feeder = os.path.join(os.path.dirname(harness.PROGRAM), "pipe_feeder.exe")
    with tempfile.TemporaryDirectory() as scratch:
        result = os.path.join(scratch, "result.txt")
        process = subprocess.Popen(harness.COMMAND[:-1] + [feeder, harness.windows_path(result), str(more),
                                                           harness.windows_path(harness.PROGRAM)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=harness.ENV, start_new_session=not harness.NATIVE_WINDOWS)
        try:
            out, err = process.communicate(stdin, timeout=harness.TIMEOUT)
        finally:
            harness.end_session(process)
        with open(result) as said:
            return harness.Run(subprocess.CompletedProcess(process.args, process.returncode, out, err)), said.read().strip()


class WindowsPipe(harness.TestCase):
    """Input through a Windows pipe, which the suites' own pipes are not under wine."""

    def setUp(self):
        if not harness.WINDOWS:
            self.skipTest("only a Windows program reads a Windows pipe")
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(harness.PROGRAM), "pipe_feeder.exe")),
                        "the build made no pipe feeder")

    def test_cases(self):
        # The pipe's end, once its writer has closed it, is the input's end.
        for name, stdin, stdout, stderr, status in CASES:
            if isinstance(stdin, bytes):
                with self.subTest(name, stdin=stdin[:80]):
                    self.assertRun(fed_through_a_windows_pipe(stdin)[0], stdout, stderr, status)

    def test_input_past_the_sides_is_not_read(self):
        # Far more than a pipe holds and a read takes follows the sides: the
        # program ends with its report while the pipe still has it to give.
        for name, stdin in [("on the sides' line", b"3 4 "), ("on the lines after", b"3 4\n")]:
            with self.subTest(name):
                done, said = fed_through_a_windows_pipe(stdin, more=4 * 1024 * 1024)
                self.assertRun(done, DIALOGUE_3_4, b"", 0)
                self.assertEqual("not all taken", said)


# ---- Near rounding midpoints, against an exact reference ----
#
# A platform's hypot, or x87 arithmetic rounding twice, errs where the exact
# value lies close to the midpoint between two doubles. Each row's report is
# worked out from exact values, by the reference that the diagonal's own suite
# checks against (exact.py): the sides as strtod reads them, then the area,
# perimeter and diagonal, each the double nearest to its exact value (ties to
# even), written by Python's %g, which rounds correctly as C's does.
# Random sides almost never land near a midpoint, so rows are built to: for a
# boundary between two six-digit numbers, the doubles on either side of it
# print differently, and sides are sought whose exact diagonal is closest to
# the midpoint between those doubles, or is that midpoint.

TRIES = 2000  # sides tried for each midpoint


def exact_report(a_text, b_text):
    a, b = (nearest(Fraction(text.decode())) for text in (a_text, b_text))
    exact_a, exact_b = Fraction(a), Fraction(b)
    return report(*(b"%g" % v for v in (
        a, b, nearest(exact_a * exact_b), nearest(2 * (exact_a + exact_b)), exact.diagonal(a, b))))


def typed(n):
    """A whole number of UNIT that is a double, as a user types it."""
    text = repr(float(n * UNIT)).encode()
    assert units(nearest(Fraction(text.decode()))) == n
    return text


def around(boundary):
    """The two doubles on either side of a decimal boundary, in UNIT; they print differently."""
    near = units(nearest(boundary))
    low = near if near * UNIT < boundary else near - spacing(near - 1)
    high = low + spacing(low)
    assert low * UNIT < boundary < high * UNIT
    return low, high


def rounded_root_overflows(a, b):
    """Whether the square root of the rounded sum of squares of a and b (in UNIT) is beyond a double."""
    x, y = (float(n * UNIT) * 2.0 ** -600 for n in (a, b))
    return math.sqrt(x * x + y * y) * 2.0 ** 600 == math.inf


def six_digit_boundary(rng, exponent):
    """The boundary between two numbers of six significant digits, about 10^exponent."""
    return Fraction(10 * rng.randrange(100000, 1000000) + 5, 10 ** 6) * Fraction(10) ** exponent


def closest_sides(middle, seed, above, short=False, keep=lambda a, b: True):
    """Sides whose exact diagonal is closest to, and just above or below, middle (in UNIT).

    One side is shorter than an eighth of the diagonal if short, down to the
    shortest that still moves it by half the spacing of the doubles there.
    Only sides that keep accepts are taken.
    """
    a, b = exact.sides_near(middle, random.Random(seed), above, TRIES, range(3, 27) if short else None, keep)
    miss = a * a + b * b - middle * middle
    # Within 1/256 of the spacing of the doubles there (the diagonal's
    # distance from middle is miss / (diagonal + middle)).
    assert abs(miss) * 256 < 2 * middle * spacing(middle)
    return a, b


def tied_sides(seed, even_above):
    """Sides whose exact diagonal is the midpoint between two doubles that print differently.

    With the midpoint M * 2^j, M odd of 54 bits, the sides are whole sides
    whose diagonal is M, times 2^j; the odd one fits in 53 bits for some M.
    The even one of the two doubles is the nearer below when M is 1 mod 4,
    above when it is 3.
    """
    rng = random.Random(seed)
    while True:
        low, high = around(six_digit_boundary(rng, rng.randrange(-30, 5)))
        half_step = (high - low) // 2
        m = (low + high) // 2 // half_step
        if m % 4 != (3 if even_above else 1):
            continue
        sides = exact.legs(m)
        if sides is not None and sides[0] < 2 ** 53:
            return sides[0] * half_step, sides[1] * half_step


def midpoint_rows():
    rows = [
        ("typed sides that hypot rounds wrongly", b"8195.95", b"28100.40"),
        ("typed sides that hypot rounds wrongly", b"13.63075", b"32.71380"),
        ("typed sides that hypot rounds wrongly", b"261.1425", b"626.7420"),
        ("an area that x87 rounds twice", b"107.79937751067612", b"0.004077607034015266"),
        ("an area below the normal doubles", b"3.054936409021704e-151", b"8.086349103408398e-174"),
        ("an area just within the largest double", b"30868.579817981008", b"5.823698872648349e+303"),
        ("a perimeter that x87 rounds twice", b"4.5546275", b"4.4408836281711536e-16"),
        ("squares just within a double", b"1e154", b"1e154"),
        ("squares beyond a double", b"1e155", b"1e155"),
        ("one square beyond a double", b"1e154", b"1e155"),
        ("squares below the smallest double", b"3e-162", b"3e-162"),
        ("the largest double and 1", b"1.7976931348623157e308", b"1"),
        ("a diagonal beyond the largest double", b"1.7976931348623157e308", b"1.7976931348623157e308"),
        ("the largest subnormal", b"2.225073858507201e-308", b"2.225073858507201e-308"),
        ("subnormals, a subnormal diagonal", b"4e-320", b"3e-320"),
        ("the smallest subnormal twice", b"5e-324", b"5e-324"),
    ]
    rng = random.Random(2026)
    # Where the program scales nothing, where it scales up or down, the
    # subnormals, and the fewest digits of the subnormals.
    for exponent, short in [(1, False), (2, False), (4, False), (150, False), (300, False), (-150, False),
                            (-300, False), (-310, False), (-320, False), (1, True), (300, True), (-300, True),
                            (-312, True)]:
        low, high = around(six_digit_boundary(rng, exponent))
        for above in (False, True):
            a, b = closest_sides((low + high) // 2, rng.random(), above, short)
            rows.append((f"just {'above' if above else 'below'} a midpoint about 1e{exponent}"
                         + (", one side short" if short else ""), typed(a), typed(b)))
    # The largest double, or beyond it. Just below, the power of two above the
    # largest double is as near as the largest double; the square root of the
    # rounded sum of the squares (scaled to fit) can reach it.
    largest = units(1.7976931348623157e308)
    middle = largest + spacing(largest) // 2
    for above, keep, how in [(False, lambda a, b: True, ""), (True, lambda a, b: True, ""),
                             (False, rounded_root_overflows, ", where the rounded squares overflow")]:
        a, b = closest_sides(middle, rng.random(), above, keep=keep)
        rows.append((f"just {'above' if above else 'below'} the midpoint above the largest double{how}",
                     typed(a), typed(b)))
    for even_above in (False, True):
        a, b = tied_sides(rng.random(), even_above)
        rows.append((f"a tie, the even double {'above' if even_above else 'below'}", typed(a), typed(b)))
    return [(name, a, b, exact_report(a, b)) for name, a, b in rows]


class NearMidpoints(harness.TestCase):
    def test_every_number_rounded_once_from_its_exact_value(self):
        for name, a, b, expected in midpoint_rows():
            with self.subTest(name, stdin=a + b" " + b):
                self.assertRun(harness.run_piped(a + b" " + b + b"\n"), PROMPTS + expected, b"", 0)


if __name__ == "__main__":
    harness.main()
