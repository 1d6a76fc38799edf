"""What the suites share: the facts that the build wrote, the texts that the program prints, and the tables of
inputs that more than one suite runs.

The facts (version, copyright, authors, maintainer, summary, description,
SOURCE_DATE_EPOCH) are read from the file that configuring wrote, never typed
here: ctest names it in PRAVOUGAONIK_FACTS, and a suite run by hand finds it
in the build tree of the program it is given.
"""

import json
import os
from typing import NamedTuple, Union

FACTS_VARIABLE = "PRAVOUGAONIK_FACTS"
FACTS_FILE = os.path.join("tests", "facts.json")  # under the build tree


class Build(NamedTuple):
    name: str
    version: str
    copyright_year: str
    copyright: str  # the line, as LICENSE has it
    authors: str
    maintainer: str  # "name <address>"
    summary: str  # one line, in English
    description: str  # a few lines, in English
    source_date_epoch: int


_built = {}


def build(near=None):
    """The build's facts: from PRAVOUGAONIK_FACTS, or else from the build tree that holds near (a program, or a
    build tree itself)."""
    path = os.environ.get(FACTS_VARIABLE)
    if not path:
        if near is None:
            raise RuntimeError(f"{FACTS_VARIABLE} is not set, and no program or build tree was given")
        folder = os.path.abspath(near)
        while not os.path.exists(os.path.join(folder, FACTS_FILE)):
            parent = os.path.dirname(folder)
            if parent == folder:
                raise RuntimeError(f"no {FACTS_FILE} in a build tree that holds {near}: configure it with "
                                   f"BUILD_TESTING on, or set {FACTS_VARIABLE}")
            folder = parent
        path = os.path.join(folder, FACTS_FILE)
    if path not in _built:
        with open(path, encoding="utf-8") as file:
            read = json.load(file)
        read["source_date_epoch"] = int(read["source_date_epoch"])
        _built[path] = Build(**read)
    return _built[path]


def sentence_case(summary):
    """The summary as Debian and a manual page's NAME give it: its first letter small."""
    return summary[:1].lower() + summary[1:]


# ---- The program's texts ----

PROMPT_1 = b"Unesite prvu stranicu pravougaonika->"
PROMPT_2 = b"Unesite drugu stranicu pravougaonika->"
PROMPTS = PROMPT_1 + PROMPT_2
PAUSE_PROMPT = b"Pritisnite bilo koji taster za nastavak . . . "
CREDIT = b"Program napravio: Brenvolt\n"


def report(a, b, area, perimeter, diagonal):
    """The report for the given numbers as written, with its credit line."""
    return (
        b"Stranice pravougaonika su: \n"
        b"a =%s\nb =%s\nPovrsina =%s\nObim =%s\nDijagonala =%s\n" % (a, b, area, perimeter, diagonal)
        + CREDIT
    )


# The report of the sides 3 and 4, and the whole dialogue that a pipe gets for them.
REPORT_3_4 = report(b"3", b"4", b"12", b"14", b"5")
DIALOGUE_3_4 = PROMPTS + REPORT_3_4

NOT_GIVEN = b"nije uneta.\n"
NOT_A_NUMBER = b"nije broj (za decimale koristite tacku, npr. 3.5).\n"
TOO_LONG = b"je predugacka (najvise 65536 znakova).\n"
TOO_LARGE = b"je prevelika.\n"
NEGATIVE = b"ne moze biti negativna.\n"
NOT_TEXT = b"Greska: ulaz nije tekst (mozda UTF-16 bez oznake).\n"
NOT_READ = b"Greska: ulaz nije procitan.\n"
REPORT_NOT_WRITTEN = b"Greska: izvestaj nije ispisan.\n"
NOT_WRITTEN = b"Greska: ispis nije uspeo.\n"
WAIT_REFUSED = b"Greska: terminal nije podesen za cekanje na taster.\n"
USAGE = (b"Upotreba: pravougaonik [--] [DATOTEKA]\n"
         b"          pravougaonik -h | --help | /? | --version\n")
# The help's last lines: where its manual is on the program's platform, the
# manual page, README.txt on Windows, which has no man, or README.md in a
# page or under node.
MANUAL_PAGE = (b"Uputstvo: man pravougaonik; pre instalacije, u fascikli gde je program\n"
               b"napravljen: man -l pravougaonik.1\n")
MANUAL_README = b"Uputstvo: README.txt, u fascikli gde je pravougaonik.exe\n"
MANUAL_SOURCES = b"Uputstvo: README.md, u izvornom kodu programa\n"

LONGEST = 65536  # characters in a side at most
MOST_BLANKS = 1048576  # blanks before a side at most, counted from the end of the word before


def refused(side, why):
    return b"Greska: " + side + b" stranica " + why


def unknown(shown):
    return b"Greska: nepoznat argument '" + shown + b"' (pomoc: pravougaonik --help)\n"


def superfluous(shown):
    return b"Greska: suvisan argument '" + shown + b"' (pomoc: pravougaonik --help)\n"


def not_opened(shown):
    return b"Greska: datoteka '" + shown + b"' nije otvorena.\n"


def escaped(beyond_ascii):
    """Bytes beyond ASCII as a refused argument shows them, each as \\xNN."""
    return b"".join(b"\\x%02x" % byte for byte in beyond_ascii)


def version_text(built):
    return b"%s %s\n%s; licenca MIT\n" % (built.name.encode(), built.version.encode(), built.copyright.encode())


# ---- The dialogue's inputs ----

class Case(NamedTuple):
    """A run of the dialogue through pipes."""
    name: str
    stdin: Union[bytes, str]  # bytes, or a path opened as standard input
    stdout: bytes
    stderr: bytes
    status: int


def reported(name, stdin, report_=REPORT_3_4):
    return Case(name, stdin, PROMPTS + report_, b"", 0)


def first_refused(name, stdin, stderr):
    return Case(name, stdin, PROMPT_1, stderr, 1)


def second_refused(name, stdin, stderr):
    return Case(name, stdin, PROMPTS, stderr, 1)


CASES = [
    reported("whole numbers", b"3\n4\n"),
    reported("fractions", b"0.5\n1.2\n", report(b"0.5", b"1.2", b"0.6", b"3.4", b"1.3")),
    reported("zeros, one typed as -0", b"-0 0\n", report(b"0", b"0", b"0", b"0", b"0")),
    reported("both on one line, no line break at the end", b"3 4"),
    reported("blanks, tabs and empty lines first", b" \t\n\n  3\n\n\t 4\n"),
    reported("sign, exponent, leading point", b"+2.5e1 .5E-0\n", report(b"25", b"0.5", b"12.5", b"51", b"25.005")),
    reported("more than six significant digits", b"3.14159265 2.71828182\n",
             report(b"3.14159", b"2.71828", b"8.53973", b"11.7197", b"4.15435")),
    reported("large and small, both notations", b"123456789 0.0001234567\n",
             report(b"1.23457e+08", b"0.000123457", b"15241.6", b"2.46914e+08", b"1.23457e+08")),
    reported("a square beyond a double", b"1e160 1\n", report(b"1e+160", b"1", b"1e+160", b"2e+160", b"1e+160")),
    reported("a square below the smallest double", b"1e-200 1e-200\n",
             report(b"1e-200", b"1e-200", b"0", b"4e-200", b"1.41421e-200")),
    reported("area and perimeter beyond a double", b"1e308 1e308\n",
             report(b"1e+308", b"1e+308", b"inf", b"inf", b"1.41421e+308")),
    reported("the largest double", b"1.7976931348623157e308 0\n",
             report(b"1.79769e+308", b"0", b"0", b"inf", b"1.79769e+308")),
    reported("below the smallest double: 0 and a subnormal", b"1e-400 5e-324\n",
             report(b"0", b"4.94066e-324", b"0", b"9.88131e-324", b"4.94066e-324")),
    reported("a third word is left unread", b"3 4 5\n"),
    reported("lines ending in CR LF", b"3\r\n4\r\n"),
    reported("vertical tab and form feed between", b"\v3\f4\v"),
    reported("a point with no digit after it", b"3. 3.e1\n", report(b"3", b"30", b"90", b"66", b"30.1496")),

    first_refused("no input", b"", refused(b"prva", NOT_GIVEN)),
    first_refused("only blanks and line breaks", b" \n\t\n", refused(b"prva", NOT_GIVEN)),
    first_refused("exponent without digits, input ends", b"1e", refused(b"prva", NOT_A_NUMBER)),
    first_refused("a lone minus, input ends", b"-", refused(b"prva", NOT_A_NUMBER)),
    first_refused("too large", b"1e400 4\n", refused(b"prva", TOO_LARGE)),
    first_refused("too large, negative", b"-1e400 4\n", refused(b"prva", TOO_LARGE)),
    first_refused("too large in 401 digits", b"1" + b"0" * 400 + b" 4\n", refused(b"prva", TOO_LARGE)),
    first_refused("negative", b"-3 4\n", refused(b"prva", NEGATIVE)),
    first_refused("negative below the smallest double", b"-1e-320 4\n", refused(b"prva", NEGATIVE)),

    first_refused("standard input a directory, which cannot be read", "/", NOT_READ),

    second_refused("second missing", b"3\n", refused(b"druga", NOT_GIVEN)),
    second_refused("second too large", b"3 1e400\n", refused(b"druga", TOO_LARGE)),
    second_refused("second negative", b"3 -4\n", refused(b"druga", NEGATIVE)),

    reported("a byte-order mark first, as Notepad saves a file", b"\xef\xbb\xbf3 4\n"),
    second_refused("a byte-order mark before the second side", b"3 \xef\xbb\xbf4\n", refused(b"druga", NOT_A_NUMBER)),
    first_refused("a byte-order mark after blanks", b" \xef\xbb\xbf3 4\n", refused(b"prva", NOT_A_NUMBER)),
    first_refused("half a byte-order mark", b"\xef\xbb3 4\n", refused(b"prva", NOT_A_NUMBER)),
    # As Windows PowerShell 5.1 saves `echo 3 4 > f`.
    reported("UTF-16 with its mark", b"\xff\xfe" + "3\r\n4\r\n".encode("utf-16-le")),
    first_refused("UTF-16, a side refused", b"\xff\xfe" + "3,5 4".encode("utf-16-le"), refused(b"prva", NOT_A_NUMBER)),
    # U+0634 is the bytes 34 06: its first byte alone would be a 4.
    second_refused("UTF-16, a character beyond ASCII", b"\xff\xfe" + "3 4\u0634".encode("utf-16-le"),
                   refused(b"druga", NOT_A_NUMBER)),
    second_refused("UTF-16, half a character at the end", b"\xff\xfe" + "3 4".encode("utf-16-le") + b"4",
                   refused(b"druga", NOT_A_NUMBER)),
    first_refused("UTF-16 with no side", b"\xff\xfe" + " \r\n".encode("utf-16-le"), refused(b"prva", NOT_GIVEN)),
    first_refused("UTF-16 without its mark is not text", "3 4".encode("utf-16-le"), NOT_TEXT),
    second_refused("UTF-16 with its mark, a NUL character", b"\xff\xfe" + "3 \x004".encode("utf-16-le"), NOT_TEXT),
    # As Notepad's "UTF-16 BE" saves a file.
    reported("UTF-16 big-endian with its mark", b"\xfe\xff" + "3\r\n4\r\n".encode("utf-16-be")),
    first_refused("UTF-16 big-endian, a side refused", b"\xfe\xff" + "3,5 4".encode("utf-16-be"),
                  refused(b"prva", NOT_A_NUMBER)),
    # U+3400 is the bytes 34 00: read the other way round, it would be a 4.
    second_refused("UTF-16 big-endian, a character beyond ASCII", b"\xfe\xff" + "3 4\u3400".encode("utf-16-be"),
                   refused(b"druga", NOT_A_NUMBER)),
    second_refused("UTF-16 big-endian, half a character at the end",
                   b"\xfe\xff" + "3 4".encode("utf-16-be") + b"\x00", refused(b"druga", NOT_A_NUMBER)),
    first_refused("UTF-16 big-endian without its mark", "3 4".encode("utf-16-be"), NOT_TEXT),
    first_refused("half a UTF-16 big-endian mark", b"\xfe3 4\n", refused(b"prva", NOT_A_NUMBER)),
    # A NUL byte is in no text: the input is another kind of file.
    first_refused("a NUL byte in a side", b"3\x005 4\n", NOT_TEXT),
    second_refused("a NUL byte in the second side", b"3\n3\x005\n", NOT_TEXT),
    second_refused("a NUL byte before the second side", b"3 \x004\n", NOT_TEXT),
    reported("a NUL byte past the sides, not read", b"3 4 \x00\n"),
    # Files and pipes are read as they are, on Windows too: 0x1A, which ends a
    # text file there, is a character, and a lone CR a blank.
    first_refused("byte 0x1A in a side", b"3\x1a 4\n", refused(b"prva", NOT_A_NUMBER)),
    second_refused("byte 0x1A before the second side", b"3\n\x1a4\n", refused(b"druga", NOT_A_NUMBER)),
    reported("byte 0x1A past the sides, not read", b"3 4\n\x1a"),
    reported("lines ending in a lone CR", b"3\r4\r"),
    first_refused("a mark that is not UTF-16's", b"\xff\xfd" + "3 4".encode("utf-16-le"),
                  refused(b"prva", NOT_A_NUMBER)),
    second_refused("a UTF-16 mark before the second side", b"3 \xff\xfe4\n", refused(b"druga", NOT_A_NUMBER)),

    # As many blanks before a side as are taken, and one more.
    reported(f"{MOST_BLANKS} blanks before the first side", b" " * MOST_BLANKS + b"3 4\n"),
    first_refused(f"{MOST_BLANKS + 1} blanks before the first side", b" " * (MOST_BLANKS + 1) + b"3 4\n",
                  refused(b"prva", NOT_GIVEN)),
    reported(f"{MOST_BLANKS} blanks before the second side", b"3" + b"\n" * MOST_BLANKS + b"4\n"),
    second_refused(f"{MOST_BLANKS + 1} blanks before the second side", b"3" + b"\n" * (MOST_BLANKS + 1) + b"4\n",
                   refused(b"druga", NOT_GIVEN)),

    # A side as long as it may be, and one character longer.
    reported(f"a side of {LONGEST - 1} characters", b"0" * (LONGEST - 2) + b"3 4\n"),
    reported(f"a side of {LONGEST} characters", b"0" * (LONGEST - 1) + b"3 4\n"),
    reported(f"a second side of {LONGEST} characters, input ends", b"3 " + b"0" * (LONGEST - 1) + b"4"),
    first_refused(f"a side of {LONGEST + 1} characters", b"0" * LONGEST + b"3 4\n", refused(b"prva", TOO_LONG)),
    second_refused(f"a second side of {LONGEST + 1} characters", b"3 " + b"0" * LONGEST + b"4\n",
                   refused(b"druga", TOO_LONG)),
    first_refused("a long word that stops being a number", b"1" * 1000 + b"x 4\n", refused(b"prva", NOT_A_NUMBER)),
]

# Words that begin like a number, or that the C library would take in part or
# whole, are refused whole, for the side they were typed in.
NOT_NUMBERS = [b"abc", b"3,5", b",5", b"3..5", b"12abc", b"0x10", b"inf", b"nan", b"5+3", b"-3x", b"1-2",
               b"1e", b"1e+", b"e5", b".", b"+-1", b"1.5e3.5", b".5.5", b"1.2.3", b".e1"]
for word in NOT_NUMBERS:
    CASES += [
        first_refused(f"first side {word!r}", word + b" 4\n", refused(b"prva", NOT_A_NUMBER)),
        second_refused(f"second side {word!r}", b"3\n" + word + b"\n", refused(b"druga", NOT_A_NUMBER)),
    ]


# ---- A file read by one run after another ----

class SharedFile(NamedTuple):
    """Runs one after another on one open file, then what whoever reads it next gets of it.

    Each run leaves the file's offset just after the line that held the last
    word it read, the rest of which it drops, as it drops a typed line's.
    """
    name: str
    contents: bytes
    runs: list  # (standard output, standard error, status) of each run
    left: bytes  # what is read from the file after the runs
    full: bool = False  # the runs write to a device that is always full


RUN_3_4 = (DIALOGUE_3_4, b"", 0)
THREE_RECTANGLES = b"3 4\n5 6\n7 8\n"

SHARED_FILES = [
    SharedFile("three rectangles, one a line", THREE_RECTANGLES, [
        RUN_3_4,
        (PROMPTS + report(b"5", b"6", b"30", b"22", b"7.81025"), b"", 0),
        (PROMPTS + report(b"7", b"8", b"56", b"30", b"10.6301"), b"", 0),
        (PROMPT_1, refused(b"prva", NOT_GIVEN), 1),
    ], b""),
    SharedFile("a third word, dropped with its line", b"3 4 5\n6 7\n", [RUN_3_4], b"6 7\n"),
    SharedFile("the sides on lines of their own", b"3\n4\n5\n", [RUN_3_4], b"5\n"),
    SharedFile("lines ending in CR LF", b"3 4\r\n5 6\r\n", [RUN_3_4], b"5 6\r\n"),
    SharedFile("the last line without its line end", b"3 4 5", [RUN_3_4], b""),
    SharedFile("the sides past the first block read", b" " * 5000 + b"3 4\n5 6\n", [RUN_3_4], b"5 6\n"),
    SharedFile("a line's rest longer than a block", b"3 4 " + b"x" * 10000 + b"\n5 6\n", [RUN_3_4], b"5 6\n"),
    SharedFile("a refused side, dropped with its line", b"3,5 4\n5 6\n",
               [(PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1)], b"5 6\n"),
    SharedFile("a refused second side", b"3\n4x 9\n5 6\n", [(PROMPTS, refused(b"druga", NOT_A_NUMBER), 1)],
               b"5 6\n"),
    SharedFile("the report not written", b"3 4\n5 6\n", [(b"", REPORT_NOT_WRITTEN, 1)], b"5 6\n", full=True),
    SharedFile("a byte-order mark first", b"\xef\xbb\xbf3 4\n5 6\n", [RUN_3_4], b"5 6\n"),
    # Two bytes a character: what is left starts on a whole one, without a mark.
    SharedFile("UTF-16 with its mark", b"\xff\xfe" + "3 4\r\n5 6\r\n".encode("utf-16-le"), [RUN_3_4],
               "5 6\r\n".encode("utf-16-le")),
    SharedFile("UTF-16, a line's rest longer than a block",
               b"\xff\xfe" + ("3 4 " + "x" * 3000 + "\r\n5 6\r\n").encode("utf-16-le"), [RUN_3_4],
               "5 6\r\n".encode("utf-16-le")),
    SharedFile("UTF-16 big-endian, a refused side", b"\xfe\xff" + "3,5 4\r\n5 6\r\n".encode("utf-16-be"),
               [(PROMPT_1, refused(b"prva", NOT_A_NUMBER), 1)], "5 6\r\n".encode("utf-16-be")),
]


class Arguments(NamedTuple):
    """A run with arguments; its input holds two sides, which only the dialogue reads."""
    name: str
    args: list
    stdout: bytes
    stderr: bytes
    status: int


def arguments(built, windows):
    """Every run with arguments, for the build's facts and the platform: a Windows command line holds at most
    32767 characters, of a code page."""
    version = version_text(built)
    rows = [
        Arguments("--version", ["--version"], version, b"", 0),
        Arguments("an unknown option", ["--side=3"], b"", unknown(b"--side=3"), 2),
        Arguments("the sides as arguments: the first names a file, the second is one too many", ["3", "4"], b"",
                  superfluous(b"4"), 2),
        Arguments("help, then a file", ["--help", "x"], b"", superfluous(b"x"), 2),
        Arguments("a file, then help", ["x", "--help"], b"", superfluous(b"--help"), 2),
        Arguments("two files", ["x", "y"], b"", superfluous(b"y"), 2),
        Arguments("help, then the version", ["--help", "--version"], b"", superfluous(b"--version"), 2),
        Arguments("the version, then help", ["--version", "--help"], b"", superfluous(b"--help"), 2),
        Arguments("the version twice", ["--version", "--version"], b"", superfluous(b"--version"), 2),
        Arguments("-- alone: the dialogue", ["--"], DIALOGUE_3_4, b"", 0),
        Arguments("- : standard input", ["-"], DIALOGUE_3_4, b"", 0),
        Arguments("-- then -: standard input", ["--", "-"], DIALOGUE_3_4, b"", 0),
        Arguments("a missing file", ["nema.txt"], b"", not_opened(b"nema.txt"), 1),
        Arguments("a folder", ["."], b"", not_opened(b"."), 1),
        Arguments("-- then a missing file whose name begins with -", ["--", "-nema.txt"], b"",
                  not_opened(b"-nema.txt"), 1),
        Arguments("a name beginning with - without --: an unknown option", ["-nema.txt"], b"",
                  unknown(b"-nema.txt"), 2),
        Arguments("-- then an option, which is no longer one", ["--", "--help"], b"", not_opened(b"--help"), 1),
        Arguments("-- twice: the second is a file", ["--", "--"], b"", not_opened(b"--"), 1),
        Arguments("an option, then --", ["--version", "--"], version, b"", 0),
        Arguments("an escape that would colour the terminal", ["-\x1b[31mred"], b"", unknown(b"-\\033[31mred"), 2),
        Arguments("a line break, a tab, a carriage return", ["-a\nb\tc\rd"], b"", unknown(b"-a\\nb\\tc\\rd"), 2),
        Arguments("the other control characters and DEL", ["-\x01\x1f\x7f"], b"", unknown(b"-\\001\\037\\177"), 2),
        Arguments("64 characters, shown whole", ["-" + "y" * 63], b"", unknown(b"-" + b"y" * 63), 2),
        Arguments("a file named with an escape", ["\x1b[31mred"], b"", not_opened(b"\\033[31mred"), 1),
        Arguments("a file named with a line break, a tab, a carriage return", ["a\nb\tc\rd"], b"",
                  not_opened(b"a\\nb\\tc\\rd"), 1),
        Arguments("a file named with the other control characters and DEL", ["\x01\x1f\x7f"], b"",
                  not_opened(b"\\001\\037\\177"), 1),
        Arguments("a file named in 64 characters, shown whole", ["y" * 64], b"", not_opened(b"y" * 64), 1),
        # `pravougaonik "3 4"`: the sides typed as one argument, which names a file.
        Arguments("a file named with a space, shown as typed", ["3 4"], b"", not_opened(b"3 4"), 1),
        Arguments("an option with a space, shown as typed", ["--side 3"], b"", unknown(b"--side 3"), 2),
    ]
    if windows:
        # The program has its arguments in the code page, where a letter of
        # Serbian's Latin script such as š is one byte (0x9a in 1250 and 1252).
        return rows + [Arguments("30000 characters", ["-" + "y" * 29999], b"", unknown(b"-" + b"y" * 63 + b"..."), 2),
                       Arguments("a file named in 30000 characters", ["y" * 30000], b"",
                                 not_opened(b"y" * 64 + b"..."), 1),
                       Arguments("a file named in 70 letters š, a byte each: the first 64 shown", ["š" * 70], b"",
                                 not_opened(b"\\x9a" * 64 + b"..."), 1),
                       Arguments("a file named in 64 letters š, shown whole", ["š" * 64], b"", not_opened(b"\\x9a" * 64),
                                 1)]
    # What a Serbian user types in Cyrillic: two bytes a letter in UTF-8.
    cyrillic = "страница"  # 8 letters, 16 bytes
    return rows + [Arguments("100000 characters", ["-" + "y" * 99999], b"", unknown(b"-" + b"y" * 63 + b"..."), 2),
                   Arguments("a file named in 100000 characters", ["y" * 100000], b"",
                             not_opened(b"y" * 64 + b"..."), 1),
                   Arguments("a file named in bytes beyond ASCII", [b"\x80\xc3\xa9\xff"], b"",
                             not_opened(b"\\x80\\xc3\\xa9\\xff"), 1),
                   Arguments("bytes beyond ASCII", [b"-\x80\xc3\xa9\xff"], b"", unknown(b"-\\x80\\xc3\\xa9\\xff"), 2),
                   Arguments("a file named in 40 Cyrillic letters, 80 bytes: the first 64 shown", [cyrillic * 5], b"",
                             not_opened(escaped((cyrillic * 5).encode()[:64]) + b"..."), 1),
                   Arguments("a file named in 32 Cyrillic letters, 64 bytes, shown whole", [cyrillic * 4], b"",
                             not_opened(escaped((cyrillic * 4).encode())), 1),
                   Arguments("an option in Cyrillic letters, 81 bytes: the first 64 shown", ["-" + cyrillic * 5], b"",
                             unknown(b"-" + escaped((cyrillic * 5).encode()[:63]) + b"..."), 2)]
