"""The texts quote the program's lines as the program prints them.

    python3 texts_test.py PROGRAM

Every line of the program's that README.md, CONTRIBUTING.md, the manual page
and the Windows README.txt quote (a prompt, a line of the report, the credit,
the wait's prompt, a message, a line of --help or --version) must be a line
that the built program prints. What it prints is taken from the program
itself, not from a list kept here: it runs on every input and argument of the
suites' tables, through pipes and at a terminal typed 3 and 4 as a user
types them, and on the ways out that those cannot give (output that cannot
be written, a terminal that refuses the wait). A line changed in the program
and its tests, and not in a text, then fails here, named by file and line.

What is a quote: every line of a transcript, a verbatim block (a code block,
a block of README.txt indented by four, the manual page's .EX) in which some
line is one that the program prints, but for a shell's command line (`$ ...`);
a verbatim piece (a code span, a string in double quotes, a bold line of the
manual page, a line of a block) that is a printed line or reads nearly as
one; and any
`Greska: ...`. In a quote, `...` stands for any text, such as `prva` or
`druga`, or the argument refused; so does a word set in italics in the manual
page (`\\fIargument\\fP`). The @...@ values of a template are the build's.
"""

import difflib
import os
import re
import time

import facts
import harness
from injected import INJECTS_FAILURES, REFUSE_TERMINAL_MODE

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = ["README.md", "CONTRIBUTING.md", "pravougaonik.1.in", "packaging/windows/README.txt.in"]
# The texts that show the dialogue and list every message, so that a reading
# of them that finds no quote is this test gone wrong, not a text without them.
LISTS_MESSAGES = {"pravougaonik.1.in", "packaging/windows/README.txt.in"}
SHOWS_THE_DIALOGUE = {"README.md", "pravougaonik.1.in", "packaging/windows/README.txt.in"}
START = "Greska:"
ELIDED = "..."
# How near a verbatim piece of three words or more must read to a printed
# line to be taken for a quote of one, as an edited prompt does (difflib's
# ratio).
NEARLY = 0.8
COMMAND = re.compile(r"^(\$|>|PS>|[A-Z]:\\\S*>)\s")


def squeezed(text):
    return " ".join(text.split())


def lines_of(output):
    return [squeezed(line) for line in output.decode("ascii", "replace").replace("\r\n", "\n").split("\n")
            if line.strip()]


# ---- What the program prints ----

def typed_session(prompts, report):
    """The lines of the dialogue at a terminal, each side typed after its prompt and echoed there."""
    return lines_of(prompts[0] + b"3\n" + prompts[1] + b"4\n" + report) + lines_of(prompts[0]) + lines_of(prompts[1])


def printed_lines():
    """Every line that the program prints on the suites' inputs and arguments, and on its other ways out.

    Returns the lines, and {line as the suites expect it: why it could not be
    brought about here} for those of its lines that this host cannot make it
    print.
    """
    found = set()
    for case in facts.CASES:
        run = harness.run_piped(case.stdin)
        found.update(lines_of(run.stdout) + lines_of(run.stderr))
    built = facts.build(harness.PROGRAM)
    for row in facts.arguments(built, harness.WINDOWS) + [facts.Arguments("help", ["--help"], b"", b"", 0)]:
        run = harness.run_piped(b"3 4\n", args=row.args)
        found.update(lines_of(run.stdout) + lines_of(run.stderr))
    if os.path.exists("/dev/full"):
        # The report, and the help, that cannot be written.
        for args in ([], ["--help"]):
            with open("/dev/full", "wb") as full:
                found.update(lines_of(harness.run_piped(b"3 4\n", stdout=full, args=args).stderr))
    # The prompts as the program writes them: all it writes before the input
    # ends, at the first side and then at the second.
    prompts = [harness.run_piped(b"").stdout]
    prompts.append(harness.run_piped(b"3\n").stdout[len(prompts[0]):])
    report = harness.run_piped(b"3\n4\n").stdout[len(b"".join(prompts)):]
    found.update(typed_session(prompts, report))

    unmade = {}
    if harness.NO_TERMINALS:
        unmade[squeezed(facts.PAUSE_PROMPT.decode())] = harness.NO_TERMINALS
        unmade[squeezed(facts.WAIT_REFUSED.decode())] = harness.NO_TERMINALS
        return found, unmade
    found.update(waited(prompts, report))
    if INJECTS_FAILURES and not harness.WASM:
        found.update(refused_wait(prompts))
    else:
        unmade[squeezed(facts.WAIT_REFUSED.decode())] = ("the terminal's refusal is injected only into a native "
                                                          "program, on Linux on x86")
    return found, unmade


def waited(prompts, report):
    """The lines of the dialogue at a terminal to its end, the wait's prompt with them.

    The key is Ctrl+Q, sent until the program ends: until the wait takes the
    terminal, the terminal takes Ctrl+Q for its flow control, neither echoed
    nor read, so that none is typed ahead of the prompt.
    """
    with harness.Terminal() as term:
        for prompt, side in zip(prompts, (b"3\n", b"4\n")):
            term.expect(prompt)
            term.send(side)
        term.expect(report.replace(b"\n", b"\r\n"))
        deadline = time.monotonic() + harness.TIMEOUT
        while term.process.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"the wait never ended at Ctrl+Q; the screen shows {term.screen()!r}")
            term.send(b"\x11")
            time.sleep(0.05)
        term.finish()
        return lines_of(term.screen())


def refused_wait(prompts):
    """What the program says where the terminal refuses the wait's mode."""
    with harness.Terminal(argv=REFUSE_TERMINAL_MODE + harness.COMMAND) as term:
        for prompt in prompts:
            term.expect(prompt)
            term.send(b"3\n")
        term.finish()
        return lines_of(term.screen())


# ---- Reading the texts ----

class Quote:
    """A piece of a text that may quote the program: its line, its text, and the block it is in (None for a
    piece within a line)."""

    def __init__(self, number, text, block=None):
        self.number, self.text, self.block = number, squeezed(text), block


def markdown_pieces(text):
    """The lines of its code blocks and its code spans; and the lines of any message written outside code,
    which cannot be told from the prose around it."""
    pieces, loose = [], []
    fence, block = None, 0
    prose = []  # (line number, text) of the paragraphs, for the spans that cross a line break
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fence = None if fence else line
            block += 1
            prose.append((number, ""))
            continue
        if fence:
            pieces.append(Quote(number, line, block))
            prose.append((number, ""))
        else:
            prose.append((number, line))
    joined = "\n".join(line for _, line in prose)
    spans = [(match.start(1), match.end(1)) for match in re.finditer(r"`([^`]*)`", joined)]
    for start, end in spans:
        pieces.append(Quote(joined.count("\n", 0, start) + 1, joined[start:end]))
    for match in re.finditer(re.escape(START), joined):
        if not any(start <= match.start() < end for start, end in spans):
            loose.append(joined.count("\n", 0, match.start()) + 1)
    return pieces, loose


ROFF_ESCAPES = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\e": "\\", r"\&": "", r"\(em": "--", r"\ ": " "}
FONT_MACROS = {"B", "I", "R", "BI", "BR", "IB", "IR", "RB", "RI"}


def roff_arguments(rest):
    return [quoted if quoted or plain == "" else plain
            for quoted, plain in re.findall(r'"((?:[^"]|"")*)"|(\S+)', rest)]


def roff_line(line):
    """A line of the manual page's source as it reads, each run of italics (a placeholder) as `...`; and
    whether it is set in bold throughout."""
    bold = False
    if line.startswith(".") or line.startswith("'"):
        macro, _, rest = line[1:].partition(" ")
        if macro not in FONT_MACROS:
            return "", False
        arguments = roff_arguments(rest)
        bold = macro == "B"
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
    return "".join(out), bold


def within_lines(number, line):
    """The pieces of a line of prose: each string in double quotes, and each message, which runs to the end of
    the line or to the quotation mark that opened it."""
    pieces = [Quote(number, quoted) for quoted in re.findall(r'"([^"]+)"', line)]
    for match in re.finditer(re.escape(START), line):
        before = line[match.start() - 1:match.start()]
        rest = line[match.start():]
        if before in ('"', "`"):
            rest = rest.split(before, 1)[0]
        pieces.append(Quote(number, rest))
    return pieces


def manual_pieces(text):
    pieces, block, verbatim = [], 0, False
    for number, source in enumerate(text.splitlines(), 1):
        if source.startswith((".EX", ".nf", ".EE", ".fi")):
            verbatim = source.startswith((".EX", ".nf"))
            block += 1
            continue
        line, bold = roff_line(source)
        if verbatim:
            pieces.append(Quote(number, line, block))
        else:
            pieces += within_lines(number, line)
            if bold:
                pieces.append(Quote(number, line))
    return pieces


def plain_pieces(text):
    """A plain text's pieces: its blocks indented by four, and what is quoted within its lines."""
    pieces, block, indented = [], 0, False
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("    "):
            block += not indented
            indented = True
            pieces.append(Quote(number, line, block))
        else:
            indented = indented and not line.strip()
        pieces += within_lines(number, line)
    return pieces


def template_values(built):
    return {"@PROJECT_VERSION@": built.version, "@PRAVOUGAONIK_COPYRIGHT@": built.copyright,
            "@PRAVOUGAONIK_COPYRIGHT_YEAR@": built.copyright_year}


def pieces_in(name, built):
    with open(os.path.join(SOURCE, name), encoding="utf-8") as file:
        text = file.read()
    if name.endswith(".in"):
        for placeholder, value in template_values(built).items():
            text = text.replace(placeholder, value)
    if name.endswith(".md"):
        return markdown_pieces(text)
    if name.endswith(".1.in"):
        return manual_pieces(text), []
    return plain_pieces(text), []


def matches(quote, line):
    pattern = ".*".join(re.escape(piece) for piece in quote.split(ELIDED))
    return re.fullmatch(pattern, line, re.S) is not None


def quotes(pieces, printed):
    """The pieces that quote the program, (line number, quote); and how many transcripts hold them."""
    def is_printed(text):
        return any(matches(text, line) for line in printed)

    def nearly_printed(text):
        # A name or a word alone is not taken for an edited line, nor prose
        # that quotes within itself.
        return len(text.split()) >= 3 and '"' not in text and any(
            difflib.SequenceMatcher(None, text, line).ratio() >= NEARLY for line in printed)

    # A placeholder alone quotes nothing, and a shell's command line is the user's.
    pieces = [piece for piece in pieces
              if piece.text.replace(ELIDED, "").strip() and not COMMAND.match(piece.text + " ")]
    transcripts = {piece.block for piece in pieces if piece.block is not None and is_printed(piece.text)} - {None}
    found = []
    for piece in pieces:
        if piece.block in transcripts or is_printed(piece.text) or nearly_printed(piece.text):
            found.append((piece.number, piece.text))
        elif START in piece.text:
            found.append((piece.number, piece.text[piece.text.index(START):]))
    return sorted(set(found)), len(transcripts)


class Texts(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.printed, cls.unmade = printed_lines()
        cls.built = facts.build(harness.PROGRAM)

    def test_the_program_is_read(self):
        # The runs above gave lines at all, messages among them: the reading
        # of them is sound.
        self.assertTrue(any(line.startswith(START) for line in self.printed), sorted(self.printed))

    def test_every_quoted_line_is_one_the_program_prints(self):
        known = self.printed | set(self.unmade)
        for name in TEXTS:
            with self.subTest(name):
                pieces, loose = pieces_in(name, self.built)
                self.assertEqual([], loose, f"{name}: a message outside `code`, on these lines, cannot be checked")
                quoted, transcripts = quotes(pieces, known)
                if name in LISTS_MESSAGES:
                    self.assertTrue(any(START in quote for _, quote in quoted),
                                    f"{name}: no message read from its list of them")
                if name in SHOWS_THE_DIALOGUE:
                    self.assertNotEqual(0, transcripts, f"{name}: no transcript of the dialogue read from it")
                stale, unchecked = [], []
                for number, quote in quoted:
                    if any(matches(quote, line) for line in self.printed):
                        continue
                    why = [why for line, why in self.unmade.items() if matches(quote, line)]
                    if why:
                        unchecked.append(f"{name}:{number} ({why[0]})")
                        continue
                    near = difflib.get_close_matches(quote, sorted(self.printed), n=1, cutoff=0)
                    stale.append(f"{name}:{number}: {quote!r}\n      the nearest line printed: "
                                 f"{near[0] if near else None!r}")
                if stale:
                    self.fail("quoted, but not a line that the program prints:\n    " + "\n    ".join(stale))
                if unchecked:
                    self.skipTest("the program cannot be made to print these quotes here: " + ", ".join(unchecked))


if __name__ == "__main__":
    harness.main()
