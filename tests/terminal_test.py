"""The dialogue in a pseudo-terminal, as a user at a console has it, and the wait for a key."""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from typing import NamedTuple, Optional

import harness
from facts import (CREDIT, NOT_A_NUMBER, NOT_GIVEN, NOT_READ, PAUSE_PROMPT, PROMPT_1, PROMPT_2, PROMPTS, REPORT_3_4,
                   WAIT_REFUSED, not_opened, refused, superfluous, unknown)
from harness import Terminal, windows_path
from injected import INJECTS_FAILURES, REFUSE_READING, REFUSE_TERMINAL_MODE


# Signals that Windows lacks stand as 0 there, where these tests skip.
SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU = (getattr(signal, name, 0) for name in (
    "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGALRM", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU"))

# Every signal that would end the program, which the wait takes over to put
# the terminal back first: each that this system has, but those whose default
# action (in POSIX's table, and the BSDs' and Linux's own) stops, continues or
# is ignored, and SIGKILL, which cannot be caught. Taken from the system, not
# from the program, so that a signal that both leave out is found.
KEEP_RUNNING = {"SIGCHLD", "SIGCLD", "SIGCONT", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG", "SIGWINCH",
                "SIGINFO"}
ENDING_SIGNALS = sorted(set(getattr(signal, "valid_signals", set)()) - {getattr(signal, "SIGKILL", 0)}
                        - {getattr(signal, name) for name in KEEP_RUNNING if hasattr(signal, name)})


def signal_name(sig):
    """SIGTERM for 15; a real-time signal has no name of its own."""
    try:
        return signal.Signals(sig).name
    except ValueError:
        return str(sig)


def wait_mode(mode):
    """The mode that the wait takes, from the one it found: every key a key, not echoed, no flow control."""
    termios = harness.termios
    mode = list(mode)
    mode[0] &= ~termios.IXON
    mode[3] &= ~(termios.ICANON | termios.ECHO | termios.IEXTEN)
    mode[6] = list(mode[6])
    mode[6][termios.VMIN], mode[6][termios.VTIME] = 1, 0
    return mode


def on_screen(text):
    # The terminal turns each line break the program writes into CR LF.
    return text.replace(b"\n", b"\r\n")


# The user types 3 and 4, each answered at its prompt, the console echoing it.
REPORTED = on_screen(PROMPT_1 + b"3\n" + PROMPT_2 + b"4\n" + REPORT_3_4 + PAUSE_PROMPT)
REFUSAL = refused(b"prva", NOT_A_NUMBER)
REFUSED = on_screen(PROMPT_1 + b"abc\n" + REFUSAL + PAUSE_PROMPT)


class JobControl(NamedTuple):
    """Under the harness's job shell, stopped at the wait. While stopped, the terminal is as found; continued,
    the wait takes it again and says so again; and only from the foreground does the program touch the terminal."""
    name: str
    puts_mode_back: bool  # the shell puts its own mode back, as bash does (under dash only the program can)
    steps: list  # (keys typed, or a signal sent to the job; what the screen shows next)
    ending: Optional[bytes]  # the key that ends the wait; None where the steps end it
    status: int
    shells_own_mode: bool  # the shell's own mode is left, rather than the terminal as found
    left: bytes  # the input left for the shell


CTRL_Z = b"\x1a"
STOPPED = b"[stopped]\r\n"
CONTINUED = b"fg\r\n\r" + PAUSE_PROMPT
JOB_CONTROL = [
    JobControl("Ctrl+Z, then fg", False, [(CTRL_Z, STOPPED), (b"fg\n", CONTINUED)], b"x", 0, False, b""),
    # SIGSTOP cannot be caught: it is the shell that puts the terminal back.
    JobControl("SIGSTOP from elsewhere, then fg", True, [(SIGSTOP, STOPPED), (b"fg\n", CONTINUED)],
               b"x", 0, False, b""),
    JobControl("Ctrl+Z, fg, and Ctrl+Z again", False,
               [(CTRL_Z, STOPPED), (b"fg\n", CONTINUED), (CTRL_Z, STOPPED), (b"fg\n", CONTINUED)],
               b"x", 0, False, b""),
    # In the background the program writes nothing, and its read of the
    # terminal stops it, as any background job's does.
    JobControl("Ctrl+Z, then bg", False,
               [(CTRL_Z, STOPPED), (b"bg\n", b"bg\r\n[running]\r\n" + STOPPED), (b"fg\n", CONTINUED)],
               b"x", 0, False, b""),
    # A key typed together with fg was typed before the wait said again that
    # it waits.
    JobControl("SIGSTOP, then fg and a key at once", True,
               [(SIGSTOP, STOPPED), (b"fg\nx", b"fg\r\nx\r" + PAUSE_PROMPT)], b"y", 0, False, b""),
    # Killed in the background, it leaves the shell's own mode and what was
    # typed ahead to the shell.
    JobControl("Ctrl+Z, then kill", False, [(CTRL_Z, STOPPED), (b"kill\nls", b"kill\r\nls")],
               None, 128 + signal.SIGTERM, True, b"ls"),
] + [
    # Every stop signal that the program can catch, sent by `kill` from
    # elsewhere, gives the terminal back, under a shell that would not.
    JobControl(name=signal_name(sig) + " from elsewhere, then fg", puts_mode_back=False,
               steps=[(sig, STOPPED), (b"fg\n", CONTINUED)], ending=b"x", status=0, shells_own_mode=False, left=b"")
    for sig in (SIGTSTP, SIGTTIN, SIGTTOU)
]

# The quiet after a key in which the wait takes what comes as part of it is
# 50 ms; pieces sent further apart than this by a busy machine say nothing of
# it, and the run is made again.
LATE = 0.045

# name, lines typed, how the wait is ended (keys in one write, pieces written
# some milliseconds apart, or a signal), screen up to the wait, what follows
# it on screen, exit status
CASES = [
    ("a letter key", [b"3", b"4"], b"x", REPORTED, b"\r\n", 0),
    ("an arrow key, three bytes", [b"3", b"4"], b"\x1b[A", REPORTED, b"\r\n", 0),
    ("an arrow key in three pieces, as over a slow link", [b"3", b"4"], ([b"\x1b", b"[", b"A"], 0.005),
     REPORTED, b"\r\n", 0),
    ("an arrow key in three pieces 30 ms apart, as over a slower link", [b"3", b"4"], ([b"\x1b", b"[", b"A"], 0.03),
     REPORTED, b"\r\n", 0),
    ("a function key, five bytes", [b"3", b"4"], b"\x1b[15~", REPORTED, b"\r\n", 0),
    ("a paste of a few kilobytes", [b"3", b"4"], ([b"echo pasted\n" * 150] * 2, 0.005), REPORTED, b"\r\n", 0),
    ("Enter", [b"3", b"4"], b"\r", REPORTED, b"\r\n", 0),
    ("Ctrl+S, not taken for flow control", [b"3", b"4"], b"\x13", REPORTED, b"\r\n", 0),
    ("Ctrl+Q", [b"3", b"4"], b"\x11", REPORTED, b"\r\n", 0),
    ("Ctrl+V, not taken to quote the next key", [b"3", b"4"], b"\x16", REPORTED, b"\r\n", 0),
    ("Ctrl+C", [b"3", b"4"], b"\x03", REPORTED, b"", -signal.SIGINT),
    ("Ctrl+\\", [b"3", b"4"], b"\x1c", REPORTED, b"", -SIGQUIT),
    ("killed", [b"3", b"4"], signal.SIGTERM, REPORTED, b"", -signal.SIGTERM),
    ("SIGUSR1", [b"3", b"4"], SIGUSR1, REPORTED, b"", -SIGUSR1),
    ("SIGALRM", [b"3", b"4"], SIGALRM, REPORTED, b"", -SIGALRM),
    ("hung up", [b"3", b"4"], SIGHUP, REPORTED, b"", -SIGHUP),
    ("after a refused side", [b"abc"], b"x", REFUSED, b"\r\n", 1),
]


@contextlib.contextmanager
def started_on_a_file(sides):
    """The program at a terminal, named a file that holds the sides, in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "stranice.txt"), "wb") as file:
            file.write(sides)
        with Terminal(argv=harness.COMMAND + ["stranice.txt"], cwd=folder) as term:
            yield term


class TerminalWait(harness.TestCase):
    """The program's own wait for a key at a terminal."""

    def setUp(self):
        if harness.WINDOWS:
            self.skipTest("the Windows console has tests of its own")
        if harness.NO_TERMINALS:
            self.skipTest(harness.NO_TERMINALS)

    def reach_the_wait(self, term, lines, still_waiting=True):
        """Types each line at its prompt, then checks that the program waits."""
        for prompt, line in zip([PROMPT_1, PROMPT_2], lines):
            term.expect(prompt)
            term.send(line + b"\n")
        term.expect(PAUSE_PROMPT)
        if still_waiting:
            self.assert_still_waiting(term.process)

    def assert_ended(self, term, status, screen, mode=None, left=b""):
        """Checks the end: the status, the screen, and the terminal's mode (as found, unless given) and input."""
        self.assertEqual(status, term.finish())
        self.assertBytes(screen, term.screen(), "screen")
        self.assertEqual(term.mode_before if mode is None else mode, term.mode(), "terminal settings changed")
        self.assertBytes(left, term.leftover_input(), "input left for the shell")

    def test_wait_for_a_key(self):
        for name, lines, ending, screen, after, status in CASES:
            with self.subTest(name):
                for _ in range(5):
                    if self.end_the_wait(lines, ending, screen, after, status):
                        break
                else:
                    self.fail(f"the pieces never went out less than {LATE} s apart")

    def end_the_wait(self, lines, ending, screen, after, status):
        """Reaches the wait and ends it as a row of CASES does; false where the pieces went out late."""
        with Terminal() as term:
            self.reach_the_wait(term, lines)
            self.assertBytes(screen, term.transcript, "screen before the key")

            if isinstance(ending, bytes):
                term.send(ending)
            elif isinstance(ending, tuple):
                pieces, apart = ending
                sent = []
                for piece in pieces:
                    sent.append(time.monotonic())
                    term.send(piece)
                    time.sleep(apart)
                if any(later - earlier > LATE for earlier, later in zip(sent, sent[1:])):
                    return False
            else:
                term.process.send_signal(ending)
            self.assert_ended(term, status, screen + after)
        return True

    def test_every_ending_signal_puts_the_terminal_back(self):
        # Under a shell that leaves the terminal as the job left it, as dash
        # does, only the program itself can put it back.
        for sig in ENDING_SIGNALS:
            if harness.QEMU and sig in (signal.SIGRTMIN, signal.SIGRTMIN + 1):
                continue  # qemu's own: sent to it, they never reach the program
            with self.subTest(signal_name(sig)), \
                    Terminal(argv=harness.job_shell(puts_mode_back=False)) as term:
                self.reach_the_wait(term, [b"3", b"4"], still_waiting=False)
                os.kill(harness.job_of(term.process), sig)
                self.assert_ended(term, 128 + sig, REPORTED)

    def test_hung_up_when_started_ignoring_it(self):
        # As under nohup: the hang-up is left ignored, and the wait ends with
        # the terminal.
        with Terminal(ignored=[SIGHUP]) as term:
            self.reach_the_wait(term, [b"3", b"4"])
            term.hang_up()
            self.assertEqual(0, term.process.wait(timeout=harness.TIMEOUT))

    @unittest.skipUnless(os.path.isdir("/proc/self"), "whether the program reads is found through /proc")
    def test_hung_up_inside_a_byte_order_mark(self):
        # The mark's first byte is typed and read, Ctrl+D handing it on, and
        # the terminal hangs up while the program reads for the rest of the
        # mark: that is input that could not be read, as anywhere else.
        with tempfile.TemporaryFile() as errors:
            with Terminal(ignored=[SIGHUP], stderr=errors) as term:
                term.expect(PROMPT_1)
                term.send(b"\xef\x04")
                term.expect_reading()
                term.hang_up()
                self.assertEqual(1, term.process.wait(timeout=harness.TIMEOUT))
            errors.seek(0)
            self.assertBytes(NOT_READ, errors.read(), "standard error")

    def test_a_line_ended_by_ctrl_d(self):
        # Ctrl+D ends the line typed, without a line break: what is past the
        # sides on it is dropped, and the wait comes at once, not at the next
        # line.
        for typed in [b"3 4 5", b"3 4 "]:
            with self.subTest(typed), Terminal() as term:
                term.expect(PROMPT_1)
                term.send(typed + b"\x04")
                term.expect(PAUSE_PROMPT)
                self.assert_still_waiting(term.process)
                term.send(b"x")
                self.assert_ended(term, 0, on_screen(PROMPT_1 + typed + PROMPT_2 + REPORT_3_4 + PAUSE_PROMPT + b"\n"))

    @unittest.skipUnless(os.path.isdir("/proc/self"), "whether the program reads is found through /proc")
    def test_ctrl_d_after_the_first_side(self):
        # Ctrl+D on an empty line ends the input: after the first side's
        # line, or after a Ctrl+D that handed on the side itself, typed
        # without Enter. The dialogue ends there, as a pipe's end ends it,
        # rather than read on for a second side.
        for name, keys in [("on the line after the side", [b"3\n", b"\x04"]),
                           ("after a Ctrl+D that handed on the side", [b"3\x04", b"\x04"])]:
            with self.subTest(name), Terminal() as term:
                term.expect(PROMPT_1)
                for key in keys:
                    term.expect_reading()
                    term.send(key)
                term.expect(PAUSE_PROMPT)
                self.assert_still_waiting(term.process)
                term.send(b"x")
                typed = keys[0].replace(b"\x04", b"")
                self.assert_ended(term, 1, on_screen(PROMPT_1 + typed + PROMPT_2 + refused(b"druga", NOT_GIVEN)
                                                     + PAUSE_PROMPT + b"\n"))

    @unittest.skipUnless(os.path.isdir("/proc/self"), "whether the program reads is found through /proc")
    def test_a_line_in_pieces_where_the_terminal_hands_on_each_key(self):
        # Without canonical mode a read gives what has come so far, not a
        # line: the rest of it, typed later, is still dropped, and nothing of
        # it is the shell's.
        termios = harness.termios
        with Terminal(controlling=False) as term:
            mode = term.without(local_flags=termios.ICANON)
            term.expect(PROMPT_1)
            term.send(b"3 4 5")
            term.expect_reading()
            term.send(b"6;echo PROCURELO\n")
            self.assertEqual(0, term.finish())
            self.assertBytes(b"", term.leftover_input(), "input left for the shell")
            self.assertEqual(mode, term.mode(), "terminal settings changed")

    @unittest.skipUnless(os.path.isdir("/proc/self"), "whether the program reads is found through /proc")
    def test_a_line_longer_than_a_read_where_the_terminal_hands_on_each_key(self):
        # As bash's line editor leaves the terminal while it reads its own
        # line (-icanon -echo -icrnl), for `setsid pravougaonik` typed there:
        # the rest of a line of several times what the program reads at a
        # time, pasted in pieces, is read on to its end and dropped, so that
        # none of it is the shell's.
        termios = harness.termios
        with Terminal(controlling=False) as term:
            mode = term.without(termios.ICRNL, termios.ICANON | termios.ECHO)
            term.expect(PROMPT_1)
            for piece in [b"3 4 " + b"x" * 4000, b"x" * 4000, b"x" * 4000, b"x" * 4000 + b";echo PROCURELO\r"]:
                term.expect_reading()
                term.send(piece)
            self.assertEqual(0, term.finish())
            self.assertBytes(b"", term.leftover_input(), "input left for the shell")
            self.assertEqual(mode, term.mode(), "terminal settings changed")
            self.assertBytes(on_screen(PROMPTS + REPORT_3_4), term.screen(), "screen")

    def test_a_key_as_soon_as_the_prompt_shows(self):
        # As a script does it: the key is sent the moment the prompt is read.
        for attempt in range(50):
            with self.subTest(attempt=attempt), Terminal() as term:
                self.reach_the_wait(term, [b"3", b"4"], still_waiting=False)
                term.send(b"x")
                self.assert_ended(term, 0, REPORTED + b"\r\n")

    def test_keys_typed_before_the_prompt_do_not_end_the_wait(self):
        with Terminal() as term:
            term.expect(PROMPT_1)
            term.send(b"3\n4\nx")
            term.expect(PAUSE_PROMPT)
            self.assert_still_waiting(term.process)
            term.send(b"y")
            self.assert_ended(term, 0, on_screen(PROMPT_1 + b"3\n4\nx" + PROMPT_2 + REPORT_3_4 + PAUSE_PROMPT + b"\n"))

    def test_a_terminal_left_non_blocking(self):
        # An earlier program left O_NONBLOCK on the terminal's open file,
        # which the program shares: it waits for the keys all the same, and
        # leaves the flag as it found it.
        with Terminal() as term:
            os.set_blocking(term.slave, False)
            self.reach_the_wait(term, [b"3", b"4"])
            term.send(b"x")
            self.assert_ended(term, 0, REPORTED + b"\r\n")
            self.assertFalse(os.get_blocking(term.slave), "the terminal was made blocking")

    @unittest.skipUnless(INJECTS_FAILURES, "the injected failure is written for Linux on x86")
    def test_a_terminal_that_refuses_the_wait_is_said(self):
        with Terminal(argv=REFUSE_TERMINAL_MODE + harness.COMMAND) as term:
            for prompt, line in zip([PROMPT_1, PROMPT_2], [b"3", b"4"]):
                term.expect(prompt)
                term.send(line + b"\n")
            self.assert_ended(term, 1, on_screen(PROMPT_1 + b"3\n" + PROMPT_2 + b"4\n" + REPORT_3_4 + WAIT_REFUSED))

    @unittest.skipUnless(os.path.isdir("/proc/self"), "processes are found through /proc")
    def test_nothing_a_test_started_outlives_it(self):
        with Terminal(argv=harness.helper("leaves_children")) as term:
            term.expect(b"\r\n")
            children = [int(pid) for pid in term.transcript.split()]
            self.assertTrue(all(harness.running(pid) for pid in children), "the children did not start")
        self.assertEqual([], [pid for pid in children if harness.running(pid)], "still running after the test")

    def test_job_control(self):
        for name, puts_mode_back, steps, ending, status, shells_own_mode, left in JOB_CONTROL:
            with self.subTest(name), Terminal(argv=harness.job_shell(puts_mode_back)) as term:
                self.reach_the_wait(term, [b"3", b"4"])
                screen = REPORTED
                for done, shown in steps:
                    if isinstance(done, bytes):
                        term.send(done)
                    else:
                        os.kill(harness.job_of(term.process), done)
                    screen += shown
                    term.expect(screen)
                    if screen.endswith(STOPPED):
                        self.assertEqual(term.mode_before, term.mode(), "terminal settings while stopped")
                    elif screen.endswith(PAUSE_PROMPT):
                        self.assertEqual(wait_mode(term.mode_before), term.mode(), "terminal settings at the wait")
                        self.assert_still_waiting(term.process)
                if ending is not None:
                    term.send(ending)
                    screen += b"\r\n"
                mode = harness.line_editing_mode(term.mode_before) if shells_own_mode else None
                self.assert_ended(term, status, screen, mode, left)

    def test_job_control_on_a_terminal_left_non_blocking(self):
        # There the wait waits in poll for the key, which a stop and fg
        # interrupt, whatever SA_RESTART says: it goes on waiting, and leaves
        # the flag as it found it.
        with Terminal(argv=harness.job_shell(puts_mode_back=False)) as term:
            os.set_blocking(term.slave, False)
            self.reach_the_wait(term, [b"3", b"4"])
            screen = REPORTED
            for _ in range(2):
                term.send(CTRL_Z)
                screen += STOPPED
                term.expect(screen)
                term.send(b"fg\n")
                screen += CONTINUED
                term.expect(screen)
                self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, screen + b"\r\n")
            self.assertFalse(os.get_blocking(term.slave), "the terminal was made blocking")

    def test_ctrl_z_without_job_control_keeps_waiting(self):
        # Here nobody could continue the program, so the system does not stop it.
        with Terminal() as term:
            self.reach_the_wait(term, [b"3", b"4"])
            term.send(b"\x1a")
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, REPORTED + b"\r\n")

    def test_a_terminal_that_is_not_the_controlling_one(self):
        # As under `setsid -w`: Ctrl+C there goes to the shell's job, not to
        # the program, so it does not wait; the rest of the line is still not
        # left for the shell.
        with Terminal(controlling=False) as term:
            term.expect(PROMPT_1)
            term.send(b"3\n")
            term.expect(PROMPT_2)
            term.send(b"4 " + b"x" * 1500 + b";echo PROCURELO\n")
            self.assertEqual(0, term.finish())
            self.assertBytes(b"", term.leftover_input(), "input left for the shell")
            self.assertNotIn(PAUSE_PROMPT, term.screen())
            self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")

    def test_wait_after_the_sides_from_a_file_named(self):
        # The input is the file, but whoever started the program sees the
        # report at the terminal and is asked for its key.
        with started_on_a_file(b"3 4\n") as term:
            term.expect(PAUSE_PROMPT)
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, on_screen(PROMPTS + REPORT_3_4 + PAUSE_PROMPT + b"\n"))

    @unittest.skipUnless(os.path.exists("/proc/self/mem"), "the file that opens and cannot be read is in /proc")
    def test_wait_after_a_file_named_that_could_not_be_read(self):
        # The file failed, not the terminal: its message is seen at the
        # terminal and waits for a key there, as a report from it does.
        # Read from its start, the program's own memory fails with EIO.
        with Terminal(argv=harness.COMMAND + ["/proc/self/mem"]) as term:
            term.expect(PAUSE_PROMPT)
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 1, on_screen(PROMPT_1 + NOT_READ + PAUSE_PROMPT + b"\n"))

    def test_no_wait_where_the_input_or_the_report_is_not_on_the_terminal(self):
        report = PROMPTS + REPORT_3_4
        with self.subTest("input piped, report on the terminal"), Terminal(stdin=subprocess.PIPE) as term:
            term.process.stdin.write(b"3 4\n")
            term.process.stdin.flush()
            self.assertEqual(0, term.finish())
            term.process.stdin.close()
            self.assertBytes(on_screen(report), term.transcript, "screen")

        # What is typed past the last word read, on its line, is not left to
        # the shell to run: stdio reads a terminal's line a part at a time.
        tail = b"x" * 1500 + b";echo PROCURELO"
        # name, lines typed, the file, standard error, exit status
        for name, typed, written, stderr, status in [
            ("two sides", b"3\n4\n", report, b"", 0),
            ("two sides and a long line's rest", b"3 4 " + tail + b"\n", report, b"", 0),
            ("a refused side on a long line", b"3,5" + tail + b"\n", PROMPT_1, REFUSAL, 1),
            ("a refused second side on its own line", b"3\nabc" + tail + b"\n", PROMPTS,
             refused(b"druga", NOT_A_NUMBER), 1),
        ]:
            with self.subTest("typed at the terminal, report to a file: " + name), tempfile.TemporaryFile() as file:
                with Terminal(stdout=file) as term:
                    term.send(typed)
                    self.assertEqual(status, term.finish())
                    self.assertBytes(on_screen(typed + stderr), term.transcript, "screen")
                    self.assertBytes(b"", term.leftover_input(), "input left for the shell")
                    self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")
                file.seek(0)
                self.assertBytes(written, file.read(), "the file")

    def test_an_enter_that_sends_cr(self):
        # Where the terminal leaves CR as it is and hands on each key at once
        # (-icrnl -icanon, as bash's line editor leaves it while it reads its
        # own line, for `setsid pravougaonik` typed there), CR ends the line
        # too: the program ends after its report, and nothing typed next is
        # taken from the shell.
        termios = harness.termios
        report = PROMPTS + REPORT_3_4
        # name, report to a file or not, the terminal the controlling one, what is typed
        for name, to_file, controlling, typed in [
            ("not the controlling terminal, so no wait", False, False, b"3 4\r"),
            ("not the controlling terminal, a long line's rest", False, False, b"3 4 " + b"x" * 1500 + b"\r"),
            ("report to a file", True, True, b"3\r4\r"),
        ]:
            with self.subTest(name), tempfile.TemporaryFile() as file, \
                    Terminal(stdout=file if to_file else None, controlling=controlling) as term:
                mode = term.without(termios.ICRNL, termios.ICANON)
                if not to_file:
                    term.expect(PROMPT_1)
                term.send(typed)
                self.assertEqual(0, term.finish())
                self.assertBytes(b"", term.leftover_input(), "input left for the shell")
                self.assertEqual(mode, term.mode(), "terminal settings changed")
                file.seek(0)
                self.assertBytes(report if to_file else b"", file.read(), "the file")
                if not to_file:
                    self.assertTrue(term.screen().endswith(on_screen(CREDIT)), term.screen())

    def test_output_stopped_on_a_terminal_left_non_blocking(self):
        # Ctrl+S stops the terminal's output, so that a non-blocking write is
        # refused: the report waits for Ctrl+Q, and comes whole.
        with Terminal() as term:
            os.set_blocking(term.slave, False)
            term.expect(PROMPT_1)
            term.send(b"3\n")
            term.expect(PROMPT_2)
            term.send(b"\x13" + b"4\n")
            self.assert_still_waiting(term.process)
            self.assertNotIn(b"Stranice", term.shown())
            term.send(b"\x11")
            term.expect(PAUSE_PROMPT)
            self.assertBytes(REPORTED, term.screen(), "screen")
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assert_ended(term, 0, REPORTED + b"\r\n")
            self.assertFalse(os.get_blocking(term.slave), "the terminal was made blocking")

    def test_a_write_that_the_terminal_takes_in_part(self):
        # The terminal is left non-blocking and its output backed up, as
        # behind a slow link, with room for a little only: the help's first
        # write goes out in part, and the rest goes on from where it stopped
        # once the terminal takes more, so that the help comes once, whole.
        help_text = harness.run_piped(b"", args=["--help"]).stdout
        master, slave = os.openpty()
        try:
            os.set_blocking(slave, False)
            held = b""
            for size in (256, 1):  # as full as it gets
                with contextlib.suppress(BlockingIOError):
                    while True:
                        held += b"." * os.write(slave, b"." * size)
            came = b""
            while not select.select([], [slave], [], 0.1)[1]:  # a byte at a time, until there is room
                came += os.read(master, 1)
            process = subprocess.Popen(harness.COMMAND + ["--help"], stdin=slave, stdout=slave, stderr=slave,
                                       env=harness.ENV, start_new_session=True)
            try:
                harness.hold_until_asleep(process)
                deadline = time.monotonic() + harness.TIMEOUT
                while time.monotonic() < deadline:
                    ended = process.poll() is not None
                    if select.select([master], [], [], 0.1)[0]:
                        came += os.read(master, 65536)
                    elif ended:
                        break
                self.assertEqual(0, process.returncode)
                self.assertBytes(held + on_screen(help_text), came, "screen")
            finally:
                harness.end_session(process)
        finally:
            os.close(master)
            os.close(slave)

    def test_a_terminal_that_cannot_be_read_is_said_once(self):
        # A background job that ignores SIGTTIN, as an orphaned one does, gets
        # EIO from the terminal; so does one whose terminal has failed in the
        # foreground: one line, no wait.
        for name, start in [("in the background", harness.helper("in_the_background")),
                            ("a read that fails", REFUSE_READING)]:
            if start is REFUSE_READING and not INJECTS_FAILURES:
                continue  # the injected failure is written for Linux on x86
            with self.subTest(name), Terminal(argv=start + harness.COMMAND) as term:
                self.assertEqual(1, term.finish())
                self.assertBytes(on_screen(PROMPT_1 + NOT_READ), term.screen(), "screen")
                self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")


# How wine gives a Unix parent the status of a program ended by Ctrl+C: the
# low byte of STATUS_CONTROL_C_EXIT, which Windows gives in full.
CTRL_C_EXIT = 0xC000013A if harness.NATIVE_WINDOWS else 0x3A

# Wine's console echoes each line typed with its line break, drawn as LF. It
# draws no blank at the end of a line that came in one write with its line
# break, as the report's first line does; on a console that blank is not seen.
REPORT = REPORT_3_4.replace(b" \n", b"\n")
ON_ONE_LINE = PROMPT_1 + b"3 4\n" + PROMPT_2 + REPORT


class ConsoleCase(NamedTuple):
    name: str
    lines: list  # typed, each at its prompt
    late: bytes  # typed 0.1 s after the last line
    soon: bytes  # typed 0.1 s after the wait's prompt has shown
    ignored: bytes  # keys at the wait that must not end it
    ending: bytes  # the key that ends it
    screen: bytes  # the console's text up to the wait
    after: bytes  # what follows it
    status: int


CONSOLE_CASES = [
    ConsoleCase("after the report", [b"3 4"], b"", b"", b"", b"x", ON_ONE_LINE, b"\n", 0),
    ConsoleCase("after a refused side", [b"abc"], b"", b"", b"", b"x", PROMPT_1 + b"abc\n" + REFUSAL, b"\n", 1),
    ConsoleCase("Enter pressed twice, the second typed ahead", [b"3 4\r"], b"", b"", b"", b"x", ON_ONE_LINE, b"\n", 0),
    # A quick double press: the second Enter comes while the report is being
    # written, or just after the prompt.
    ConsoleCase("Enter pressed twice, the second 0.1 s late", [b"3", b"4"], b"\r", b"", b"", b"x",
                PROMPT_1 + b"3\n" + PROMPT_2 + b"4\n" + REPORT, b"\n", 0),
    ConsoleCase("Enter pressed twice, the second 0.1 s after the prompt", [b"3 4"], b"", b"\r", b"", b"x",
                ON_ONE_LINE, b"\n", 0),
    # A terminal sends no byte for Shift alone, so neither can a test: wine
    # makes Shift, then a key that names nothing, of a sequence it does not
    # know. Neither ends the wait.
    ConsoleCase("Shift, around no key", [b"3 4"], b"", b"", b"\x1b[99;2~", b"x", ON_ONE_LINE, b"\n", 0),
    ConsoleCase("Ctrl+C", [b"3 4"], b"", b"", b"", b"\x03", ON_ONE_LINE, b"", CTRL_C_EXIT),
]

# Keys typed this long after the prompt are taken: the wait drops those that
# come sooner, as typed ahead.
GRACE = 0.5
# The gap between the pieces of a paste, well within the quiet after a key
# in which the wait takes what comes as part of it.
PIECES_APART = 0.02


# Command lines that are refused: name, arguments, the message, the status.
REFUSED_COMMAND_LINES = [
    ("an unknown option", ["--strana=3"], unknown(b"--strana=3"), 2),
    ("a second file", ["a.txt", "b.txt"], superfluous(b"b.txt"), 2),
    ("a file that cannot be opened", ["nema.txt"], not_opened(b"nema.txt"), 1),
]

SEE_PROMPT_1 = "see:" + PROMPT_1.decode()
SEE_PAUSE = "see:" + PAUSE_PROMPT.decode()


class WindowsConsole(harness.TestCase):
    """The program's own wait under Windows, at the console that wine gives it in a pseudo-terminal."""

    def setUp(self):
        if not harness.WINDOWS:
            self.skipTest("only a Windows program has a Windows console")
        if harness.NO_TERMINALS:
            self.skipTest(harness.NO_TERMINALS)

    def test_wait_for_a_key(self):
        for name, lines, late, soon, ignored, ending, screen, after, status in CONSOLE_CASES:
            with self.subTest(name), Terminal() as term:
                for prompt, line in zip([PROMPT_1, PROMPT_2], lines):
                    term.expect(prompt)
                    term.expect_keys_read_one_by_one()
                    term.send(line + b"\r")
                time.sleep(0.1)
                term.send(late)
                term.expect(PAUSE_PROMPT)
                time.sleep(0.1)
                term.send(soon)
                time.sleep(GRACE)
                term.send(ignored)
                self.assert_still_waiting(term.process)
                self.assertBytes(screen + PAUSE_PROMPT, term.screen(), "console before the key")

                term.send(ending)
                self.assertEqual(status, term.finish())
                self.assertBytes(screen + PAUSE_PROMPT + after, term.screen(), "console")
                self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")

    def test_nothing_typed_reaches_the_command_processor(self):
        # Run from wine's cmd as a user runs it, with COMSPEC unset and a
        # program named cmd.exe in the current folder, which must not run
        # (it is this program again, and would ask for a side). What is typed
        # past the sides, or pasted as the key, would be cmd's next command.
        command = b"& echo PROCURELO > leak.txt"
        long_line = b"3 4" + b" " * 5000 + b"echo PROCURELO > leak.txt"
        paste = b"echo PROCURELO > leak.txt\r" * 100
        # name, lines typed (each at its prompt), the key that ends the wait
        # (or pieces of it, sent PIECES_APART, as a paste reaches the console
        # over a slow link)
        for name, lines, ending in [
            ("the rest of a long line", [long_line], b"x"),
            ("a paste as the key", [b"3 4"], paste),
            ("a paste as the key, in two pieces", [b"3 4"], [paste[:1300], paste[1300:]]),
            ("a refused side on a long line", [b"3,5" + b"x" * 5000 + command], b"x"),
            ("a refused word on a long line", [b"abc" + b"x" * 5000 + command], b"x"),
            ("a refused second side on its own line", [b"3", b"x" * 5000 + command], b"x"),
            ("a side too long", [b"1" * 70000 + command], b"x"),
        ]:
            with self.subTest(name):
                # Where this machine was too busy to send the pieces on time,
                # the run says nothing of the wait, and is made again.
                for _ in range(5):
                    if self.type_at_cmd(lines, ending if isinstance(ending, list) else [ending]):
                        break
                else:
                    self.fail(f"the pieces never went out {PIECES_APART} s apart")

    def type_at_cmd(self, lines, pieces):
        """Runs the program from cmd, types each line at its prompt, then the key's pieces; false if those went late."""
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(harness.PROGRAM, os.path.join(folder, "cmd.exe"))
            cmd_prompt = b"\n" + ("Z:" + folder.replace("/", "\\")).encode() + b">"
            with Terminal(argv=harness.COMMAND[:-1] + ["C:\\windows\\system32\\cmd.exe"], cwd=folder) as term:
                term.expect(cmd_prompt)
                term.expect_keys_read_one_by_one()
                term.send(b"set COMSPEC=\r")
                term.expect(cmd_prompt + b"set COMSPEC=\n" + cmd_prompt)
                # Quoted, as a user types a path with a space.
                term.send(('"Z:' + harness.PROGRAM.replace("/", "\\") + '"').encode() + b"\r")
                for prompt, line in zip([PROMPT_1, PROMPT_2], lines):
                    term.expect(prompt)
                    term.send(line + b"\r")
                term.expect(PAUSE_PROMPT)
                shown = term.shown()
                time.sleep(GRACE)
                self.assertBytes(shown, term.shown(), "console while waiting")

                sent = []
                for piece in pieces:
                    sent.append(time.monotonic())
                    term.send(piece)
                    time.sleep(PIECES_APART)
                if any(later - earlier > 1.5 * PIECES_APART for earlier, later in zip(sent, sent[1:])):
                    return False
                term.expect(PAUSE_PROMPT + b"\n" + cmd_prompt)
                time.sleep(GRACE)
                term.send(b"exit\r")
                self.assertEqual(0, term.finish())
                waited = term.screen().split(PAUSE_PROMPT)
                self.assertEqual(2, len(waited), "the wait's prompt is not there just once")
                self.assertBytes(b"\n" + cmd_prompt + b"exit\n", waited[1], "console after the wait")
                self.assertEqual(1, term.screen().count(PROMPT_1), "the planted cmd.exe ran")
            self.assertEqual(["cmd.exe"], os.listdir(folder))
        return True

    def test_a_refused_command_line_waits_in_a_console_of_its_own(self):
        # As Explorer starts the program, for a file dropped on it: the
        # console closes with the program, so the message waits for a key.
        for name, args, message, status in REFUSED_COMMAND_LINES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                ended = self.drive(["arg:" + arg for arg in args]
                                   + ["alone", "error:" + message.decode().rstrip("\n"), "attach", SEE_PAUSE,
                                      "sleep:500", "waiting", "keys:x"], folder=folder)
                self.assertEqual(f"status 0x{status:08X}, mode kept", ended)

    def test_a_refused_command_line_does_not_wait_at_cmd(self):
        # There the console is cmd's too: the message stays on it, and cmd
        # takes the next command at once.
        for name, args, message, status in REFUSED_COMMAND_LINES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                cmd_prompt = b"\n" + windows_path(folder).encode() + b">"
                with Terminal(argv=harness.COMMAND[:-1] + ["C:\\windows\\system32\\cmd.exe"], cwd=folder) as term:
                    term.expect(cmd_prompt)
                    term.expect_keys_read_one_by_one()
                    typed = ('"' + windows_path(harness.PROGRAM) + '" ' + " ".join(args)).encode()
                    term.send(typed + b"\r")
                    term.expect(cmd_prompt + typed + b"\n" + message + cmd_prompt)
                    term.send(b"echo status %ERRORLEVEL%\r")
                    term.expect(b"\nstatus %d\n" % status)
                    term.send(b"exit\r")
                    self.assertEqual(0, term.finish())
                    self.assertNotIn(PAUSE_PROMPT, term.screen())

    def drive(self, steps, start=None, folder=None):
        """Runs the program, or start, under the tests' console driver, which takes the steps; returns what it says.

        The driver shares the console with the program, writes key records
        into it, and survives Ctrl+C itself, to say how the program ended
        and whether the console's input mode is as before.
        """
        driver = os.path.join(os.path.dirname(harness.PROGRAM), "console_driver.exe")
        self.assertTrue(os.path.exists(driver), "the build made no console driver")
        # A text that an earlier run waited for in vain is not waited for
        # again, for as long as the driver waits.
        for step in steps:
            text = step[len("see:"):].encode()
            if step.startswith("see:") and text in harness.NEVER_CAME:
                raise harness.NeverCame(text, "in an earlier run, so not waited for here", harness.NEVER_CAME[text])
        with tempfile.TemporaryDirectory() as scratch:
            result = os.path.join(scratch, "result.txt")
            argv = harness.COMMAND[:-1] + [driver, windows_path(result), start or windows_path(harness.PROGRAM)]
            with Terminal(argv=argv + steps, cwd=folder) as term:
                # The driver waits up to TIMEOUT for each text it is to see, and for the end.
                sees = sum(step.startswith("see:") for step in steps)
                self.assertEqual(0, term.finish(timeout=harness.TIMEOUT * (sees + 1) + 10))
            with open(result) as said:
                said = said.read().strip()
            if said.startswith("never shown: "):
                text = said[len("never shown: "):].encode()
                harness.NEVER_CAME.setdefault(text, term.screen())
                raise harness.NeverCame(text, "at the console", term.screen())
            return said

    def test_keys_at_the_wait_that_do_not_end_it(self):
        # A key let go of (an Enter held past the grace time), or a double
        # Enter inside it, does not end the wait; the next key does. The
        # second Enter must come within the grace time, counted from before
        # the prompt showed; where the machine sent it late, the run is made
        # again.
        # name, steps once the wait's prompt shows
        for name, steps in [
            ("a key let go of", ["sleep:500", "release"]),
            # A modifier or a lock alone, as Alt+Tab to another window leaves
            # Alt: virtual keys 17, 18, 91 and 20, with no character.
            ("Ctrl alone", ["sleep:500", "vk:17"]),
            ("Alt alone", ["sleep:500", "vk:18"]),
            ("the Windows key alone", ["sleep:500", "vk:91"]),
            ("Caps Lock", ["sleep:500", "vk:20"]),
            ("Enter twice inside the grace time", ["sleep:100", "keys:\r", "sleep:100", "keys:\r", "by:280"]),
        ]:
            with self.subTest(name):
                for _ in range(5):
                    said = self.drive([SEE_PROMPT_1, "keys:3 4\r", SEE_PAUSE] + steps
                                      + ["sleep:300", "waiting", "sleep:300", "keys:x"])
                    if said != "late":
                        break
                self.assertEqual("status 0x00000000, mode kept", said)

    def test_ctrl_c_ends_with_the_console_as_it_was(self):
        # The whole status, as Windows gives it to the cmd or program that
        # started this one, and the console's input mode as before.
        for name, steps in [
            ("at the first prompt", [SEE_PROMPT_1]),
            ("at the second prompt", [SEE_PROMPT_1, "keys:3\r", "see:" + PROMPT_2.decode()]),
            ("at the wait", [SEE_PROMPT_1, "keys:3 4\r", SEE_PAUSE]),
        ]:
            with self.subTest(name):
                self.assertEqual("status 0xC000013A, mode kept", self.drive(steps + ["ctrl-c"]))

    def test_ctrl_z_in_a_long_line_leaves_nothing_for_cmd(self):
        # Ctrl+Z ends the input at the console, and the rest of its line,
        # however long, is read and dropped with it, at either prompt or after
        # the sides: cmd that started the program runs none of it.
        tail = "x" * 5000 + " & echo PROCURELO > leak.txt\r"
        # name, the line's start, what the program says of it
        for name, line, said in [("at the first prompt", "\x1a", refused(b"prva", NOT_GIVEN)),
                                 ("after the first side", "3 \x1a", refused(b"druga", NOT_GIVEN)),
                                 ("after both sides", "3 4 \x1a", CREDIT)]:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                shutil.copy(harness.PROGRAM, os.path.join(folder, "p.exe"))
                ended = self.drive(["see:" + windows_path(folder) + ">", "keys:p.exe\r", SEE_PROMPT_1,
                                   "keys:" + line + tail, "see:" + said.decode().rstrip("\n"), SEE_PAUSE, "sleep:500",
                                   "keys:x", "sleep:500",
                                   "keys:exit\r"], start="C:\\windows\\system32\\cmd.exe", folder=folder)
                self.assertEqual("status 0x00000000, mode kept", ended)
                self.assertEqual(["p.exe"], os.listdir(folder))

    def test_ctrl_z_ends_the_input_where_it_is_typed(self):
        # As Ctrl+D at a terminal: what comes after it on its line is not
        # read, so it is no side, and the dialogue ends there.
        # name, the line typed, what the program says last, its status
        for name, line, said, status in [
            ("before the first side", "\x1a3 4\r", refused(b"prva", NOT_GIVEN), 1),
            ("between the sides", "3\x1a4\r", refused(b"druga", NOT_GIVEN), 1),
            ("after both sides", "3 4\x1a5\r", CREDIT, 0),
        ]:
            with self.subTest(name):
                ended = self.drive([SEE_PROMPT_1, "keys:" + line, "see:" + said.decode().rstrip("\n"), SEE_PAUSE,
                                    "sleep:500", "keys:x"])
                self.assertEqual(f"status 0x{status:08X}, mode kept", ended)

    def test_ctrl_c_at_a_prompt(self):
        # Ctrl+C ends the program as Windows ends it, at a prompt as at the
        # wait, and leaves the console as it was.
        with Terminal() as term:
            term.expect(PROMPT_1)
            term.expect_keys_read_one_by_one()
            term.send(b"\x03")
            self.assertEqual(CTRL_C_EXIT, term.finish())
            self.assertNotIn(PROMPT_2, term.screen())
            self.assertEqual(term.mode_before, term.mode(), "terminal settings changed")

    def test_wait_after_the_sides_from_a_file_named(self):
        # A file dropped on the program: the console is still where the
        # report is read, so it waits for a key there.
        with started_on_a_file(b"3 4\n") as term:
            term.expect(PAUSE_PROMPT)
            term.expect_keys_read_one_by_one()
            self.assert_still_waiting(term.process)
            term.send(b"x")
            self.assertEqual(0, term.finish())
            self.assertIn(PAUSE_PROMPT, term.screen())

    def test_no_wait_where_the_input_or_the_report_is_not_at_the_console(self):
        report = PROMPTS + REPORT
        with self.subTest("input piped, report at the console"), Terminal(stdin=subprocess.PIPE) as term:
            term.process.stdin.write(b"3 4\n")
            term.process.stdin.flush()
            self.assertEqual(0, term.finish())
            term.process.stdin.close()
            self.assertBytes(report, term.screen(), "console")

        with self.subTest("typed at the console, report to a file"), tempfile.TemporaryFile() as file:
            with Terminal(stdout=file) as term:
                term.expect_keys_read_one_by_one()
                term.send(b"3\r4\r")
                self.assertEqual(0, term.finish())
                self.assertBytes(b"3\n4\n", term.screen(), "console")
            file.seek(0)
            self.assertBytes(PROMPTS + REPORT_3_4, harness.text(file.read()), "the file")


if __name__ == "__main__":
    harness.main()
