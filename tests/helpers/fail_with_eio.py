"""Runs a program with a system call's failure injected, as on a terminal that has gone:

    fail_with_eio.py CALL_X86_64 CALL_I386 ARGUMENT VALUE PROGRAM [ARGUMENT]...

A seccomp filter makes the system call (its numbers on x86-64 and on i386)
fail with EIO when its argument numbered ARGUMENT (from 0) has the low half
VALUE; the filter holds for whatever PROGRAM forks too. Numbers may be written
in hexadecimal (0x...).
"""

import ctypes
import os
import struct
import sys

LD_ABS, JEQ, RET = 0x20, 0x15, 0x06
ALLOW, EIO = 0x7FFF0000, 0x00050000 | 5
ARCH_X86_64, ARCH_I386 = 0xC000003E, 0x40000003
call_64, call_32, argument, value = (int(sys.argv.pop(1), 0) for _ in range(4))
code = [                              # jumps count the instructions skipped
    (LD_ABS, 0, 0, 4),                # the calling convention
    (JEQ, 0, 2, ARCH_X86_64),
    (LD_ABS, 0, 0, 0),                # x86-64: the system call
    (JEQ, 3, 6, call_64),
    (JEQ, 0, 5, ARCH_I386),
    (LD_ABS, 0, 0, 0),                # i386: the system call
    (JEQ, 0, 3, call_32),
    (LD_ABS, 0, 0, 16 + 8 * argument),  # the argument's low half
    (JEQ, 0, 1, value),
    (RET, 0, 0, EIO),
    (RET, 0, 0, ALLOW),
]
filters = ctypes.create_string_buffer(b"".join(struct.pack("HBBI", *c) for c in code))
program = struct.pack("HP", len(code), ctypes.addressof(filters))
libc = ctypes.CDLL(None, use_errno=True)
PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP, SECCOMP_MODE_FILTER = 38, 22, 2
if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) or libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER,
                                                             ctypes.c_char_p(program), 0, 0):
    sys.exit(f"no filter: {os.strerror(ctypes.get_errno())}")
os.execv(sys.argv[1], sys.argv[1:])
