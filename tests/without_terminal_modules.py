"""Runs a suite as on a system that has no fcntl and no termios, such as Windows:

    python3 without_terminal_modules.py SUITE.py [suite arguments]

The suite must start all the same, and skip what needs a pseudo-terminal.
"""

import os
import runpy
import sys

for module in ("fcntl", "termios"):
    sys.modules[module] = None  # import then raises ImportError

suite = os.path.abspath(sys.argv.pop(1))
sys.path.insert(0, os.path.dirname(suite))
runpy.run_path(suite, run_name="__main__")
