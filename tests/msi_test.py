"""The Windows installer, as a user meets it under wine.

    python3 msi_test.py CPACK BUILD_TREE VERSION SOURCE_DATE_EPOCH [--emulator COMMAND]... [unittest arguments]

The packages made from the build into a scratch folder, the .msi read back
with msiinfo, and more made from its files as the build makes it
(msi_make.cmake): again, with another README, for the other processor and as
an older version. Then, in the tests' wine prefix (WINEPREFIX), each as
`msiexec ... /qn` does it: the older version installed into a folder of its
own, this one over it, the installed program run, the same version with
other files over that, the other processor's, this one again with its
folder on PATH, an older one refused, and this one uninstalled.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import facts  # noqa: E402
import harness  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = ["README.txt", "LICENSE.txt", "CHANGELOG.txt", "THIRD-PARTY-NOTICES.txt"]
UPGRADE_CODE = "{17FA8B09-1108-4555-B5EC-544F194108AA}"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
CUSTOM_FOLDER = r"C:\Tools\pravougaonik"
MOVED_FOLDER = r"C:\Tools\rectangle"
TIMEOUT = 300
# Winemenubuilder would copy each Start menu entry to the desktop of the
# machine that runs the tests, outside the prefix. Without TMPDIR, as the
# suites' wine server was started: with it, wine would start a server of its
# own, whose folder it leaves in TMPDIR. Without a display, so that the
# installer's window, which would wait for a click, is never shown: wine
# says that it could not make each dialog, and goes on. The HOME and cache
# folders of the suites' wine, not the user's.
WINE_ENV = {**{k: v for k, v in os.environ.items() if k not in ("TMPDIR", "DISPLAY", "WAYLAND_DISPLAY")},
            "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "winemenubuilder.exe=d", **harness.wine_home()}


def msiinfo(*arguments):
    # In UTC, as the times it prints are local ones.
    return subprocess.run(["msiinfo", *arguments], check=True, capture_output=True,
                          env={**os.environ, "TZ": "UTC"}).stdout.decode()


def table(msi, name):
    """A table of the .msi as rows of columns, without its three header lines."""
    return [line.split("\t") for line in msiinfo("export", msi, name).splitlines()[3:]]


def package_code(msi):
    return re.search(r"^Revision number \(UUID\): (\{[0-9A-F-]{36}\})$", msiinfo("suminfo", msi), re.M).group(1)


def product_code(msi):
    return dict(table(msi, "Property"))["ProductCode"]


def short_name(name):
    """Whether a name is one that a volume without long names takes (8.3)."""
    return re.fullmatch(r"[A-Za-z0-9_~!#$%&'()@^`{}-]{1,8}(\.[A-Za-z0-9_~!#$%&'()@^`{}-]{1,3})?", name) is not None


def file_version(program):
    """The version in a PE file's fixed version information, as a.b.c.d."""
    at = program.index(struct.pack("<I", 0xFEEF04BD))
    most, least = struct.unpack_from("<II", program, at + 8)
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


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
        cls.product_code = product_code(cls.msi)
        cls.bits = "64-bit" if cls.x64 else "32-bit"
        with open(os.path.join(BUILD_TREE, "CMakeCache.txt")) as file:
            cls.url = re.search(r"^PRAVOUGAONIK_URL:\w+=(.*)$", file.read(), re.M).group(1)
        cls.made = {}

    @classmethod
    def make(cls, name, files, **options):
        """An .msi made from these files as the build makes its own (once for each name)."""
        if name not in cls.made:
            folder = os.path.join(cls.scratch.name, name)
            os.makedirs(os.path.join(folder, "files"))
            for file_name, data in files.items():
                with open(os.path.join(folder, "files", file_name), "wb") as file:
                    file.write(data)
            defines = [f"-D{key}={value}" for key, value in options.items()]
            output = os.path.join(folder, f"{name}.msi")
            subprocess.run([os.path.join(os.path.dirname(CPACK), "cmake"),
                            f"-DCPACK_CONFIG={os.path.join(BUILD_TREE, 'CPackConfig.cmake')}",
                            f"-DFILES={os.path.join(folder, 'files')}", f"-DOUTPUT={output}", *defines,
                            "-P", os.path.join(SOURCE, "tests", "msi_make.cmake")],
                           check=True, capture_output=True)
            cls.made[name] = output
        return cls.made[name]

    def rebuilt(self):
        """This version made again with a line added to its README."""
        return self.make("rebuilt", {**self.files, "README.txt": self.files["README.txt"] + b"One more line.\r\n"})

    def other_processor(self):
        """This version for the other processor (from these files, as no other program is at hand)."""
        return self.make("other", self.files, ARCHITECTURE="x86" if self.x64 else "x64")

    def older(self):
        """This version's .msi made as 0.9.0, whose README says so."""
        with open(os.path.join(BUILD_TREE, "windows", "pravougaonik.wxs")) as file:
            source = file.read().replace(VERSION, "0.9.0")
        path = os.path.join(self.scratch.name, "older.wxs")
        with open(path, "w") as file:
            file.write(source)
        return self.make("older", {**self.files, "README.txt": b"0.9.0\r\n"}, VERSION="0.9.0", SOURCE=path)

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
        revision = re.search(r"^Revision number \(UUID\): (\{[0-9A-F-]{36}\})$", summary, re.M)
        self.assertIsNotNone(revision, summary)
        self.assertNotEqual(self.product_code, revision.group(1))

    def test_codes_from_contents(self):
        # Made again from the zip's files, the package is the build's own, byte for byte.
        again = self.make("again", self.files)
        with open(self.msi, "rb") as built, open(again, "rb") as made:
            self.assertTrue(built.read() == made.read(), "the same files made another package")
        # Another README, another package and another product; the other
        # processor's, likewise; all of one UpgradeCode.
        codes = {(package_code(msi), product_code(msi)) for msi in (self.msi, self.rebuilt(), self.other_processor())}
        self.assertEqual(3, len({package for package, _ in codes}), codes)
        self.assertEqual(3, len({product for _, product in codes}), codes)
        for msi in (self.rebuilt(), self.other_processor()):
            self.assertEqual(UPGRADE_CODE, dict(table(msi, "Property"))["UpgradeCode"])

    def test_tables(self):
        properties = dict(table(self.msi, "Property"))
        self.assertEqual(UPGRADE_CODE, properties["UpgradeCode"].upper())
        # Installed apps: the name with the processor's width, the publisher
        # as a sentence begins, the links only where the project has a page.
        publisher = BUILT.authors[:1].upper() + BUILT.authors[1:]
        for name, value in (("ProductName", f"pravougaonik {VERSION} ({self.bits})"), ("ProductVersion", VERSION),
                            ("Manufacturer", publisher), ("ARPCOMMENTS", BUILT.summary), ("ALLUSERS", "1"),
                            ("ARPPRODUCTICON", "pravougaonik.ico"), ("ARPURLINFOABOUT", self.url or None),
                            ("ARPHELPLINK", self.url or None)):
            self.assertEqual(value, properties.get(name), name)
        self.assertEqual([["pravougaonik.ico", "Icon.pravougaonik.ico"]], table(self.msi, "Icon"))
        # Under Program Files, the 64-bit folder for a 64-bit program. Each
        # long name has a short one beside it (short|long), as ICE03 asks.
        directories = {row[0]: row[1:] for row in table(self.msi, "Directory")}
        program_files = "ProgramFiles64Folder" if self.x64 else "ProgramFilesFolder"
        self.assertEqual(program_files, directories["INSTALLDIR"][0])
        files = {row[0]: row for row in table(self.msi, "File")}
        ((name, folder, title, _, target, *_rest),) = table(self.msi, "Shortcut")
        names = [directories["INSTALLDIR"][1], title] + [row[2] for row in files.values()]
        for short_long in names:
            short, _, long = short_long.rpartition("|")
            self.assertTrue(short_name(short or long) and (short == "") == (short_name(long)),
                            f"{short_long}: a long name needs a short one before it (short|long), a short one none")
        self.assertEqual(sorted(["pravougaonik", "pravougaonik", "pravougaonik.exe"] + TEXTS),
                         sorted(n.rpartition("|")[2] for n in names))
        # The .exe's version, from its version resource, and none for the texts.
        named = {row[2].rpartition("|")[2]: row for row in files.values()}  # by the file's long name
        self.assertEqual(file_version(self.files["pravougaonik.exe"]), named["pravougaonik.exe"][4], "File.Version")
        self.assertEqual([""] * len(TEXTS), [named[n][4] for n in TEXTS])
        # One Start menu entry, which starts the program itself in its folder
        # (not advertised), with its icon.
        self.assertEqual(("ProgramMenuFolder", "[INSTALLDIR]pravougaonik.exe"), (folder, target))
        self.assertIn("INSTALLDIR", _rest)
        self.assertIn("pravougaonik.ico", _rest)
        # Every product of the UpgradeCode up to this version, this one
        # included (msidbUpgradeAttributesVersionMaxInclusive), is found and
        # removed; newer ones are found and kept.
        upgrades = sorted(table(self.msi, "Upgrade"))
        self.assertEqual([[UPGRADE_CODE, "", VERSION, "", "512", "", "WIX_UPGRADE_DETECTED"],
                          [UPGRADE_CODE, VERSION, "", "", "2", "", "WIX_DOWNGRADE_DETECTED"]],
                         [[row[0].upper(), *row[1:]] for row in upgrades])
        sequence = {row[0]: row for row in table(self.msi, "InstallExecuteSequence")}
        self.assertIn("RemoveExistingProducts", sequence)

    def test_window(self):
        """What a double-click shows, read from the tables: wine has no window to look at here."""
        dialogs = {row[0]: row for row in table(self.msi, "Dialog")}
        controls = {}
        for row in table(self.msi, "Control"):
            controls.setdefault(row[0], {})[row[1]] = row
        shown = {row[0]: row for row in table(self.msi, "InstallUISequence")}
        execute = int(shown["ExecuteAction"][2])
        before = {name for name, row in shown.items() if name in dialogs and 0 < int(row[2]) < execute}
        # Before the install: a dialog with the PATH box, and one with a bar
        # that the install's progress moves.
        boxes = {d for d in before for c in controls[d].values() if c[2] == "CheckBox" and c[8] == "ADDTOPATH"}
        self.assertEqual(1, len(boxes), before)
        self.assertEqual("NOT Installed", shown[boxes.pop()][1])
        # The removal's dialog before the costing: the REMOVE=ALL that its
        # button sets is then costed as a command line's is, and the
        # components are removed with the feature.
        removals = {row[0] for row in table(self.msi, "ControlEvent") if row[2:4] == ["[REMOVE]", "ALL"]}
        self.assertTrue(removals & before, "no dialog that removes the installed product")
        for dialog in removals:
            self.assertLess(int(shown[dialog][2]), int(shown["CostInitialize"][2]), dialog)
        bars = {(row[0], row[1]) for row in table(self.msi, "EventMapping") if row[2] == "SetProgress"}
        self.assertTrue(any(dialog in before and controls[dialog][bar][2] == "ProgressBar" for dialog, bar in bars),
                        bars)
        # At the end: a dialog that says it is done, and one that says it failed.
        ends = {int(row[2]): name for name, row in shown.items() if int(row[2]) < 0 and name in dialogs}
        self.assertLessEqual({-1, -3}, set(ends), "no dialog at the end of a finished (-1) or failed (-3) install")
        texts = {end: " ".join(c[9] for c in controls[ends[end]].values()) for end in (-1, -3)}
        self.assertIn("is installed", texts[-1])
        self.assertIn("failed", texts[-3])
        # Errors (a newer version installed, say) in a dialog of its own.
        properties = dict(table(self.msi, "Property"))
        self.assertTrue(int(dialogs[properties["ErrorDialog"]][5]) & 0x10000, "no error dialog")
        self.assertIn(properties["DefaultUIFont"], {row[0] for row in table(self.msi, "TextStyle")})
        # Set in the window, ADDTOPATH reaches the install run as administrator.
        self.assertIn("ADDTOPATH", properties["SecureCustomProperties"].split(";"))

    def test_path_entry(self):
        # The folder appended to the system's PATH and taken off with its
        # component: read here, as wine takes it off even when not asked to.
        (entry,) = table(self.msi, "Environment")
        flags, name = re.fullmatch(r"([-+=!*]*)(.*)", entry[1]).groups()
        self.assertEqual(("PATH", "[~];[INSTALLDIR]"), (name.upper(), entry[2]), entry)
        self.assertEqual({"=", "-", "*"}, set(flags), "set on install, removed on uninstall, for the system")
        components = {row[0]: row for row in table(self.msi, "Component")}
        self.assertEqual('ADDTOPATH = "1"', components[entry[3]][4])

    # ---- Under wine ----

    def wine(self, *arguments, check=True, debug="-all"):
        result = subprocess.run([*EMULATOR, *arguments], env={**WINE_ENV, "WINEDEBUG": debug}, capture_output=True,
                                timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            self.fail(f"{' '.join(arguments)}: status {result.returncode}\n{result.stdout!r}\n{result.stderr!r}")
        return result

    def drive_c(self, *parts):
        return os.path.join(os.environ["WINEPREFIX"], "drive_c", *parts)

    def default_folder(self, x64):
        # A 32-bit program goes to Program Files (x86) where Windows is 64-bit.
        x86 = self.drive_c("Program Files (x86)")
        return self.drive_c("Program Files" if x64 or not os.path.isdir(x86) else "Program Files (x86)",
                            "pravougaonik")

    def windows_path(self, folder):
        return "C:\\" + os.path.relpath(folder, self.drive_c()).replace("/", "\\")

    def shortcuts(self):
        """The Start menu entries found, for all users or (as wine puts them) for the user."""
        found = []
        for folder in [self.drive_c("ProgramData")] + [self.drive_c("users", user, "AppData", "Roaming")
                                                       for user in os.listdir(self.drive_c("users"))]:
            path = os.path.join(folder, "Microsoft", "Windows", "Start Menu", "Programs", "pravougaonik.lnk")
            if os.path.exists(path):
                found.append(path)
        return found

    def installed(self):
        """Installed apps' entries of pravougaonik, by product code, in either registry view."""
        found = {}
        for view in ("/reg:64", "/reg:32"):
            query = self.wine("reg", "query", UNINSTALL, "/s", view, check=False)
            for key, values in re.findall(r"^HKEY\S*\\(\{[0-9A-F-]{36}\})\r?\n((?: {4}.*\r?\n)*)",
                                          query.stdout.decode(errors="replace"), re.M):
                entry = dict(re.findall(r"^ {4}(\S+) +REG_\w+ +(.*?)\r?$", values, re.M))
                if entry.get("DisplayName", "").startswith("pravougaonik"):
                    found[key] = entry
        return found

    def on_path(self):
        query = self.wine("reg", "query", ENVIRONMENT, "/v", "Path")
        (value,) = re.findall(r"^ {4}Path +REG_\w+ +(.*?)\r?$", query.stdout.decode(errors="replace"), re.M)
        return [part.rstrip("\\").lower() for part in value.split(";")]

    def install(self, msi, *properties):
        self.wine("msiexec", "/i", msi, "/qn", *properties)

    def assert_installed(self, msi, folder, readme):
        """Only this package's product in Installed apps, with its one shortcut and its files in the folder."""
        self.assertEqual([product_code(msi)], list(self.installed()), "Installed apps' entries")
        self.assertEqual(1, len(self.shortcuts()), self.shortcuts())
        self.assertEqual(sorted(self.files), sorted(os.listdir(folder)))
        with open(os.path.join(folder, "README.txt"), "rb") as file:
            self.assertEqual(readme, file.read(), "README.txt")

    def test_install_upgrade_run_uninstall(self):
        if not EMULATOR:
            self.skipTest("no wine here")
        older = self.older()
        folder = self.drive_c(*CUSTOM_FOLDER[3:].split("\\"))

        # The older version, into a folder of the user's.
        self.install(older, f"INSTALLDIR={CUSTOM_FOLDER}")
        self.assert_installed(older, folder, b"0.9.0\r\n")
        self.assertEqual("0.9.0", self.installed()[product_code(older)].get("DisplayVersion"))

        # This version replaces it, in the folder that it was installed in,
        # installed as a double-click does: its window's dialogs in turn (the
        # first with the PATH box, the progress, the end), which wine, with
        # no display, names as it fails to show them.
        shown = self.wine("msiexec", "/i", self.msi, debug="err+msi").stderr.decode(errors="replace")
        self.assertEqual(["WelcomeDlg", "ProgressDlg", "ExitDlg"],
                         re.findall(r'Failed to create dialog L"(\w+)"', shown), shown)
        self.assert_installed(self.msi, folder, self.files["README.txt"])
        for name, data in self.files.items():
            with open(os.path.join(folder, name), "rb") as file:
                self.assertEqual(data, file.read(), name)
        entry = self.installed()[self.product_code]
        publisher = BUILT.authors[:1].upper() + BUILT.authors[1:]
        self.assertEqual((VERSION, f"pravougaonik {VERSION} ({self.bits})", publisher),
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

        # The same version with another README replaces it too, in a folder
        # given now, which wins over the one remembered.
        rebuilt = self.rebuilt()
        self.install(rebuilt, f"INSTALLDIR={MOVED_FOLDER}")
        self.assertEqual([], os.listdir(folder) if os.path.isdir(folder) else [], "files left in the old folder")
        folder = self.drive_c(*MOVED_FOLDER[3:].split("\\"))
        self.assert_installed(rebuilt, folder, self.files["README.txt"] + b"One more line.\r\n")

        # The other processor's replaces it, in that processor's folder (its
        # own registry view keeps its own folder), and this one replaces that,
        # asked to put its folder on PATH.
        folder = self.default_folder(self.x64)
        if os.path.isdir(self.drive_c("Program Files (x86)")):
            other = self.other_processor()
            self.install(other)
            self.assert_installed(other, self.default_folder(not self.x64), self.files["README.txt"])
            old = self.drive_c(*MOVED_FOLDER[3:].split("\\"))
            self.assertEqual([], os.listdir(old) if os.path.isdir(old) else [], "files left in the old folder")
        self.install(self.msi, "ADDTOPATH=1")
        self.assert_installed(self.msi, folder, self.files["README.txt"])
        self.assertIn(self.windows_path(folder).lower(), self.on_path())

        # An older version is refused over it, and changes nothing.
        refused = self.wine("msiexec", "/i", older, "/qn", check=False)
        self.assertNotEqual(0, refused.returncode, "an older version installed over a newer one")
        self.assert_installed(self.msi, folder, self.files["README.txt"])

        # Uninstalled, nothing of it is left.
        self.wine("msiexec", "/x", self.msi, "/qn")
        self.assertFalse(os.path.exists(folder), "the program's folder is left")
        self.assertEqual([], self.shortcuts(), "a Start menu entry is left")
        self.assertEqual({}, self.installed(), "still in Installed apps")
        self.assertFalse(os.path.exists(os.path.dirname(icon)), "its icon is left")
        self.assertNotIn(self.windows_path(folder).lower(), self.on_path(), "its folder is left on PATH")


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
