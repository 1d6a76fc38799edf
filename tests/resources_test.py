"""What the Windows program tells Explorer about itself, read back from the .exe.

    python3 resources_test.py VERSION SOURCE_DATE_EPOCH PROGRAM.exe

Its version resource, its manifest and its icon, read from the PE file's
resource section with nothing but the standard library, and the time in its
header.
"""

import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import facts

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
DATA_DIRECTORIES = {0x10B: 96, 0x20B: 112}  # PE32, PE32+: where they sit in the optional header
# The PE file header's machine, as a manifest names the processor.
MANIFEST_PROCESSORS = {0x14C: "x86", 0x8664: "amd64", 0xAA64: "arm64"}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


SERBIAN_LATIN_SERBIA = 0x241A
WINDOWS_1250 = 1250


def pe_header(image):
    """Where the PE signature is."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return pe


def resources(image):
    """The resources of a PE image: {(type, id): bytes} of the first language of
    each, and {(type, id): that language}."""
    pe = pe_header(image)
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    # The data directories follow the optional header's fields, which are
    # 16 bytes fewer in a 32-bit file, whose addresses are narrower.
    magic = struct.unpack_from("<H", image, optional)[0]
    if magic not in DATA_DIRECTORIES:
        raise ValueError(f"not a PE32 or PE32+ file: optional header magic {magic:#x}")
    resource_rva = struct.unpack_from("<I", image, optional + DATA_DIRECTORIES[magic] + 2 * 8)[0]
    table = [struct.unpack_from("<8sIIII", image, optional + optional_size + 40 * i) for i in range(sections)]

    def offset(rva):
        for _, size, address, raw_size, raw in table:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section")

    root = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", image, root + directory)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", image, root + directory + 16 + 8 * i)
            yield name, target

    found, languages = {}, {}
    for kind, types in entries(0):
        for name, names in entries(types & 0x7FFFFFFF):
            language, leaf = next(entries(names & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", image, root + leaf)
            found[(kind, name)] = image[offset(rva):offset(rva) + size]
            languages[(kind, name)] = language
    return found, languages


def machine(image):
    """The processor a PE image is for, from its file header."""
    return struct.unpack_from("<H", image, pe_header(image) + 4)[0]


def version_strings(block):
    """The fixed version, the strings, the string table's name and the
    translation of a VS_VERSIONINFO block."""
    strings = {}

    def walk(at, end):
        while at < end:
            length, value_length, text = struct.unpack_from("<HHH", block, at)
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            value_size = value_length * 2 if text else value_length
            if key == "VS_VERSION_INFO":
                strings["(fixed)"] = struct.unpack_from("<13I", block, value_at)
            elif key == "Translation":
                strings["(translation)"] = struct.unpack_from("<HH", block, value_at)
            elif re.fullmatch("[0-9A-Fa-f]{8}", key) and not value_length:
                strings["(table)"] = key
            elif text and value_length:
                strings[key] = block[value_at:value_at + value_size].decode("utf-16-le").rstrip("\0")
            walk((value_at + value_size + 3) & ~3, at + length)
            at = (at + length + 3) & ~3

    walk(0, len(block))
    return strings


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PROGRAM, "rb") as file:
            cls.image = file.read()
        cls.found, cls.languages = resources(cls.image)
        cls.machine = machine(cls.image)

    def test_version(self):
        strings = version_strings(self.found[(RT_VERSION, 1)])
        self.assertEqual({
            "FileDescription": "Povrsina, obim i dijagonala pravougaonika",
            "ProductName": "pravougaonik",
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "LegalCopyright": BUILT.copyright,
            "CompanyName": BUILT.authors,
            "OriginalFilename": "pravougaonik.exe",
        }, {key: strings.get(key) for key in ("FileDescription", "ProductName", "FileVersion", "ProductVersion",
                                              "LegalCopyright", "CompanyName", "OriginalFilename")})
        fixed = strings["(fixed)"]
        self.assertEqual(0xFEEF04BD, fixed[0], "no fixed version information")
        major, minor, patch = map(int, VERSION.split("."))
        self.assertEqual(((major << 16) | minor, patch << 16), (fixed[2], fixed[3]), "file version")
        self.assertEqual(((major << 16) | minor, patch << 16), (fixed[4], fixed[5]), "product version")

    def test_language_is_serbian_latin(self):
        # 0x081A would be Serbo-Croatian (Cyrillic) to the tools that name it.
        strings = version_strings(self.found[(RT_VERSION, 1)])
        self.assertEqual(f"{SERBIAN_LATIN_SERBIA:04X}{WINDOWS_1250:04X}", strings.get("(table)"), "string table")
        self.assertEqual((SERBIAN_LATIN_SERBIA, WINDOWS_1250), strings.get("(translation)"), "translation")
        self.assertEqual(SERBIAN_LATIN_SERBIA, self.languages[(RT_VERSION, 1)], "the resource's language")

    def test_time_stamp_is_source_date_epoch(self):
        # The time of the link would make every build of the same sources differ.
        stamp = struct.unpack_from("<I", self.image, pe_header(self.image) + 8)[0]
        self.assertEqual(EPOCH, stamp)

    def test_manifest(self):
        manifest = ElementTree.fromstring(self.found[(RT_MANIFEST, 1)])
        # Windows refuses to start a program whose manifest names another processor.
        identity = [e.get("processorArchitecture") for e in manifest if e.tag.endswith("}assemblyIdentity")]
        self.assertEqual([MANIFEST_PROCESSORS.get(self.machine, hex(self.machine))], identity,
                         "the processor the manifest names")
        levels = [e.get("level") for e in manifest.iter() if e.tag.endswith("}requestedExecutionLevel")]
        self.assertEqual(["asInvoker"], levels)
        supported = {e.get("Id") for e in manifest.iter() if e.tag.endswith("}supportedOS")}
        self.assertEqual(sorted(SUPPORTED_OS.values()), sorted(SUPPORTED_OS.get(i, i) for i in supported))

    def test_icon(self):
        group = self.found[(RT_GROUP_ICON, 1)]
        _, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual(1, kind, "not an icon group")
        sizes = []
        for i in range(count):
            width, height, _, _, _, bits, size, icon = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            self.assertEqual(size, len(self.found[(RT_ICON, icon)]), f"icon {icon}")
            sizes.append((width or 256, height or 256, bits))
        self.assertEqual([(16, 16, 32), (32, 32, 32), (48, 48, 32), (256, 256, 32)], sizes)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(f"usage: {sys.argv[0]} VERSION SOURCE_DATE_EPOCH PROGRAM.exe [unittest arguments]")
    VERSION, EPOCH, PROGRAM = sys.argv.pop(1), int(sys.argv.pop(1)), sys.argv.pop(1)
    BUILT = facts.build(PROGRAM)
    unittest.main(verbosity=2)
