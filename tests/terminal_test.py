"""The dialogue in a pseudo-terminal, as a user at a console has it, and the wait for a key."""

import os
import signal
import subprocess
import sys

import harness
from harness import PAUSE_PROMPT, PROMPT_1, PROMPT_2, Terminal


def on_screen(text):
    # The terminal turns each line break the program writes into CR LF.
    return text.replace(b"\n", b"\r\n")


# The user types 3 and 4, each answered at its prompt, the console echoing it.
REPORTED = on_screen(PROMPT_1 + b"3\n" + PROMPT_2 + b"4\n"
                     + harness.report(b"3", b"4", b"12", b"14", b"5") + PAUSE_PROMPT)
REFUSAL = b"Greska: prva stranica nije broj (za decimale koristite tacku, npr. 3.5).\n"
REFUSED = on_screen(PROMPT_1 + b"abc\n" + REFUSAL + PAUSE_PROMPT)

# name, lines typed, how the wait is ended (keys or a signal), screen up to the wait,
# what follows it on screen, exit status
CASES = [
    ("a letter key", [b"3", b"4"], b"x", REPORTED, b"\r\n", 0),
    ("an arrow key, three bytes", [b"3", b"4"], b"\x1b[A", REPORTED, b"\r\n", 0),
    ("a function key, five bytes", [b"3", b"4"], b"\x1b[15~", REPORTED, b"\r\n", 0),
    ("Enter", [b"3", b"4"], b"\r", REPORTED, b"\r\n", 0),
    ("Ctrl+C", [b"3", b"4"], b"\x03", REPORTED, b"", -signal.SIGINT),
    ("killed", [b"3", b"4"], signal.SIGTERM, REPORTED, b"", -signal.SIGTERM),
    ("after a refused side", [b"abc"], b"x", REFUSED, b"\r\n", 1),
]

class TerminalWait(harness.TestCase):
    """The program's own wait for a key, where there is no PAUSE."""

    def setUp(self):
        if harness.WINDOWS:
            self.skipTest("under Windows the wait is PAUSE's")

    def reach_the_wait(self, term, lines):
        """Types each line at its prompt, then checks that the program waits."""
        for prompt, line in zip([PROMPT_1, PROMPT_2], lines):
            term.expect(prompt)
            term.send(line + b"\n")
        term.expect(PAUSE_PROMPT)
        self.assert_still_waiting(term.process)

    def assert_ended(self, term, status, screen):
        self.assertEqual(status, term.finish())
        self.assertBytes(screen, term.transcript, "screen")
        self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")

    def test_wait_for_a_key(self):
        for name, lines, ending, screen, after, status in CASES:
            with self.subTest(name), Terminal() as term:
                self.reach_the_wait(term, lines)
                self.assertBytes(screen, term.transcript, "screen before the key")

                if isinstance(ending, bytes):
                    term.send(ending)
                else:
                    term.process.send_signal(ending)
                self.assert_ended(term, status, screen + after)
                self.assertBytes(b"", term.leftover_input(), "input left for the shell")

    def test_ctrl_z_stops_the_wait_and_fg_resumes_it(self):
        with Terminal(argv=[sys.executable, "-c", harness.JOB_SHELL, harness.PROGRAM]) as term:
            self.reach_the_wait(term, [b"3", b"4"])
            term.send(b"\x1a")
            term.expect(b"[stopped]\r\n")
            self.assertEqual(term.mode_before, term.mode(), "terminal settings while stopped")

            term.send(b"fg\n")
            term.expect(b"fg\r\n")
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, REPORTED + b"[stopped]\r\nfg\r\n\r\n")

    def test_ctrl_z_without_job_control_keeps_waiting(self):
        # Here nobody could continue the program, so the system does not stop it.
        with Terminal() as term:
            self.reach_the_wait(term, [b"3", b"4"])
            term.send(b"\x1a")
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, REPORTED + b"\r\n")

    def test_no_wait_when_input_is_piped_and_output_is_the_terminal(self):
        with Terminal(stdin=subprocess.PIPE) as term:
            term.process.stdin.write(b"3 4\n")
            term.process.stdin.flush()
            self.assertEqual(0, term.finish())
            term.process.stdin.close()
            self.assertBytes(on_screen(PROMPT_1 + PROMPT_2 + harness.report(b"3", b"4", b"12", b"14", b"5")),
                             term.transcript, "screen")


class WindowsConsole(harness.TestCase):
    """Under Windows the wait is the command processor's PAUSE, at the console."""

    def setUp(self):
        if not harness.WINDOWS:
            self.skipTest("only Windows has PAUSE")

    def test_pause_waits_for_one_key(self):
        # name, line typed, the console's text before the key, exit status
        for name, line, screen, status in [
            ("after the report", b"3 4",
             PROMPT_1 + b"3 4\n" + PROMPT_2 + harness.report(b"3", b"4", b"12", b"14", b"5"), 0),
            ("after a refused side", b"abc", PROMPT_1 + b"abc\n" + REFUSAL, 1),
        ]:
            with self.subTest(name), Terminal() as term:
                term.expect(PROMPT_1)
                term.expect_keys_read_one_by_one()
                term.send(line + b"\r")
                term.expect(harness.CMD_PAUSE_PROMPT)
                self.assert_still_waiting(term.process)
                self.assertBytes(screen + harness.CMD_PAUSE_PROMPT, term.screen(), "console")

                term.send(b"x")
                self.assertEqual(status, term.finish())


if __name__ == "__main__":
    harness.main()
