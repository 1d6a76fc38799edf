"""The release program runs on its own: it needs no library that the system lacks.

Started as `python3 self_contained_test.py OBJDUMP PROGRAM`.
"""

import re
import subprocess
import sys
import unittest

# DLLs that every Windows installation has.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "user32.dll", "advapi32.dll"}


class SelfContained(unittest.TestCase):
    def test_needs_no_library_beyond_the_system(self):
        headers = subprocess.run([OBJDUMP, "-p", PROGRAM], check=True, capture_output=True, text=True).stdout
        if "file format pei-" in headers:
            dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
            self.assertIn("kernel32.dll", dlls, "no import table read")
            foreign = {d for d in dlls - WINDOWS_DLLS if not d.startswith("api-ms-win-")}
            self.assertEqual(set(), foreign, "DLLs that Windows does not have")
        else:
            self.assertEqual([], re.findall(r"^\s*NEEDED\s+(\S+)", headers, re.M), "shared libraries needed")
            self.assertFalse(re.search(r"^\s*INTERP ", headers, re.M), "a dynamic loader is needed")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} OBJDUMP PROGRAM [unittest arguments]")
    OBJDUMP, PROGRAM = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
