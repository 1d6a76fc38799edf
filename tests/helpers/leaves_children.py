"""Leaves two children behind, each ignoring every signal that can be ignored,
one in its own process group as a shell's job is; says where they are (their
process ids, on one line) before it ends.
"""

import os
import signal
import time

pids = []
for own_group in (False, True):
    pid = os.fork()
    if pid == 0:
        if own_group:
            os.setpgid(0, 0)
        for sig in signal.valid_signals():
            try:
                signal.signal(sig, signal.SIG_IGN)
            except (OSError, ValueError):
                pass  # SIGKILL and SIGSTOP
        while True:
            time.sleep(1)
    pids.append(pid)
print(*pids, flush=True)
