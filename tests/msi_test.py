"""The Windows installer, as a user meets it under wine.

    python3 msi_test.py CPACK BUILD_TREE VERSION SOURCE_DATE_EPOCH [--emulator COMMAND]... [unittest arguments]

The packages made from the build into a scratch folder, the .msi read back
with msiinfo, then, in the tests' wine prefix (WINEPREFIX): an older version
installed, this one installed over it, the installed program run, an older
one refused, and this one uninstalled, each as `msiexec ... /qn` does it.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import facts  # noqa: E402
import harness  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = ["README.txt", "LICENSE.txt", "CHANGELOG.txt"]
UPGRADE_CODE = "{17FA8B09-1108-4555-B5EC-544F194108AA}"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
TIMEOUT = 300
# Winemenubuilder would copy each Start menu entry to the desktop of the
# machine that runs the tests, outside the prefix. Without TMPDIR, as the
# suites' wine server was started: with it, wine would start a server of its
# own, whose folder it leaves in TMPDIR.
WINE_ENV = {**{k: v for k, v in os.environ.items() if k != "TMPDIR"},
            "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "winemenubuilder.exe=d"}


def msiinfo(*arguments):
    # In UTC, as the times it prints are local ones.
    return subprocess.run(["msiinfo", *arguments], check=True, capture_output=True,
                          env={**os.environ, "TZ": "UTC"}).stdout.decode()


def table(msi, name):
    """A table of the .msi as rows of columns, without its three header lines."""
    return [line.split("\t") for line in msiinfo("export", msi, name).splitlines()[3:]]


class Installer(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        folder = os.path.join(cls.scratch.name, "packages")
        subprocess.run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackConfig.cmake"), "-B", folder],
                       check=True, stdout=subprocess.DEVNULL)
        (cls.msi,) = [os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".msi")]
        (zip_name,) = [n for n in os.listdir(folder) if n.endswith(".zip")]
        with zipfile.ZipFile(os.path.join(folder, zip_name)) as archive:
            top = zip_name[:-len(".zip")]
            cls.files = {name: archive.read(f"{top}/{name}") for name in ["pravougaonik.exe"] + TEXTS}
        cls.x64 = "x64;" in msiinfo("suminfo", cls.msi)
        cls.product_code = dict(table(cls.msi, "Property"))["ProductCode"]

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_name_and_summary(self):
        self.assertEqual(f"pravougaonik-{VERSION}-{'win64' if self.x64 else 'win32'}.msi", os.path.basename(self.msi))
        summary = msiinfo("suminfo", self.msi)
        # As msiinfo writes a time, C's asctime: a day before the 10th padded with a blank.
        when = time.asctime(time.gmtime(EPOCH))
        for line in (f"Subject: pravougaonik {VERSION}", f"Author: {BUILT.authors}", f"Comments: {BUILT.summary}",
                     f"Template: {'x64' if self.x64 else 'Intel'};1033", f"Created: {when}", f"Last saved: {when}"):
            self.assertIn(line + "\n", summary)
        # The package code, worked out from the version and the processor.
        revision = re.search(r"^Revision number \(UUID\): (\{[0-9A-F-]{36}\})$", summary, re.M)
        self.assertIsNotNone(revision, summary)
        self.assertNotEqual(self.product_code, revision.group(1))

    def test_tables(self):
        properties = dict(table(self.msi, "Property"))
        self.assertEqual(UPGRADE_CODE, properties["UpgradeCode"].upper())
        for name, value in (("ProductName", "pravougaonik"), ("ProductVersion", VERSION),
                            ("Manufacturer", BUILT.authors), ("ARPCOMMENTS", BUILT.summary), ("ALLUSERS", "1"),
                            ("ARPPRODUCTICON", "pravougaonik.ico")):
            self.assertEqual(value, properties.get(name), name)
        self.assertEqual([["pravougaonik.ico", "Icon.pravougaonik.ico"]], table(self.msi, "Icon"))
        # Under Program Files, the 64-bit folder for a 64-bit program.
        directories = {row[0]: row[1:] for row in table(self.msi, "Directory")}
        program_files = "ProgramFiles64Folder" if self.x64 else "ProgramFilesFolder"
        self.assertEqual([program_files, "pravougaonik"], directories["INSTALLDIR"])
        self.assertEqual(sorted(["pravougaonik.exe"] + TEXTS), sorted(row[2] for row in table(self.msi, "File")))
        # One Start menu entry, which starts the program itself in its folder
        # (not advertised), with its icon.
        ((name, folder, title, _, target, *_rest),) = table(self.msi, "Shortcut")
        self.assertEqual(("ProgramMenuFolder", "pravougaonik", "[INSTALLDIR]pravougaonik.exe"), (folder, title, target))
        self.assertIn("INSTALLDIR", _rest)
        self.assertIn("pravougaonik.ico", _rest)
        # Older versions are found and removed, newer ones found and kept.
        upgrades = sorted(table(self.msi, "Upgrade"))
        self.assertEqual([[UPGRADE_CODE, "", VERSION, "", "1", "", "WIX_UPGRADE_DETECTED"],
                          [UPGRADE_CODE, VERSION, "", "", "2", "", "WIX_DOWNGRADE_DETECTED"]],
                         [[row[0].upper(), *row[1:]] for row in upgrades])
        sequence = {row[0]: row for row in table(self.msi, "InstallExecuteSequence")}
        self.assertIn("RemoveExistingProducts", sequence)

    # ---- Under wine ----

    def wine(self, *arguments, check=True):
        result = subprocess.run([*EMULATOR, *arguments], env=WINE_ENV, capture_output=True, timeout=TIMEOUT,
                                stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            self.fail(f"{' '.join(arguments)}: status {result.returncode}\n{result.stdout!r}\n{result.stderr!r}")
        return result

    def drive_c(self, *parts):
        return os.path.join(os.environ["WINEPREFIX"], "drive_c", *parts)

    def install_folder(self):
        # A 32-bit program goes to Program Files (x86) where Windows is 64-bit.
        x86 = self.drive_c("Program Files (x86)")
        return self.drive_c("Program Files" if self.x64 or not os.path.isdir(x86) else "Program Files (x86)",
                            "pravougaonik")

    def shortcuts(self):
        """The Start menu entries found, for all users or (as wine puts them) for the user."""
        found = []
        for folder in [self.drive_c("ProgramData")] + [self.drive_c("users", user, "AppData", "Roaming")
                                                       for user in os.listdir(self.drive_c("users"))]:
            path = os.path.join(folder, "Microsoft", "Windows", "Start Menu", "Programs", "pravougaonik.lnk")
            if os.path.exists(path):
                found.append(path)
        return found

    def registered(self, code):
        view = "/reg:64" if self.x64 else "/reg:32"
        query = self.wine("reg", "query", f"{UNINSTALL}\\{code}", view, check=False)
        if query.returncode != 0:
            return None
        return dict(re.findall(r"^ {4}(\S+) +REG_\w+ +(.*?)\r?$", query.stdout.decode(errors="replace"), re.M))

    def older_msi(self):
        """This version's .msi made again as 0.9.0, another product with the
        same UpgradeCode, whose README says so."""
        folder = os.path.join(self.scratch.name, "older")
        os.makedirs(os.path.join(folder, "files"))
        for name, data in self.files.items():
            with open(os.path.join(folder, "files", name), "wb") as file:
                file.write(b"0.9.0\r\n" if name == "README.txt" else data)
        shutil.copy(os.path.join(SOURCE, "src", "pravougaonik.ico"), folder)
        with open(os.path.join(BUILD_TREE, "windows", "pravougaonik.wxs")) as file:
            source = file.read()
        source = source.replace(f'Version="{VERSION}"', 'Version="0.9.0"')
        older_code = "{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), "an older version")).upper()
        source = source.replace(f'Id="{self.product_code.strip("{}")}"', f'Id="{older_code.strip("{}")}"')
        self.assertIn(older_code.strip("{}"), source)
        with open(os.path.join(folder, "older.wxs"), "w") as file:
            file.write(source)
        subprocess.run(["wixl", "--arch", "x64" if self.x64 else "x86", "--define", "SourceDir=files",
                        "--output", "older.msi", "older.wxs"], cwd=folder, check=True, capture_output=True)
        return os.path.join(folder, "older.msi"), older_code

    def test_install_upgrade_run_uninstall(self):
        if not EMULATOR:
            self.skipTest("no wine here")
        older, older_code = self.older_msi()
        folder = self.install_folder()

        self.wine("msiexec", "/i", older, "/qn")
        with open(os.path.join(folder, "README.txt"), "rb") as file:
            self.assertEqual(b"0.9.0\r\n", file.read())
        self.assertEqual("0.9.0", (self.registered(older_code) or {}).get("DisplayVersion"))

        # This version replaces it: its files, one entry in Installed apps.
        self.wine("msiexec", "/i", self.msi, "/qn")
        self.assertEqual(sorted(self.files), sorted(os.listdir(folder)))
        for name, data in self.files.items():
            with open(os.path.join(folder, name), "rb") as file:
                self.assertEqual(data, file.read(), name)
        self.assertIsNone(self.registered(older_code), "the older version is still in Installed apps")
        entry = self.registered(self.product_code) or {}
        self.assertEqual((VERSION, "pravougaonik", BUILT.authors),
                         (entry.get("DisplayVersion"), entry.get("DisplayName"), entry.get("Publisher")), entry)
        icon = self.drive_c("windows", "Installer", self.product_code, "pravougaonik.ico")
        self.assertTrue(os.path.isfile(icon), "no icon for Installed apps")
        (shortcut,) = self.shortcuts()
        with open(shortcut, "rb") as file:
            link = file.read()
        self.assertTrue(b"pravougaonik.exe" in link or "pravougaonik.exe".encode("utf-16-le") in link, link)

        # The installed program gives the report, its lines ended as on Windows.
        run = subprocess.run([*EMULATOR, os.path.join(folder, "pravougaonik.exe")], input=b"3\n4\n",
                             capture_output=True, env=harness.ENV, timeout=TIMEOUT)
        self.assertEqual((facts.DIALOGUE_3_4.replace(b"\n", b"\r\n"), b"", 0),
                         (run.stdout, run.stderr, run.returncode))

        # An older version is refused over it, and changes nothing.
        refused = self.wine("msiexec", "/i", older, "/qn", check=False)
        self.assertNotEqual(0, refused.returncode, "an older version installed over a newer one")
        with open(os.path.join(folder, "README.txt"), "rb") as file:
            self.assertEqual(self.files["README.txt"], file.read())

        # Uninstalled, nothing of it is left.
        self.wine("msiexec", "/x", self.msi, "/qn")
        self.assertFalse(os.path.exists(folder), "the program's folder is left")
        self.assertEqual([], self.shortcuts(), "a Start menu entry is left")
        self.assertIsNone(self.registered(self.product_code), "still in Installed apps")
        self.assertFalse(os.path.exists(os.path.dirname(icon)), "its icon is left")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(f"usage: {sys.argv[0]} CPACK BUILD_TREE VERSION SOURCE_DATE_EPOCH [--emulator COMMAND]... "
                 "[unittest arguments]")
    CPACK, BUILD_TREE, VERSION = (sys.argv.pop(1) for _ in range(3))
    EPOCH = int(sys.argv.pop(1))
    EMULATOR = []
    while len(sys.argv) > 2 and sys.argv[1] == "--emulator":
        EMULATOR.append(sys.argv.pop(2))
        sys.argv.pop(1)
    BUILT = facts.build(BUILD_TREE)
    harness._fixed_address_layout()  # as the suites start wine
    unittest.main(verbosity=2)
