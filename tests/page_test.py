"""The page in a real browser, headless: keys in, the whole screen and the exit status out.

    python3 page_test.py --browser chromium|firefox --executable BROWSER [--node NODE] SITE [-- NODE_TEST_ARGUMENTS]

The suite itself is tests/page_test.mjs, run by node, which drives the
browser through puppeteer-core (installed by `npm ci` in packaging/web/). The
texts it expects are the program's own, from facts.py, handed to it here as
JSON, with the dialogue's cases that can be typed at a terminal.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

from facts import CASES, MOST_BLANKS, NOT_A_NUMBER, NOT_GIVEN, PAUSE_PROMPT, PROMPT_1, PROMPT_2, REPORT_3_4, refused

HERE = os.path.dirname(os.path.abspath(__file__))

# What a terminal's line discipline takes as an edit or a signal rather than
# as a character of the line: such a case cannot be pasted as it is.
SPECIAL = set(b"\x03\x04\x08\x15\x17\x1b\x7f")
# A case pasted whole: its echo alone is as many rows as it has lines, and
# each line is a read of its own.
MOST_LINES = 1000
LARGEST = 2 * 1024 * 1024


def typeable(stdin):
    """Whether a case's input can be pasted at a terminal as it is: ASCII, with no key that edits the line."""
    return (isinstance(stdin, bytes) and len(stdin) <= LARGEST and stdin.count(b"\n") <= MOST_LINES
            and all(byte < 0x80 and byte not in SPECIAL for byte in stdin))


def text(data):
    return data.decode("ascii")


def facts_for_the_page():
    cases = [{"name": case.name, "stdin": text(case.stdin), "stdout": text(case.stdout), "stderr": text(case.stderr),
              "status": case.status}
             for case in CASES if typeable(case.stdin)]
    fractions = next(case for case in CASES if case.name == "fractions")
    # The longest line that the program takes whole: a paste of a megabyte.
    long_paste = next(case for case in CASES if case.name == f"{MOST_BLANKS} blanks before the first side")
    return {
        "prompt_1": text(PROMPT_1),
        "prompt_2": text(PROMPT_2),
        "pause": text(PAUSE_PROMPT),
        "report_3_4": text(REPORT_3_4),
        "report_fractions": text(fractions.stdout[len(PROMPT_1 + PROMPT_2):]),
        "fractions": text(fractions.stdin),
        "first_not_given": text(refused(b"prva", NOT_GIVEN)),
        "second_not_given": text(refused(b"druga", NOT_GIVEN)),
        "first_not_a_number": text(refused(b"prva", NOT_A_NUMBER)),
        "long_paste": {"stdin": text(long_paste.stdin), "stdout": text(long_paste.stdout),
                       "status": long_paste.status},
        "cases": cases,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--browser", choices=["chromium", "firefox"], required=True)
    parser.add_argument("--executable", required=True, help="the browser's program")
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("site", help="the folder of the page's files")
    parser.add_argument("rest", nargs="*", help="arguments for node's test runner, after --")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        facts_file = os.path.join(scratch, "facts.json")
        with open(facts_file, "w", encoding="ascii") as file:
            json.dump(facts_for_the_page(), file)
        env = dict(os.environ, PRAVOUGAONIK_PAGE_FACTS=facts_file, PRAVOUGAONIK_BROWSER=args.browser,
                   PRAVOUGAONIK_BROWSER_EXECUTABLE=args.executable, PRAVOUGAONIK_SITE=os.path.abspath(args.site))
        done = subprocess.run([args.node, *args.rest, os.path.join(HERE, "page_test.mjs")], env=env)
    sys.exit(done.returncode)


if __name__ == "__main__":
    main()
