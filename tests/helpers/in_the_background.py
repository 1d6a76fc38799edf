"""Runs a program in a process group of its own, not the terminal's foreground
one, with SIGTTIN ignored, and ends as it ends:

    in_the_background.py PROGRAM [ARGUMENT]...
"""

import os
import signal
import sys

pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTIN, signal.SIG_IGN)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
