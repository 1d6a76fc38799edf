"""The texts quote the program's messages as the program prints them.

    python3 texts_test.py PROGRAM

Every `Greska: ...` that README.md, CONTRIBUTING.md, the manual page and the
Windows README.txt quote must be a message that the program prints. What it
prints is taken from the program itself, not from a list kept here: it runs
on every input of the dialogue suite's tables, and on the ways out that those
tables cannot give (output that cannot be written, a terminal that refuses
the wait), and each line it writes on standard error is a message. A message
changed in the program and its tests, and not in a text, then fails here.

In a quote, `...` stands for any text, such as `prva` or `druga`, or the
argument refused; so does a word set in italics in the manual page
(`\\fIargument\\fP`).
"""

import difflib
import os
import re
import subprocess
import unittest

import dialogue_test
import harness
from harness import PROMPT_1, PROMPT_2

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = ["README.md", "CONTRIBUTING.md", "pravougaonik.1.in", "packaging/windows/README.txt.in"]
# The texts that list every message, so that a reading of them that finds no
# quote is this test gone wrong, not a text without quotes.
LISTS_MESSAGES = {"pravougaonik.1.in", "packaging/windows/README.txt.in"}
START = "Greska:"
ELIDED = "..."


def messages_of(stderr):
    return [line.strip() for line in stderr.decode("ascii", "replace").splitlines() if line.startswith(START)]


def printed_messages():
    """Every message the program prints for the dialogue suite's inputs and arguments, and its other ways out.

    Returns the messages, and why the terminal's refusal could not be brought
    about here (None where it was).
    """
    found = set()
    for _, stdin, _, _, _ in dialogue_test.CASES:
        found.update(messages_of(harness.run_piped(stdin).stderr))
    for _, args, _, _, _ in dialogue_test.ARGUMENTS + dialogue_test.platform_arguments():
        found.update(messages_of(harness.run_piped(b"3 4\n", args=args).stderr))
    if os.path.exists("/dev/full"):
        # The report, and the help, that cannot be written.
        for args in ([], ["--help"]):
            with open("/dev/full", "wb") as full:
                found.update(messages_of(harness.run_piped(b"3 4\n", stdout=full, args=args).stderr))
    return found, refused_wait(found)


def refused_wait(found):
    """Adds what the program says where the terminal refuses the wait's mode, as the terminal suite makes it."""
    if harness.NO_TERMINALS:
        return harness.NO_TERMINALS
    import terminal_test
    if not terminal_test.INJECTS_FAILURES:
        return "the terminal's refusal is injected only on Linux on x86"
    with harness.Terminal(argv=terminal_test.REFUSE_TERMINAL_MODE + harness.COMMAND) as term:
        for prompt in (PROMPT_1, PROMPT_2):
            term.expect(prompt)
            term.send(b"3\n")
        term.finish()
        found.update(messages_of(term.screen().replace(b"\r\n", b"\n")))
    return None


# ---- Reading the texts ----

def markdown_quotes(text):
    """(line, quote) for each code span or line of a code block that holds a message; and the lines of any
    message written outside code, which cannot be told from the prose around it."""
    quotes, loose = [], []
    in_block = False
    prose = []  # (line number, text) of the paragraphs, for the spans that cross a line break
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            in_block = not in_block
            prose.append((number, ""))
            continue
        if in_block:
            if START in line:
                quotes.append((number, line[line.index(START):]))
            prose.append((number, ""))
        else:
            prose.append((number, line))
    joined = "\n".join(line for _, line in prose)
    spans = [(match.start(1), match.end(1)) for match in re.finditer(r"`([^`]*)`", joined)]
    for start, end in spans:
        span = joined[start:end]
        if START in span:
            quotes.append((joined.count("\n", 0, start) + 1, span[span.index(START):]))
    for match in re.finditer(re.escape(START), joined):
        if not any(start <= match.start() < end for start, end in spans):
            loose.append(joined.count("\n", 0, match.start()) + 1)
    return quotes, loose


ROFF_ESCAPES = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\e": "\\", r"\&": "", r"\(em": "--", r"\ ": " "}
FONT_MACROS = {"B": "B", "I": "I", "R": "R", "BI": "BI", "BR": "BR", "IB": "IB", "IR": "IR", "RB": "RB",
               "RI": "RI"}


def roff_arguments(rest):
    return [quoted if quoted or plain == "" else plain
            for quoted, plain in re.findall(r'"((?:[^"]|"")*)"|(\S+)', rest)]


def roff_line(line):
    """A line of the manual page's source as it reads, each run of italics (a placeholder) as `...`."""
    if line.startswith(".") or line.startswith("'"):
        macro, _, rest = line[1:].partition(" ")
        if macro not in FONT_MACROS:
            return ""
        arguments = roff_arguments(rest)
        if len(macro) == 1:
            line = f"\\f{macro}" + " ".join(arguments) + r"\fR"
        else:
            line = "".join(f"\\f{macro[i % 2]}{argument}" for i, argument in enumerate(arguments)) + r"\fR"
    out, italic, previous, i = [], False, False, 0
    while i < len(line):
        if line.startswith(r"\f", i):
            font = line[i + 2:i + 3]
            italic, previous = (previous if font == "P" else font == "I"), italic
            i += 3
            continue
        for escape, meaning in ROFF_ESCAPES.items():
            if line.startswith(escape, i):
                character, i = meaning, i + len(escape)
                break
        else:
            character, i = line[i], i + 1
        if italic:
            if not out or out[-1] != ELIDED:
                out.append(ELIDED)
        else:
            out.append(character)
    return "".join(out)


def line_quotes(lines):
    """(line, quote): a quote runs to the end of its line, or to the quotation mark that opened it."""
    quotes = []
    for number, line in lines:
        for match in re.finditer(re.escape(START), line):
            before = line[match.start() - 1:match.start()]
            rest = line[match.start():]
            if before in ('"', "`"):
                rest = rest.split(before, 1)[0]
            quotes.append((number, rest.rstrip()))
    return quotes


def quotes_in(name):
    with open(os.path.join(SOURCE, name), encoding="utf-8") as file:
        text = file.read()
    if name.endswith(".md"):
        return markdown_quotes(text)
    lines = list(enumerate(text.splitlines(), 1))
    if name.endswith(".1.in"):
        lines = [(number, roff_line(line)) for number, line in lines]
    return line_quotes(lines), []


def matches(quote, message):
    pattern = ".*".join(re.escape(piece) for piece in quote.split(ELIDED))
    return re.fullmatch(pattern, message, re.S) is not None


def squeezed(text):
    return " ".join(text.split())


class Texts(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.printed, cls.no_refused_wait = printed_messages()

    def test_the_program_is_read(self):
        # The runs above gave messages at all: the reading of them is sound.
        self.assertNotEqual(set(), self.printed)

    def test_every_quoted_message_is_one_the_program_prints(self):
        if self.no_refused_wait:
            self.skipTest(f"not every message can be brought about here: {self.no_refused_wait}")
        for name in TEXTS:
            with self.subTest(name):
                quotes, loose = quotes_in(name)
                self.assertEqual([], loose, f"{name}: a message outside `code`, on these lines, cannot be checked")
                if name in LISTS_MESSAGES:
                    self.assertNotEqual([], quotes, f"{name}: no message read from its list of them")
                stale = []
                for number, quote in quotes:
                    quote = squeezed(quote)
                    if not any(matches(quote, message) for message in self.printed):
                        near = difflib.get_close_matches(quote, sorted(self.printed), n=1, cutoff=0)
                        stale.append(f"{name}:{number}: {quote!r}\n      the nearest message printed: "
                                     f"{near[0] if near else None!r}")
                if stale:
                    self.fail("quoted, but not a message that the program prints:\n    " + "\n    ".join(stale))


if __name__ == "__main__":
    harness.main()
