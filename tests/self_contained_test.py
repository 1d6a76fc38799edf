"""What the shipped program is made of, read from its headers by objdump.

    python3 self_contained_test.py [--self-contained] [--fixed-address] [--hardened] OBJDUMP PROGRAM

--self-contained: it needs no library that the system lacks.
--hardened: it has the platform's protections: on Linux a position-independent
executable with read-only relocations bound at load and a stack that cannot be
executed; on Windows ASLR (with high entropy for a 64-bit program) and DEP.
--fixed-address: the C library has no static PIE for this processor, so the
program is a static executable at a fixed address instead, with the rest of
the hardening.
"""

import re
import subprocess
import sys
import unittest

# DLLs that every Windows installation has.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "user32.dll", "advapi32.dll"}
DF_BIND_NOW = 0x8
DF_1_NOW, DF_1_PIE = 0x1, 0x08000000
CHECKS = set()


def headers():
    return subprocess.run([OBJDUMP, "-f", "-p", PROGRAM], check=True, capture_output=True, text=True).stdout


def dynamic_entry(text, name):
    found = re.search(rf"^\s*{name}\s+(0x[0-9a-f]+)", text, re.M)
    return int(found.group(1), 16) if found else 0


class Shipped(unittest.TestCase):
    def setUp(self):
        self.headers = headers()
        self.windows = "file format pei-" in self.headers

    def test_needs_no_library_beyond_the_system(self):
        if "--self-contained" not in CHECKS:
            self.skipTest("not linked to stand alone")
        if self.windows:
            dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
            self.assertIn("kernel32.dll", dlls, "no import table read")
            foreign = {d for d in dlls - WINDOWS_DLLS if not d.startswith("api-ms-win-")}
            self.assertEqual(set(), foreign, "DLLs that Windows does not have")
        else:
            self.assertEqual([], re.findall(r"^\s*NEEDED\s+(\S+)", self.headers, re.M), "shared libraries needed")
            self.assertFalse(re.search(r"^\s*INTERP ", self.headers, re.M), "a dynamic loader is needed")

    def test_hardened(self):
        if "--hardened" not in CHECKS:
            self.skipTest("not built hardened")
        if self.windows:
            # A 32-bit program has no room for high-entropy addresses.
            flags = ["DYNAMIC_BASE", "NX_COMPAT"]
            if "file format pei-i386" not in self.headers:
                flags.append("HIGH_ENTROPY_VA")
            for flag in flags:
                self.assertRegex(self.headers, rf"(?m)^\s+{flag}$", f"DllCharacteristics lack {flag}")
            return
        file_header = self.headers.split("Program Header")[0]
        if "--fixed-address" in CHECKS:
            # Static, with nothing to bind at load.
            self.assertIn("EXEC_P", file_header, "not an executable at a fixed address")
            self.assertNotIn("DYNAMIC", file_header, "position-independent after all: drop --fixed-address")
        else:
            # A position-independent executable is a shared object to objdump.
            self.assertIn("DYNAMIC", file_header, "not position-independent")
            self.assertTrue(dynamic_entry(self.headers, "FLAGS_1") & DF_1_PIE, "not marked as an executable PIE")
            self.assertTrue(dynamic_entry(self.headers, "FLAGS") & DF_BIND_NOW,
                            "symbols not bound at load (BIND_NOW)")
            self.assertTrue(dynamic_entry(self.headers, "FLAGS_1") & DF_1_NOW, "symbols not bound at load (NOW)")
        self.assertRegex(self.headers, r"(?m)^\s*RELRO ", "no read-only relocations (RELRO)")
        stack = re.search(r"(?m)^\s*STACK .*\n.*flags (\S+)", self.headers)
        self.assertIsNotNone(stack, "no stack segment")
        self.assertNotIn("x", stack.group(1), "the stack can be executed")


if __name__ == "__main__":
    while len(sys.argv) > 1 and sys.argv[1].startswith("--"):
        CHECKS.add(sys.argv.pop(1))
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} [--self-contained] [--fixed-address] [--hardened] OBJDUMP PROGRAM "
                 "[unittest arguments]")
    OBJDUMP, PROGRAM = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
