"""Runs pravougaonik as its users do: with pipes, or inside a pseudo-terminal.

Each suite is started as `python3 SUITE.py [--emulator COMMAND]... PROGRAM
[unittest arguments]`; the emulator (wine, for the Windows build) starts the
program.
"""

import contextlib
import os
import re
import select
import signal
import struct
import subprocess
import sys
import time
import unittest

import facts

try:
    import fcntl
    import resource
    import termios
except ImportError:  # Windows: no pseudo-terminals, and the suites that need them skip
    fcntl = resource = termios = None

PROGRAM = None
COMMAND = None  # what starts the program: the emulator, if any, then PROGRAM
QEMU = False  # the emulator is qemu's user mode, which keeps signals of its own
WINDOWS = False  # the program is a Windows one, run natively or under wine
NATIVE_WINDOWS = os.name == "nt"
WASM = False  # the program is the WebAssembly build, a .js that node runs
NO_TERMINALS = "no pseudo-terminals here" if termios is None else None

# A fixed environment, so that nothing on the machine can change the output;
# the sanitizers' and wine's settings pass through, and so does the Windows
# folder, which Windows programs need to start.
ENV = {"PATH": os.defpath, "LC_ALL": "C", "TERM": "dumb"}
ENV.update({k: v for k, v in os.environ.items()
            if k.endswith("SAN_OPTIONS") or k.startswith("WINE") or k.upper() == "SYSTEMROOT"})
if NATIVE_WINDOWS:
    ENV["PATH"] = os.environ.get("PATH", "")


def wine_home():
    """HOME and the XDG folders for wine and what it starts, beside the suites' wine prefix; none without WINEPREFIX.

    Without a HOME, the fontconfig in wine finds no cache folder it may write
    unless root has made /var/cache/fontconfig, and says so on the console;
    with the user's own, the prefix's folders would lead into it. The folder
    is inside the build folder, with the prefix, and tests/wine.cmake makes it
    anew with it, and starts the server and boots the prefix with the same.
    """
    if "WINEPREFIX" not in os.environ:
        return {}
    home = os.environ["WINEPREFIX"] + ".home"
    folders = {"HOME": home, "XDG_CACHE_HOME": os.path.join(home, ".cache"),
               "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
               "XDG_STATE_HOME": os.path.join(home, ".local", "state")}
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    return folders

# The programs that the tests start beside the one tested, each a file of its
# own that says what it does.
HELPERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers")

TIMEOUT = 30
STILL_WAITING = 0.3  # seconds for which a waiting program must keep waiting untouched
# Seconds for which the program and every process it could be waiting on must
# sleep unwoken, with nothing typed left unread and nothing written, before a wait for
# its output gives up: it waits for input then, and nothing more can come. Far
# longer than any pause of the program's own (50 ms after a key) or of the
# console driver's steps, and than a busy machine leaves a woken process
# unscheduled.
SETTLED = 1.0

# What every run of the dialogue shows first: where one of these never came,
# every other run would wait for it in vain too.
DIALOGUE_PROMPTS = (facts.PROMPT_1, facts.PROMPT_2, facts.PAUSE_PROMPT)

# The texts that a run waited for in vain, with what it showed instead: the
# console driver, which waits on its own, is not started for them again.
NEVER_CAME = {}


def _become_subreaper():
    """Makes what a test's programs leave behind this process's children, so that it can be reaped."""
    if not sys.platform.startswith("linux"):
        return
    import ctypes
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _fixed_address_layout():
    """Gives the programs that this process starts from now on an address layout without randomisation.

    Debian's wine comes without its preloader, so that it takes the page of
    the shared user data, at a fixed address, only once the C library has
    mapped what it needs. Where the kernel puts the heap's start anywhere in
    the gigabyte past the 64-bit loader, that page is taken about once in
    5000 starts, and the program ends at once with status 1 and no output
    (wine says "failed to map the shared user data" only where WINEDEBUG lets
    its errors through).
    """
    if not sys.platform.startswith("linux"):
        return
    import ctypes
    ADDR_NO_RANDOMIZE = 0x0040000
    libc = ctypes.CDLL(None, use_errno=True)
    persona = libc.personality(0xFFFFFFFF)
    if persona != -1:
        libc.personality(persona | ADDR_NO_RANDOMIZE)


def shown(data, around=None, lines=8, width=160):
    """Bytes as a failure shows them: a line a row, as Python writes bytes, so that \r and \n are seen.

    A long text shows its last lines, or those around the byte numbered
    around; a long line its ends. What is left out is counted.
    """
    rows = re.findall(rb"[^\n]*\n|[^\n]+", data) or [b""]
    last = len(rows)
    if around is not None:
        at = data.count(b"\n", 0, around)
        first, last = max(0, at - lines // 2), min(len(rows), at + lines // 2 + 1)
    first = max(0, last - lines) if around is None else first
    said = [f"    ({first} lines before)"] if first else []
    for row in rows[first:last]:
        if len(row) > width:
            said.append(f"    {row[:width // 2]!r} ({len(row) - width} bytes) {row[-width // 2:]!r}")
        else:
            said.append(f"    {row!r}")
    if last < len(rows):
        said.append(f"    ({len(rows) - last} lines after)")
    return "\n".join(said)


class NeverCame(AssertionError):
    """What a test waited for never came: the program ended, or waits for input, or the time ran out."""

    def __init__(self, text, why, screen):
        super().__init__(f"never came, {why}:\n{shown(text, lines=20)}\nthe screen shows:\n{shown(screen)}")
        self.text = text


def process_state(pid):
    """A process's state and session, as /proc has them: (b"Z" for one that has ended, session); None if gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            fields = stat.read().rsplit(b")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[3])


def running(pid):
    """Whether a process is there and has not ended."""
    state = process_state(pid)
    return state is not None and state[0] != b"Z"


def _session_members(session):
    """The processes of a session as (pid, ended), read from /proc; None where there is no /proc."""
    if not os.path.isdir("/proc/self"):
        return None
    members = []
    for name in filter(str.isdigit, os.listdir("/proc")):
        state = process_state(name)
        if state is not None and state[1] == session:
            members.append((int(name), state[0] == b"Z"))
    return members


def _sleep_of(pids, uncounted=()):
    """Where every thread of the processes sleeps, is stopped, or has ended, what has woken them so far; else None.

    That is each thread's count of context switches: a thread that woke and
    slept again between two looks, as one that sleeps a few times 0.3 s in a
    row does, has counted one more. Those of the processes uncounted are not
    counted: wine's server wakes many times a second for the timers of all its
    programs, and wakes a program that it answers, which counts then.
    """
    seen = []
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue  # gone
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/status") as status:
                    fields = dict(line.split(":", 1) for line in status if ":" in line)
            except OSError:
                continue
            if fields.get("State", "R").split()[0] not in ("S", "T", "t", "Z", "X", "I"):
                return None
            if pid not in uncounted:
                seen.append((task, fields.get("voluntary_ctxt_switches"), fields.get("nonvoluntary_ctxt_switches")))
    return sorted(seen)


_OF_THE_PREFIX = {}  # (pid, start time) -> whether the process runs in the suites' wine prefix


def _wine_processes():
    """The processes of this user that run in WINEPREFIX: its server, services and consoles, which a program may wait on."""
    prefix = os.environ.get("WINEPREFIX")
    if prefix is None:
        return []
    prefix = os.path.realpath(prefix)
    found = []
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.stat(f"/proc/{name}").st_uid != os.getuid():
                continue
            with open(f"/proc/{name}/stat", "rb") as stat:
                started = stat.read().rsplit(b")", 1)[1].split()[19]
            key = (name, started)
            if key not in _OF_THE_PREFIX:
                with open(f"/proc/{name}/environ", "rb") as environ:
                    settings = [s[len(b"WINEPREFIX="):] for s in environ.read().split(b"\0")
                                if s.startswith(b"WINEPREFIX=")]
                # wine.cmake names the prefix with its links resolved, ctest perhaps not
                _OF_THE_PREFIX[key] = any(os.path.realpath(os.fsdecode(s)) == prefix for s in settings)
        except (OSError, IndexError):
            continue
        if _OF_THE_PREFIX[key] and int(name) != os.getpid():  # this one, which looks, runs
            found.append(int(name))
    return found


def _is_wine_server(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("wineserver")
    except OSError:
        return False


def end_session(process):
    """Kills whatever is left of the session that process leads, the groups of its own children too, and reaps it.

    Every run starts the program in a session of its own, so that nothing it
    starts, not even what ignores every signal that it can, outlives the test.
    """
    if NATIVE_WINDOWS:
        if process.poll() is None:
            process.kill()
        process.wait()
        return
    for _ in range(500):
        members = _session_members(process.pid)
        if members is None:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass  # the group has ended
            break
        living = [pid for pid, ended in members if not ended]
        for pid in living:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for pid, _ in members:
            if pid != process.pid:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass  # not this process's to reap
        if not living:
            break
        time.sleep(0.01)
    process.wait()


def main():
    global PROGRAM, COMMAND, QEMU, WINDOWS, WASM
    emulator = []
    while len(sys.argv) > 2 and sys.argv[1] == "--emulator":
        emulator.append(sys.argv.pop(2))
        sys.argv.pop(1)
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} [--emulator COMMAND]... PROGRAM [unittest arguments]")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    COMMAND = emulator + [PROGRAM]
    QEMU = bool(emulator) and os.path.basename(emulator[0]).startswith("qemu-")
    WINDOWS = PROGRAM.lower().endswith(".exe")
    WASM = PROGRAM.endswith(".js")
    _become_subreaper()
    if WINDOWS and not NATIVE_WINDOWS:
        _fixed_address_layout()  # for wine
        ENV.update(wine_home())
    unittest.main(module="__main__", verbosity=2, testRunner=_Runner)


class _SaysAtOnce(unittest.TextTestResult):
    """Shows each failure with its message as it happens, so that a run cut short by a time limit still says why."""

    def _say(self, flavour, test, err):
        self.stream.writeln(self.separator1)
        self.stream.writeln(f"{flavour}: {self.getDescription(test)}")
        self.stream.writeln(self.separator2)
        self.stream.writeln(self._exc_info_to_string(err, test))
        self.stream.flush()

    def addError(self, test, err):
        super().addError(test, err)
        self._say("ERROR", test, err)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._say("FAIL", test, err)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._say("FAIL" if issubclass(err[0], test.failureException) else "ERROR", subtest, err)

    def printErrors(self):
        # Each was shown in full where it happened: here only their names.
        self.stream.writeln()
        for flavour, errors in (("ERROR", self.errors), ("FAIL", self.failures)):
            for test, _ in errors:
                self.stream.writeln(f"{flavour}: {self.getDescription(test)}")
        self.stream.flush()


class _Runner(unittest.TextTestRunner):
    resultclass = _SaysAtOnce


class TestCase(unittest.TestCase):
    maxDiff = None
    _prompt_never_came = None

    @contextlib.contextmanager
    def subTest(self, *args, **params):
        """A row of a table, as unittest's subTest; once a row found that a prompt of the dialogue never comes, the rows left are not run."""
        if self._prompt_never_came is not None:
            raise unittest.SkipTest(f"the rows left are not run: {self._prompt_never_came!r} never came in the one before")
        with super().subTest(*args, **params):
            try:
                yield
            except NeverCame as never:
                if never.text in DIALOGUE_PROMPTS:
                    self._prompt_never_came = never.text
                raise

    def assertBytes(self, expected, actual, what):
        # Line by line, as Python writes bytes, around the first difference.
        if expected != actual:
            at = next((i for i, (e, a) in enumerate(zip(expected, actual)) if e != a), min(len(expected), len(actual)))
            self.fail(f"{what} differs at byte {at}\n  expected:\n{shown(expected, at)}\n  actual:\n{shown(actual, at)}")

    def assertRun(self, run, stdout, stderr, status):
        """Compares what a run wrote and its status at once, so that a failure shows all three."""
        expected, actual = (stdout, stderr, status), (run.stdout, run.stderr, run.returncode)
        if expected != actual:
            self.fail("the run differs\n" + "\n".join(
                f"  {what}\n    expected: {e!r}\n    actual:   {a!r}"
                for what, e, a in zip(("standard output", "standard error", "exit status"), expected, actual)))

    def assert_still_waiting(self, process):
        time.sleep(STILL_WAITING)
        self.assertIsNone(process.poll(), "did not wait for a key")


def text(raw):
    """Output as written in text mode, with its lines ending as on Linux.

    Windows ends each line in CR LF; this is the one place where that is undone.
    """
    return raw.replace(b"\r\n", b"\n") if WINDOWS else raw


class Run:
    """A finished run of the program."""

    def __init__(self, process):
        self.raw_stdout = process.stdout
        self.stdout = text(process.stdout or b"")
        self.stderr = text(process.stderr)
        self.returncode = process.returncode


def _sleep_of_session(session):
    """Where the processes of a session, and under wine every process of the suites' prefix, all sleep, what has
    woken them so far (as _sleep_of says); else None, and None where there is no /proc to tell."""
    members = _session_members(session)
    if members is None:
        return None
    wine = _wine_processes() if WINDOWS else []
    return _sleep_of([pid for pid, _ in members] + wine, uncounted=[pid for pid in wine if _is_wine_server(pid)])


class _Settling:
    """Whether a program waits for input: the same sleep, none woken, seen for SETTLED seconds in a row."""

    WHY = f"the program waits for input (it and all it could wait on slept {SETTLED} s unwoken)"

    def __init__(self):
        self.since = self.sleep = None

    def woke(self):
        """Something came, so what slept has woken."""
        self.since = self.sleep = None

    def settled(self, sleep, now):
        """Takes the sleep seen now; whether it has been the same for SETTLED seconds."""
        if sleep is None or sleep != self.sleep:
            self.since, self.sleep = (None if sleep is None else now), sleep
            return False
        return now - self.since >= SETTLED


def read_until(process, pipe, expected, before=b""):
    """Reads the program's output pipe until what came, after what came before, ends in the text expected (its
    line ends as text() gives them), and returns what came.

    Fails as soon as nothing more can come: the pipe ended; or the program,
    started in a session of its own, waits for input, asleep unwoken with all
    it could wait on for SETTLED seconds in which nothing came; or after
    TIMEOUT seconds.
    """
    shown = b""
    deadline = time.monotonic() + TIMEOUT
    settling = _Settling()
    while not text(before + shown).endswith(expected):
        if NATIVE_WINDOWS:  # no select for pipes there: read, and wait as long as it takes
            chunk = pipe.read(1)
            if not chunk:
                raise NeverCame(expected, "the program closed its output", before + shown)
            shown += chunk
            continue
        if select.select([pipe], [], [], 0.1)[0]:
            chunk = os.read(pipe.fileno(), 4096)
            if not chunk:
                raise NeverCame(expected, "the program closed its output", before + shown)
            shown += chunk
            settling.woke()
            continue
        now = time.monotonic()
        if now > deadline:
            raise NeverCame(expected, f"not in {TIMEOUT} s", before + shown)
        if settling.settled(_sleep_of_session(process.pid), now):
            raise NeverCame(expected, settling.WHY, before + shown)
    return shown


def hold_until_asleep(process, longest=5.0):
    """Waits until the session that process leads, and under wine the suites' prefix, has slept unwoken for
    SETTLED seconds, or for longest seconds where it never does, as a program that spins; returns the seconds
    waited. Where there is no /proc to tell, it waits longest."""
    settling = _Settling()
    start = time.monotonic()
    while True:
        now = time.monotonic()
        if now - start >= longest or settling.settled(_sleep_of_session(process.pid), now):
            return now - start
        time.sleep(0.05)


def processor_time_at_end(process):
    """Waits for the program to end, as its parent, and returns the processor time that it used, user and system,
    in seconds, as getrusage gives it; its status is then the process's returncode."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime


def run_piped(stdin, stdout=subprocess.PIPE, args=(), cwd=None, env=None):
    """Runs the program with stdin as its whole input: bytes, or a path to open as it; or an open descriptor,
    which is left open, its offset where the program left it; in the folder cwd, if given; with the settings
    env added to the fixed environment."""
    opened = os.open(stdin, os.O_RDONLY) if isinstance(stdin, str) else None
    given = stdin if isinstance(stdin, int) else opened
    process = subprocess.Popen(COMMAND + list(args), stdin=subprocess.PIPE if given is None else given,
                               stdout=stdout, stderr=subprocess.PIPE, env={**ENV, **(env or {})}, cwd=cwd,
                               start_new_session=not NATIVE_WINDOWS)
    try:
        out, err = process.communicate(None if given is not None else stdin, timeout=TIMEOUT)
        return Run(subprocess.CompletedProcess(process.args, process.returncode, out, err))
    finally:
        end_session(process)
        if opened is not None:
            os.close(opened)




def windows_path(path):
    """The path as the Windows program names it: under wine, on its drive Z:."""
    return path if NATIVE_WINDOWS else "Z:" + path.replace("/", "\\")


def helper(name, *arguments):
    """The command that runs the helper program tests/helpers/NAME.py with the arguments."""
    return [sys.executable, os.path.join(HELPERS, name + ".py"), *arguments]


def line_editing_mode(mode):
    """The mode that the job shell sets before "kill", from the one it started in: its own echo off."""
    mode = list(mode)
    mode[3] &= ~termios.ECHO
    return mode


def job_shell(puts_mode_back):
    """The command that runs the program under the job shell, which puts its own mode back or not."""
    return helper("job_shell", "puts-mode-back" if puts_mode_back else "leaves-mode") + COMMAND


def job_of(shell):
    """The program that the job shell runs."""
    with open(f"/proc/{shell.pid}/task/{shell.pid}/children") as children:
        return int(children.read().split()[0])


def _start_in_terminal(controlling, ignored):
    def start():
        # The child leads a session of its own; its standard input becomes
        # the session's controlling terminal, so Ctrl+C and Ctrl+Z reach it.
        if controlling:
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        # Every signal as an interactive shell leaves it, whatever the suite
        # was started with (a script's background job has SIGINT and SIGQUIT
        # ignored, nohup SIGHUP), but those the test names.
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
        for sig in signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}:
            try:
                signal.signal(sig, signal.SIG_IGN if sig in ignored else signal.SIG_DFL)
            except (OSError, ValueError):
                pass  # one that Python may not set
        # The signals that end the program with a core dump leave none behind.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return start


_CONSOLE_OUTPUT = re.compile(rb"\x1b\[(\??)(\d*)(?:;(\d*))?([A-Za-z])|\x1b\][^\x07]*\x07|\r|\n|[^\x1b\r\n]+")


def console_drawing(transcript):
    """The text that wine's console draws on a terminal, its lines ending in LF.

    It writes a blank by erasing the line's rest and moving past it, hides the
    cursor around each write, and ends a line with CR CR LF. A window title
    (which wine's cmd sets) is not drawn.
    """
    lines, row, column = [bytearray()], 0, 0
    for token in _CONSOLE_OUTPUT.finditer(transcript):
        private, count, second, command = token.groups()
        if token[0].startswith(b"\x1b]"):
            pass  # the window's title
        elif token[0] == b"\r":
            column = 0
        elif token[0] == b"\n":
            row += 1
        elif command == b"K":
            del lines[row][column:]
        elif command == b"C":
            column += int(count or 1)
        elif command == b"H":
            row, column = int(count or 1) - 1, int(second or 1) - 1
        elif command in (b"h", b"l") and private:
            pass  # the cursor shown or hidden
        elif command:
            raise AssertionError(f"the console wrote {token[0]!r}, which is not understood here")
        else:
            column += len(token[0])
            lines[row][column - len(token[0]):column] = token[0]
        while len(lines) <= row:
            lines.append(bytearray())
        lines[row] += b" " * (column - len(lines[row]))
    return b"\n".join(lines)


class Terminal:
    """The program in a pseudo-terminal, with standard input, output and error on it.

    The terminal is the program's controlling one, where Ctrl+C and Ctrl+Z
    reach it, unless controlling is false. The signals in ignored start
    ignored, as nohup starts a program with SIGHUP. It starts in the folder
    cwd, if given. Standard error goes to stderr, if given, as standard output
    to stdout: there, what is written after a hang-up can still be read.

    The test keeps the terminal's own end open too, to read its settings and
    what is left in its input after the program has gone.
    """

    def __init__(self, stdin=None, argv=None, stdout=None, controlling=True, ignored=(), cwd=None, stderr=None):
        self.master, self.slave = os.openpty()
        if WINDOWS:
            # Wine's console takes its width from the terminal, 80 columns where
            # it has none, and breaks longer lines; none of the dialogue's is.
            fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        self.mode_before = termios.tcgetattr(self.slave)
        self.transcript = b""
        self.process = subprocess.Popen(
            argv or COMMAND, stdin=self.slave if stdin is None else stdin,
            stdout=self.slave if stdout is None else stdout, stderr=self.slave if stderr is None else stderr,
            env=ENV, cwd=cwd,
            start_new_session=True, preexec_fn=_start_in_terminal(stdin is None and controlling, ignored))

    def close(self):
        end_session(self.process)
        if self.master is not None:
            os.close(self.master)
        os.close(self.slave)

    def hang_up(self):
        """Closes the terminal's own end, as closing its window does."""
        os.close(self.master)
        self.master = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, data):
        os.write(self.master, data)

    def _read(self, deadline):
        ready, _, _ = select.select([self.master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return False
        self.transcript += os.read(self.master, 4096)
        return True

    def screen(self):
        """What the terminal shows: the transcript, or under wine what its console drew.

        qemu says so on the terminal when a signal ends the program with a
        core dump; that line is the emulator's, not the program's.
        """
        if WINDOWS:
            return console_drawing(self.transcript)
        return re.sub(rb"qemu: uncaught target signal [^\r\n]*\r\n", b"", self.transcript) if QEMU else self.transcript

    def _sleep(self):
        """Where the program, and every process it could be waiting on, sleeps with nothing typed left unread,
        what has woken them so far (as _sleep_of says); else None."""
        if struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]:
            return None
        return _sleep_of_session(self.process.pid)

    def _wait_for(self, done, timeout=TIMEOUT):
        """Reads the terminal until done() is true; else says why nothing more can come.

        That is once the program has ended and its output is read; once it
        waits for input, asleep with all it could wait on, none woken, for
        SETTLED seconds in which nothing came; or after timeout seconds.
        """
        deadline = time.monotonic() + timeout
        settling = _Settling()
        looked = 0.0
        while True:
            # Seen ended before done() is asked, so that all it wrote is read by then.
            ended = self.process.poll() is not None
            if done():
                return None
            if self._read(min(deadline, time.monotonic() + 0.02)):
                settling.woke()
                continue
            now = time.monotonic()
            if ended:
                return f"the program ended with status {self.process.returncode}"
            if now > deadline:
                return f"not in {timeout} s"
            if now - looked < 0.1:
                continue  # the processes are looked at ten times a second
            looked = now
            if settling.settled(self._sleep(), now):
                return settling.WHY

    def expect(self, text):
        """Reads the screen until text has appeared on it; fails as soon as it cannot come."""
        why = self._wait_for(lambda: text in self.screen())
        if why is not None:
            NEVER_CAME.setdefault(text, self.screen())
            raise NeverCame(text, why, self.screen())

    def expect_reading(self):
        """Waits until the program sleeps waiting for input, all that was typed read; fails as soon as it ends."""
        why = self._wait_for(lambda: False)
        if why != _Settling.WHY:
            raise AssertionError(f"the program did not wait for input: {why}; the screen shows:\n{shown(self.screen())}")

    def shown(self):
        """The screen with everything that has come so far."""
        while self._read(time.monotonic()):
            pass
        return self.screen()

    def expect_keys_read_one_by_one(self):
        """Waits until the terminal no longer collects whole lines.

        Wine's console switches the terminal when the program first reads;
        a line typed before then would be echoed twice.
        """
        deadline = time.monotonic() + TIMEOUT
        while self.mode()[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise AssertionError("the terminal still collects lines")
            time.sleep(0.01)

    def finish(self, timeout=TIMEOUT):
        """Waits for the program to end; returns its status, the screen read to the end."""
        why = self._wait_for(lambda: self.process.poll() is not None, timeout)
        if why is not None:
            raise AssertionError(f"the program did not end: {why}; the screen shows:\n{shown(self.screen())}")
        while self._read(time.monotonic() + 0.2):
            pass
        return self.process.returncode

    def mode(self):
        return termios.tcgetattr(self.slave)

    def without(self, input_flags=0, local_flags=0):
        """Clears those flags of the terminal's input and local modes, as a line editor leaves it for a program
        that it starts; returns the mode as the terminal gives it back, its VMIN and VTIME as numbers."""
        mode = self.mode()
        mode[0] &= ~input_flags
        mode[3] &= ~local_flags
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        return self.mode()

    def leftover_input(self):
        """What the program left unread in the terminal's input, ahead of a line break typed now."""
        self.send(b"\n")
        ready, _, _ = select.select([self.slave], [], [], TIMEOUT)
        return os.read(self.slave, 4096)[:-1] if ready else b"<nothing readable>"
