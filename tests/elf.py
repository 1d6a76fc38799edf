"""An ELF program's headers, read as the loader reads them: the shipped program's checks and the packages' both ask them."""

import struct

ET_EXEC, ET_DYN = 2, 3
PT_LOAD, PT_DYNAMIC, PT_INTERP = 1, 2, 3
PT_GNU_STACK, PT_GNU_RELRO = 0x6474E551, 0x6474E552
PF_X = 1
DT_NULL, DT_NEEDED, DT_STRTAB, DT_FLAGS, DT_FLAGS_1 = 0, 1, 5, 30, 0x6FFFFFFB
DF_BIND_NOW = 0x8
DF_1_NOW, DF_1_PIE = 0x1, 0x08000000


def c_string(data, at):
    return data[at:data.index(b"\0", at)].decode("ascii")


class Elf:
    """An ELF program's type, segments and dynamic entries, of either word size
    and byte order."""

    def __init__(self, data):
        if data[:4] != b"\x7fELF" or data[4] not in (1, 2) or data[5] not in (1, 2):
            raise ValueError("not an ELF file")
        wide = data[4] == 2
        order = "<" if data[5] == 1 else ">"
        self.type = struct.unpack_from(order + "H", data, 16)[0]
        if wide:
            phoff, = struct.unpack_from(order + "Q", data, 32)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 54)
        else:
            phoff, = struct.unpack_from(order + "I", data, 28)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 42)
        # (type, flags, offset, address, size in the file)
        self.segments = []
        for at in range(phoff, phoff + phentsize * phnum, phentsize):
            if wide:
                kind, flags, offset, address, _, size = struct.unpack_from(order + "IIQQQQ", data, at)
            else:
                kind, offset, address, _, size, _, flags = struct.unpack_from(order + "IIIIIII", data, at)
            self.segments.append((kind, flags, offset, address, size))
        # {tag: [values]}
        self.dynamic = {}
        for kind, _, offset, _, size in self.segments:
            if kind != PT_DYNAMIC:
                continue
            entry = order + ("qQ" if wide else "iI")
            for at in range(offset, offset + size, struct.calcsize(entry)):
                tag, value = struct.unpack_from(entry, data, at)
                if tag == DT_NULL:
                    break
                self.dynamic.setdefault(tag, []).append(value)
        self.needed = []
        if DT_NEEDED in self.dynamic:
            strings = self.file_offset(self.dynamic[DT_STRTAB][0])
            self.needed = [c_string(data, strings + name) for name in self.dynamic[DT_NEEDED]]

    def file_offset(self, address):
        for kind, _, offset, start, size in self.segments:
            if kind == PT_LOAD and start <= address < start + size:
                return offset + address - start
        raise ValueError(f"address {address:#x} is in no loaded segment")

    def has(self, segment):
        return any(kind == segment for kind, *_ in self.segments)

    def flag(self, tag, bit):
        return any(value & bit for value in self.dynamic.get(tag, []))
