"""What the shipped program is made of, read from its own ELF or PE headers.

    python3 self_contained_test.py [--self-contained] [--fixed-address] [--hardened] PROGRAM

--self-contained: it needs no library that the system lacks.
--hardened: it has the platform's protections: on Linux a position-independent
executable with read-only relocations bound at load and a stack that cannot be
executed; on Windows ASLR (with high entropy for a 64-bit program) and DEP.
--fixed-address: the C library has no static PIE for this processor, so the
program is a static executable at a fixed address instead, with the rest of
the hardening.

The headers are read here, not from a tool's text, which differs between
binutils and LLVM.
"""

import struct
import sys
import unittest

from elf import (DF_1_NOW, DF_1_PIE, DF_BIND_NOW, DT_FLAGS, DT_FLAGS_1, ET_DYN, ET_EXEC, PF_X, PT_GNU_RELRO,
                 PT_GNU_STACK, PT_INTERP, Elf, c_string)

# DLLs that every Windows installation has.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "user32.dll", "advapi32.dll"}
IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_PLUS = 0x20B
DLL_CHARACTERISTICS = {"HIGH_ENTROPY_VA": 0x20, "DYNAMIC_BASE": 0x40, "NX_COMPAT": 0x100}
CHECKS = set()


class Pe:
    """A PE program's processor, DllCharacteristics and imported DLLs."""

    def __init__(self, data):
        pe, = struct.unpack_from("<I", data, 0x3C)
        if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, sections = struct.unpack_from("<HH", data, pe + 4)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        self.wide = magic == PE32_PLUS
        self.characteristics, = struct.unpack_from("<H", data, optional + 70)
        directories = optional + (112 if self.wide else 96)
        imports, _ = struct.unpack_from("<II", data, directories + 8)  # the second directory
        # (address, size, offset in the file)
        self.sections = []
        for at in range(optional + optional_size, optional + optional_size + 40 * sections, 40):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((address, max(size, raw_size), raw))
        self.dlls = []
        at = self.file_offset(imports) if imports else None
        while at is not None:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", data, at)
            if not (lookup or name or thunks):
                break
            self.dlls.append(c_string(data, self.file_offset(name)))
            at += 20

    def file_offset(self, address):
        for start, size, raw in self.sections:
            if start <= address < start + size:
                return raw + address - start
        raise ValueError(f"address {address:#x} is in no section")


def read_program():
    with open(PROGRAM, "rb") as file:
        data = file.read()
    return Pe(data) if data[:2] == b"MZ" else Elf(data)


class Shipped(unittest.TestCase):
    def setUp(self):
        self.program = read_program()
        self.windows = isinstance(self.program, Pe)

    def test_needs_no_library_beyond_the_system(self):
        if "--self-contained" not in CHECKS:
            self.skipTest("not linked to stand alone")
        if self.windows:
            dlls = {name.lower() for name in self.program.dlls}
            self.assertIn("kernel32.dll", dlls, "no import table read")
            foreign = {d for d in dlls - WINDOWS_DLLS if not d.startswith("api-ms-win-")}
            self.assertEqual(set(), foreign, "DLLs that Windows does not have")
        else:
            self.assertEqual([], self.program.needed, "shared libraries needed")
            self.assertFalse(self.program.has(PT_INTERP), "a dynamic loader is needed")

    def test_hardened(self):
        if "--hardened" not in CHECKS:
            self.skipTest("not built hardened")
        program = self.program
        if self.windows:
            # A 32-bit program has no room for high-entropy addresses.
            flags = ["DYNAMIC_BASE", "NX_COMPAT"]
            if program.machine != IMAGE_FILE_MACHINE_I386:
                self.assertTrue(program.wide, "a 64-bit program without a PE32+ header")
                flags.append("HIGH_ENTROPY_VA")
            for flag in flags:
                self.assertTrue(program.characteristics & DLL_CHARACTERISTICS[flag], f"DllCharacteristics lack {flag}")
            return
        if "--fixed-address" in CHECKS:
            # Static, with nothing to bind at load.
            self.assertEqual(ET_EXEC, program.type, "not an executable at a fixed address")
        else:
            # A position-independent executable is a shared object in its header.
            self.assertEqual(ET_DYN, program.type, "not position-independent")
            self.assertTrue(program.flag(DT_FLAGS_1, DF_1_PIE), "not marked as an executable PIE")
            self.assertTrue(program.flag(DT_FLAGS, DF_BIND_NOW), "symbols not bound at load (BIND_NOW)")
            self.assertTrue(program.flag(DT_FLAGS_1, DF_1_NOW), "symbols not bound at load (NOW)")
        self.assertTrue(program.has(PT_GNU_RELRO), "no read-only relocations (RELRO)")
        stacks = [flags for kind, flags, *_ in program.segments if kind == PT_GNU_STACK]
        self.assertEqual(1, len(stacks), "no stack segment")
        self.assertFalse(stacks[0] & PF_X, "the stack can be executed")


if __name__ == "__main__":
    while len(sys.argv) > 1 and sys.argv[1].startswith("--"):
        CHECKS.add(sys.argv.pop(1))
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} [--self-contained] [--fixed-address] [--hardened] PROGRAM [unittest arguments]")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
