"""A system call's failure injected into the program, as on a terminal that has gone (tests/helpers/fail_with_eio.py);
the terminal suite and the texts' check both bring it about."""

import platform
import sys

import harness

# An ioctl that sets a terminal's mode and flushes its input (tcsetattr's
# TCSAFLUSH), and a read of standard input.
REFUSE_TERMINAL_MODE = harness.helper("fail_with_eio", "16", "54", "1", "0x5404")
REFUSE_READING = harness.helper("fail_with_eio", "0", "3", "0", "0")
INJECTS_FAILURES = platform.machine() in ("x86_64", "i686", "i386") and sys.platform.startswith("linux")
