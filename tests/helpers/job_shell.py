"""A shell's job control, reduced to one job, for the terminal suite:

    job_shell.py puts-mode-back|leaves-mode PROGRAM [ARGUMENT]...

It runs the program in a process group of its own in the foreground. Each
time the program stops, it takes the terminal back, puts its own mode back if
told to, as bash does (dash leaves the terminal as the job left it), says
"[stopped]" and reads one command: "fg" continues the job in the foreground;
"bg" says "[running]" and continues it in the background, where reading the
terminal stops it again; "kill" ends it as `kill %1` does, with SIGTERM and
SIGCONT, leaving it in the background, once the shell has set a mode of its
own, as a line editor does (harness.line_editing_mode). What is typed after
the command stays for the shell. It ends with the job's status, 128 and the
signal's number where a signal ended it.
"""

import os
import signal
import sys
import termios

signal.signal(signal.SIGTTOU, signal.SIG_IGN)
own_mode = termios.tcgetattr(0)
line_editing = termios.tcgetattr(0)
line_editing[3] &= ~termios.ECHO
puts_mode_back = sys.argv.pop(1) == "puts-mode-back"
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    # As a shell starts a job: Python's own ignored signals back to their defaults.
    for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(sig, signal.SIG_DFL)
    os.execvp(sys.argv[1], sys.argv[1:])
try:
    os.setpgid(pid, pid)
    os.tcsetpgrp(0, pid)
except OSError:
    pass  # the child got there first
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
    os.tcsetpgrp(0, os.getpgrp())
    if puts_mode_back:
        termios.tcsetattr(0, termios.TCSADRAIN, own_mode)
    print("[stopped]", flush=True)
    # One line, as the terminal collects it, read even where the terminal was
    # left non-blocking, which the job finds as it was.
    blocking = os.get_blocking(0)
    os.set_blocking(0, True)
    command = os.read(0, 4096)
    os.set_blocking(0, blocking)
    if command == b"kill\n":
        termios.tcsetattr(0, termios.TCSANOW, line_editing)
        os.killpg(pid, signal.SIGTERM)
    elif command == b"bg\n":
        print("[running]", flush=True)
    else:
        os.tcsetpgrp(0, pid)
    os.killpg(pid, signal.SIGCONT)
sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
