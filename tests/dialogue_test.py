"""The dialogue through pipes: input bytes in, exact output, error and status out."""

import math
import os
import random
import re
import subprocess
import threading
import time
import unittest
from fractions import Fraction

import exact
import harness
from exact import UNIT, nearest, spacing, units
from harness import PROMPT_1, PROMPT_2, report

try:
    import resource
except ImportError:  # Windows
    resource = None

BOTH = PROMPT_1 + PROMPT_2
NOT_A_NUMBER = b"nije broj (za decimale koristite tacku, npr. 3.5).\n"
LONGEST = 65536  # characters in a side at most
MOST_BLANKS = 1048576  # blanks before a side at most, counted from the end of the word before
TOO_LONG = b"je predugacka (najvise 65536 znakova).\n"
NOT_TEXT = b"Greska: ulaz nije tekst (mozda UTF-16 bez oznake).\n"
REPORT_3_4 = BOTH + report(b"3", b"4", b"12", b"14", b"5")

# The version that the build gives the program, as the project states it.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "CMakeLists.txt")) as listing:
    VERSION = re.search(r"project\(\w+\s+VERSION\s+(\S+)", listing.read()).group(1).encode()


def refused(side, why):
    return b"Greska: " + side + b" stranica " + why


# name, standard input (bytes, or a path opened as it), standard output, standard error, exit status
CASES = [
    ("whole numbers", b"3\n4\n", BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("fractions", b"0.5\n1.2\n", BOTH + report(b"0.5", b"1.2", b"0.6", b"3.4", b"1.3"), b"", 0),
    ("zeros, one typed as -0", b"-0 0\n", BOTH + report(b"0", b"0", b"0", b"0", b"0"), b"", 0),
    ("both on one line, no line break at the end", b"3 4",
     BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("blanks, tabs and empty lines first", b" \t\n\n  3\n\n\t 4\n",
     BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("sign, exponent, leading point", b"+2.5e1 .5E-0\n",
     BOTH + report(b"25", b"0.5", b"12.5", b"51", b"25.005"), b"", 0),
    ("more than six significant digits", b"3.14159265 2.71828182\n",
     BOTH + report(b"3.14159", b"2.71828", b"8.53973", b"11.7197", b"4.15435"), b"", 0),
    ("large and small, both notations", b"123456789 0.0001234567\n",
     BOTH + report(b"1.23457e+08", b"0.000123457", b"15241.6", b"2.46914e+08", b"1.23457e+08"), b"", 0),
    ("a square beyond a double", b"1e160 1\n",
     BOTH + report(b"1e+160", b"1", b"1e+160", b"2e+160", b"1e+160"), b"", 0),
    ("a square below the smallest double", b"1e-200 1e-200\n",
     BOTH + report(b"1e-200", b"1e-200", b"0", b"4e-200", b"1.41421e-200"), b"", 0),
    ("area and perimeter beyond a double", b"1e308 1e308\n",
     BOTH + report(b"1e+308", b"1e+308", b"inf", b"inf", b"1.41421e+308"), b"", 0),
    ("the largest double", b"1.7976931348623157e308 0\n",
     BOTH + report(b"1.79769e+308", b"0", b"0", b"inf", b"1.79769e+308"), b"", 0),
    ("below the smallest double: 0 and a subnormal", b"1e-400 5e-324\n",
     BOTH + report(b"0", b"4.94066e-324", b"0", b"9.88131e-324", b"4.94066e-324"), b"", 0),
    ("a third word is left unread", b"3 4 5\n", BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("lines ending in CR LF", b"3\r\n4\r\n", BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("vertical tab and form feed between", b"\v3\f4\v", BOTH + report(b"3", b"4", b"12", b"14", b"5"), b"", 0),
    ("a point with no digit after it", b"3. 3.e1\n", BOTH + report(b"3", b"30", b"90", b"66", b"30.1496"), b"", 0),

    ("no input", b"", PROMPT_1, refused(b"prva", b"nije uneta.\n"), 1),
    ("only blanks and line breaks", b" \n\t\n", PROMPT_1, refused(b"prva", b"nije uneta.\n"), 1),
    ("exponent without digits, input ends", b"1e", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    ("a lone minus, input ends", b"-", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    ("too large", b"1e400 4\n", PROMPT_1, refused(b"prva", b"je prevelika.\n"), 1),
    ("too large, negative", b"-1e400 4\n", PROMPT_1, refused(b"prva", b"je prevelika.\n"), 1),
    ("too large in 401 digits", b"1" + b"0" * 400 + b" 4\n", PROMPT_1,
     refused(b"prva", b"je prevelika.\n"), 1),
    ("negative", b"-3 4\n", PROMPT_1, refused(b"prva", b"ne moze biti negativna.\n"), 1),
    ("negative below the smallest double", b"-1e-320 4\n", PROMPT_1,
     refused(b"prva", b"ne moze biti negativna.\n"), 1),

    ("standard input a directory, which cannot be read", "/", PROMPT_1, b"Greska: ulaz nije procitan.\n", 1),

    ("second missing", b"3\n", BOTH, refused(b"druga", b"nije uneta.\n"), 1),
    ("second too large", b"3 1e400\n", BOTH, refused(b"druga", b"je prevelika.\n"), 1),
    ("second negative", b"3 -4\n", BOTH, refused(b"druga", b"ne moze biti negativna.\n"), 1),

    ("a byte-order mark first, as Notepad saves a file", b"\xef\xbb\xbf3 4\n", REPORT_3_4, b"", 0),
    ("a byte-order mark before the second side", b"3 \xef\xbb\xbf4\n", BOTH, refused(b"druga", NOT_A_NUMBER), 1),
    ("a byte-order mark after blanks", b" \xef\xbb\xbf3 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    ("half a byte-order mark", b"\xef\xbb3 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    # As Windows PowerShell 5.1 saves `echo 3 4 > f`.
    ("UTF-16 with its mark", b"\xff\xfe" + "3\r\n4\r\n".encode("utf-16-le"), REPORT_3_4, b"", 0),
    ("UTF-16, a side refused", b"\xff\xfe" + "3,5 4".encode("utf-16-le"), PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    # U+0634 is the bytes 34 06: its first byte alone would be a 4.
    ("UTF-16, a character beyond ASCII", b"\xff\xfe" + "3 4\u0634".encode("utf-16-le"), BOTH,
     refused(b"druga", NOT_A_NUMBER), 1),
    ("UTF-16, half a character at the end", b"\xff\xfe" + "3 4".encode("utf-16-le") + b"4", BOTH,
     refused(b"druga", NOT_A_NUMBER), 1),
    ("UTF-16 with no side", b"\xff\xfe" + " \r\n".encode("utf-16-le"), PROMPT_1,
     refused(b"prva", b"nije uneta.\n"), 1),
    ("UTF-16 without its mark is not text", "3 4".encode("utf-16-le"), PROMPT_1, NOT_TEXT, 1),
    ("UTF-16 with its mark, a NUL character", b"\xff\xfe" + "3 \x004".encode("utf-16-le"), BOTH, NOT_TEXT, 1),
    # As Notepad's "UTF-16 BE" saves a file.
    ("UTF-16 big-endian with its mark", b"\xfe\xff" + "3\r\n4\r\n".encode("utf-16-be"), REPORT_3_4, b"", 0),
    ("UTF-16 big-endian, a side refused", b"\xfe\xff" + "3,5 4".encode("utf-16-be"), PROMPT_1,
     refused(b"prva", NOT_A_NUMBER), 1),
    # U+3400 is the bytes 34 00: read the other way round, it would be a 4.
    ("UTF-16 big-endian, a character beyond ASCII", b"\xfe\xff" + "3 4\u3400".encode("utf-16-be"), BOTH,
     refused(b"druga", NOT_A_NUMBER), 1),
    ("UTF-16 big-endian, half a character at the end", b"\xfe\xff" + "3 4".encode("utf-16-be") + b"\x00", BOTH,
     refused(b"druga", NOT_A_NUMBER), 1),
    ("UTF-16 big-endian without its mark", "3 4".encode("utf-16-be"), PROMPT_1, NOT_TEXT, 1),
    ("half a UTF-16 big-endian mark", b"\xfe3 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    # A NUL byte is in no text: the input is another kind of file.
    ("a NUL byte in a side", b"3\x005 4\n", PROMPT_1, NOT_TEXT, 1),
    ("a NUL byte in the second side", b"3\n3\x005\n", BOTH, NOT_TEXT, 1),
    ("a NUL byte before the second side", b"3 \x004\n", BOTH, NOT_TEXT, 1),
    ("a NUL byte past the sides, not read", b"3 4 \x00\n", REPORT_3_4, b"", 0),
    # Files and pipes are read as they are, on Windows too: 0x1A, which ends a
    # text file there, is a character, and a lone CR a blank.
    ("byte 0x1A in a side", b"3\x1a 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
    ("byte 0x1A before the second side", b"3\n\x1a4\n", BOTH, refused(b"druga", NOT_A_NUMBER), 1),
    ("byte 0x1A past the sides, not read", b"3 4\n\x1a", REPORT_3_4, b"", 0),
    ("lines ending in a lone CR", b"3\r4\r", REPORT_3_4, b"", 0),
    ("a mark that is not UTF-16's", b"\xff\xfd" + "3 4".encode("utf-16-le"), PROMPT_1,
     refused(b"prva", NOT_A_NUMBER), 1),
    ("a UTF-16 mark before the second side", b"3 \xff\xfe4\n", BOTH, refused(b"druga", NOT_A_NUMBER), 1),

    # As many blanks before a side as are taken, and one more.
    (f"{MOST_BLANKS} blanks before the first side", b" " * MOST_BLANKS + b"3 4\n", REPORT_3_4, b"", 0),
    (f"{MOST_BLANKS + 1} blanks before the first side", b" " * (MOST_BLANKS + 1) + b"3 4\n", PROMPT_1,
     refused(b"prva", b"nije uneta.\n"), 1),
    (f"{MOST_BLANKS} blanks before the second side", b"3" + b"\n" * MOST_BLANKS + b"4\n", REPORT_3_4, b"", 0),
    (f"{MOST_BLANKS + 1} blanks before the second side", b"3" + b"\n" * (MOST_BLANKS + 1) + b"4\n", BOTH,
     refused(b"druga", b"nije uneta.\n"), 1),

    # A side as long as it may be, and one character longer.
    (f"a side of {LONGEST - 1} characters", b"0" * (LONGEST - 2) + b"3 4\n", REPORT_3_4, b"", 0),
    (f"a side of {LONGEST} characters", b"0" * (LONGEST - 1) + b"3 4\n", REPORT_3_4, b"", 0),
    (f"a second side of {LONGEST} characters, input ends", b"3 " + b"0" * (LONGEST - 1) + b"4", REPORT_3_4, b"", 0),
    (f"a side of {LONGEST + 1} characters", b"0" * LONGEST + b"3 4\n", PROMPT_1, refused(b"prva", TOO_LONG), 1),
    (f"a second side of {LONGEST + 1} characters", b"3 " + b"0" * LONGEST + b"4\n", BOTH,
     refused(b"druga", TOO_LONG), 1),
    ("a long word that stops being a number", b"1" * 1000 + b"x 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
]

# Words that begin like a number, or that the C library would take in part or
# whole, are refused whole, for the side they were typed in.
NOT_NUMBERS = [b"abc", b"3,5", b",5", b"3..5", b"12abc", b"0x10", b"inf", b"nan", b"5+3", b"-3x", b"1-2",
               b"1e", b"1e+", b"e5", b".", b"+-1", b"1.5e3.5", b".5.5", b"1.2.3", b".e1"]
for word in NOT_NUMBERS:
    CASES += [
        (f"first side {word!r}", word + b" 4\n", PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1),
        (f"second side {word!r}", b"3\n" + word + b"\n", BOTH, refused(b"druga", NOT_A_NUMBER), 1),
    ]


def unknown(shown):
    return b"Greska: nepoznat argument '" + shown + b"' (pomoc: pravougaonik --help)\n"


def superfluous(shown):
    return b"Greska: suvisan argument '" + shown + b"' (pomoc: pravougaonik --help)\n"


VERSION_TEXT = b"pravougaonik " + VERSION + b"\nCopyright (c) 2026 the pravougaonik authors; licenca MIT\n"

# name, arguments, standard output, standard error, exit status; the input
# holds two sides, which only the dialogue reads.
ARGUMENTS = [
    ("--version", ["--version"], VERSION_TEXT, b"", 0),
    ("an unknown option", ["--side=3"], b"", unknown(b"--side=3"), 2),
    ("the sides as arguments", ["3", "4"], b"", unknown(b"3"), 2),
    ("help, then a stray argument", ["--help", "x"], b"", unknown(b"x"), 2),
    ("help, then the version", ["--help", "--version"], b"", superfluous(b"--version"), 2),
    ("the version, then help", ["--version", "--help"], b"", superfluous(b"--help"), 2),
    ("the version twice", ["--version", "--version"], b"", superfluous(b"--version"), 2),
    ("-- alone: the dialogue", ["--"], REPORT_3_4, b"", 0),
    ("-- then an option, which is no longer one", ["--", "--help"], b"", unknown(b"--help"), 2),
    ("-- twice: the second is an argument", ["--", "--"], b"", unknown(b"--"), 2),
    ("an option, then --", ["--version", "--"], VERSION_TEXT, b"", 0),
    ("an escape that would colour the terminal", ["\x1b[31mred"], b"", unknown(b"\\033[31mred"), 2),
    ("a line break, a tab, a carriage return", ["a\nb\tc\rd"], b"", unknown(b"a\\nb\\tc\\rd"), 2),
    ("the other control characters and DEL", ["\x01\x1f\x7f"], b"", unknown(b"\\001\\037\\177"), 2),
    ("64 characters, shown whole", ["y" * 64], b"", unknown(b"y" * 64), 2),
]


def platform_arguments():
    """The rows that differ by platform: a Windows command line holds at most 32767 characters, of a code page."""
    if harness.WINDOWS:
        return [("30000 characters", ["y" * 30000], b"", unknown(b"y" * 64 + b"..."), 2)]
    return [("100000 characters", ["y" * 100000], b"", unknown(b"y" * 64 + b"..."), 2),
            ("bytes beyond ASCII", [b"\x80\xc3\xa9\xff"], b"", unknown(b"\\x80\\xc3\\xa9\\xff"), 2)]


USAGE = b"Upotreba: pravougaonik [-h | --help | /? | --version] [--]\n"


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
        for name, args, stdout, stderr, status in ARGUMENTS + platform_arguments():
            with self.subTest(name):
                self.assertRun(harness.run_piped(b"3 4\n", args=args), stdout, stderr, status)

    def test_help(self):
        # /? is what a Windows user types, -h a Unix user.
        helped = [harness.run_piped(b"3 4\n", args=[arg]) for arg in ("--help", "/?", "-h")]
        for done in helped:
            self.assertTrue(done.stdout.startswith(USAGE), done.stdout[:80])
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
            ("endless empty lines", endless(b"\n" * 65536), refused(b"prva", b"nije uneta.\n")),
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
                while not harness.text(shown).endswith(prompt):
                    chunk = process.stdout.read(1)
                    if not chunk:
                        break
                    shown += chunk
                self.assertBytes(prompt, harness.text(shown)[-len(prompt):], "before the side is sent")
                process.stdin.write(side)
            process.stdin.close()
            shown += process.stdout.read()
            self.assertBytes(REPORT_3_4, harness.text(shown), "standard output")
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
            self.assertBytes(REPORT_3_4, done.stdout, "standard output")
            self.assertBytes(b"", done.stderr, "standard error")
            self.assertEqual(0, process.returncode)
            self.assertFalse(os.get_blocking(read_end), "the pipe was made blocking")
        finally:
            harness.end_session(process)
            os.close(read_end)

    def test_lines_end_as_the_platform_ends_them(self):
        line_end = b"\r\n" if harness.WINDOWS else b"\n"
        done = harness.run_piped(b"3 4\n")
        self.assertBytes((BOTH + report(b"3", b"4", b"12", b"14", b"5")).replace(b"\n", line_end),
                         done.raw_stdout, "standard output as written")

    @unittest.skipUnless(os.path.exists("/dev/full"), "no device that is always full")
    def test_output_that_cannot_be_written_is_a_failure(self):
        # name, standard input, standard error
        for name, stdin, args, stderr in [
            ("whole report lost", b"3 4\n", [], b"Greska: izvestaj nije ispisan.\n"),
            ("a side refused first", b"abc\n", [], refused(b"prva", NOT_A_NUMBER)),
            ("the help lost", b"", ["--help"], b"Greska: ispis nije uspeo.\n"),
            ("the version lost", b"", ["--version"], b"Greska: ispis nije uspeo.\n"),
        ]:
            with self.subTest(name), open("/dev/full", "wb") as full:
                done = harness.run_piped(stdin, stdout=full, args=args)
                self.assertBytes(stderr, done.stderr, "standard error")
                self.assertEqual(1, done.returncode)

    def test_input_pipe_left_open(self):
        # The numbers come and the pipe stays open. Waiting on it here would
        # hang, under Windows too.
        process = subprocess.Popen(harness.COMMAND, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=harness.ENV)
        try:
            process.stdin.write(b"3 4\n")
            process.stdin.flush()
            try:
                process.wait(timeout=harness.TIMEOUT)
            except subprocess.TimeoutExpired:
                self.fail("still running with the pipe open")
            self.assertBytes(BOTH + report(b"3", b"4", b"12", b"14", b"5"),
                             harness.text(process.stdout.read()), "standard output")
            self.assertEqual(0, process.returncode)
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                stream.close()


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
                self.assertRun(harness.run_piped(a + b" " + b + b"\n"), BOTH + expected, b"", 0)


if __name__ == "__main__":
    harness.main()
