"""What a package holds: the build installed into a scratch folder, as CPack does.

    python3 installed_test.py CMAKE BUILD_TREE VERSION tgz|deb|zip
"""

import gzip
import os
import subprocess
import sys
import tempfile
import unittest

# The files each package holds, under the install prefix.
LAYOUTS = {
    "tgz": {"bin/pravougaonik", "share/man/man1/pravougaonik.1", "share/doc/pravougaonik/README.md",
            "share/doc/pravougaonik/LICENSE"},
    "deb": {"bin/pravougaonik", "share/man/man1/pravougaonik.1.gz", "share/doc/pravougaonik/copyright",
            "share/doc/pravougaonik/changelog.gz"},
    "zip": {"pravougaonik.exe", "README.txt", "LICENSE.txt"},
}


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        subprocess.run([CMAKE, "--install", BUILD_TREE, "--prefix", cls.scratch.name],
                       check=True, stdout=subprocess.DEVNULL)
        cls.root = cls.scratch.name

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def read(self, name):
        with open(os.path.join(self.root, name), "rb") as file:
            return file.read()

    def test_files(self):
        found = {os.path.relpath(os.path.join(folder, name), self.root).replace(os.sep, "/")
                 for folder, _, names in os.walk(self.root) for name in names}
        self.assertEqual(LAYOUTS[KIND], found)

    def test_licence(self):
        licence = {"tgz": "share/doc/pravougaonik/LICENSE", "deb": "share/doc/pravougaonik/copyright",
                   "zip": "LICENSE.txt"}[KIND]
        text = self.read(licence).replace(b"\r\n", b"\n")
        self.assertIn(b"Copyright (c) 2026 the pravougaonik authors", text.replace(b"\n .\n", b"\n\n"))
        self.assertIn(b"Permission is hereby granted, free of charge", text)
        if KIND == "deb":
            # The machine-readable format, the licence text indented under it.
            self.assertTrue(text.startswith(b"Format: https://www.debian.org/doc/packaging-manuals/"
                                            b"copyright-format/1.0/\n"), text[:80])
            self.assertIn(b"\nFiles: *\nCopyright: 2026 the pravougaonik authors\nLicense: Expat\n MIT License\n .\n",
                          text)

    def test_texts_end_lines_as_the_platform_does(self):
        if KIND != "zip":
            self.skipTest("Linux texts end in LF")
        for name in ("README.txt", "LICENSE.txt"):
            text = self.read(name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), f"{name}: a line not ended in CR LF")
            self.assertTrue(text.isascii(), f"{name}: not plain ASCII")

    def test_debian_changelog_and_manual_page_compressed(self):
        if KIND != "deb":
            self.skipTest("only Debian compresses them")
        changelog = gzip.decompress(self.read("share/doc/pravougaonik/changelog.gz"))
        self.assertTrue(changelog.startswith(b"pravougaonik (%s) " % VERSION.encode()), changelog[:40])
        self.assertIn(b".SH NAME\npravougaonik \\- ", gzip.decompress(self.read("share/man/man1/pravougaonik.1.gz")))


if __name__ == "__main__":
    if len(sys.argv) < 5 or sys.argv[4] not in LAYOUTS:
        sys.exit(f"usage: {sys.argv[0]} CMAKE BUILD_TREE VERSION tgz|deb|zip [unittest arguments]")
    CMAKE, BUILD_TREE, VERSION, KIND = (sys.argv.pop(1) for _ in range(4))
    unittest.main(verbosity=2)
