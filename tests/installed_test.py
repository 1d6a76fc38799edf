"""What a package holds and how it is packed.

    python3 installed_test.py [--emulator COMMAND]... [--not-run] CMAKE CPACK BUILD_TREE VERSION tgz|deb|zip
            SOURCE_DATE_EPOCH

The build installed into a scratch folder, as CPack installs it; the packages
made from the build into another, each entry of each archive read back, the
.rpm installed into a root of its own and the .deb unpacked, the dialogue's
tests run on the program each puts in place (through the emulator, where
given; --not-run where nothing here runs the build's processor); and a copy
of the sources built into a package, a text edited, and the package made
again.
"""

import gzip
import hashlib
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile

import facts
from elf import PT_INTERP, Elf

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The files each package holds, under the install prefix.
LAYOUTS = {
    "tgz": {"bin/pravougaonik", "share/man/man1/pravougaonik.1", "share/doc/pravougaonik/README.md",
            "share/doc/pravougaonik/LICENSE", "share/doc/pravougaonik/CHANGELOG.md",
            "share/doc/pravougaonik/NOTICE"},
    "deb": {"bin/pravougaonik", "share/man/man1/pravougaonik.1.gz", "share/doc/pravougaonik/copyright",
            "share/doc/pravougaonik/changelog.Debian.gz", "share/doc/pravougaonik/changelog.gz",
            "share/doc/pravougaonik/README.md", "share/doc/pravougaonik/NOTICE",
            "share/lintian/overrides/pravougaonik"},
    "zip": {"pravougaonik.exe", "README.txt", "LICENSE.txt", "CHANGELOG.txt", "THIRD-PARTY-NOTICES.txt"},
}
PROGRAMS = {"tgz": {"bin/pravougaonik"}, "deb": {"bin/pravougaonik"}, "zip": {"pravougaonik.exe"}}
# Where each package has the licence, the changelog and the manual page.
LICENCE = {"tgz": "share/doc/pravougaonik/LICENSE", "deb": "share/doc/pravougaonik/copyright", "zip": "LICENSE.txt"}
CHANGELOG = {"tgz": "share/doc/pravougaonik/CHANGELOG.md", "deb": "share/doc/pravougaonik/changelog.gz",
             "zip": "CHANGELOG.txt"}
MANUAL = {"tgz": "share/man/man1/pravougaonik.1", "deb": "share/man/man1/pravougaonik.1.gz"}
# Where each has the notices of the libraries linked into its program, and
# its README.
NOTICE = {"tgz": "share/doc/pravougaonik/NOTICE", "deb": "share/doc/pravougaonik/NOTICE",
          "zip": "THIRD-PARTY-NOTICES.txt"}
README = {"tgz": "share/doc/pravougaonik/README.md", "deb": "share/doc/pravougaonik/README.md"}
# The .rpm beside a Linux tarball, as Fedora lays a package out: each file or
# folder that it owns, under /usr, and the tarball's file that it holds, if
# any (the manual page compressed). Its header and its install into a root
# are checked against this list alone, beside the one that rpmbuild reads.
RPM_LAYOUT = {"bin/pravougaonik": "bin/pravougaonik", "share/man/man1/pravougaonik.1.gz": "share/man/man1/pravougaonik.1",
              "share/doc/pravougaonik": None, "share/doc/pravougaonik/README.md": "share/doc/pravougaonik/README.md",
              "share/doc/pravougaonik/CHANGELOG.md": "share/doc/pravougaonik/CHANGELOG.md",
              "share/licenses/pravougaonik": None,
              "share/licenses/pravougaonik/LICENSE": "share/doc/pravougaonik/LICENSE",
              "share/licenses/pravougaonik/NOTICE": "share/doc/pravougaonik/NOTICE"}
# The .rpm's README is the tarball's with its link to the licence where
# the .rpm puts it.
RPM_RELINKED = {"share/doc/pravougaonik/README.md": (b"](LICENSE)", b"](../../licenses/pravougaonik/LICENSE)")}
# The package's licence, as the .rpm's License tag gives it: the project's,
# and for a static program those of the C library and of GCC's run-time
# libraries linked into it.
STATIC_LICENCE = "MIT AND LGPL-2.1-or-later AND GPL-3.0-or-later WITH GCC-exception-3.1"
RPM_DOC, RPM_LICENCE = 2, 128  # rpm's file flags %doc and %license
DEBIAN_REVISION = "1"
RPM_RELEASE = "1"
# A Linux package's name: the processor as Linux names it.
LINUX_PACKAGE = r"-linux-[a-z0-9_]+\.tar\.gz$"
# Each processor as its program's header gives it, (e_machine, 64-bit,
# little-endian) for ELF and the machine for PE, and as each package names it:
# Linux's name and Debian's for an ELF program, the zip's for a PE one.
ELF_PLATFORMS = {(62, True, True): ("x86_64", "amd64"), (3, False, True): ("i686", "i386"),
                 (183, True, True): ("aarch64", "arm64"), (22, True, False): ("s390x", "s390x"),
                 (21, True, True): ("ppc64le", "ppc64el")}
PE_PLATFORMS = {0x8664: "win64", 0x14C: "win32"}


def git(*arguments):
    """git's output in the source tree, or None where the sources are not a
    git checkout of their own. The checkout is named safe, as the build names
    it, for one that belongs to another user."""
    command = ["git", "-c", f"safe.directory={os.path.realpath(SOURCE)}"]
    try:
        top = subprocess.run([*command, "rev-parse", "--show-toplevel"], cwd=SOURCE, capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    if os.path.realpath(top.stdout.decode().strip()) != os.path.realpath(SOURCE):
        return None
    return subprocess.run([*command, *arguments], cwd=SOURCE, capture_output=True, check=True).stdout


def platform(program):
    """The names of the processor that a program is for, read from its header."""
    if program[:4] == b"\x7fELF":
        order = "<" if program[5] == 1 else ">"
        machine = struct.unpack_from(order + "H", program, 18)[0]
        return ELF_PLATFORMS[(machine, program[4] == 2, program[5] == 1)]
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    return PE_PLATFORMS[struct.unpack_from("<H", program, pe + 4)[0]]


def dynamic(program):
    """Whether an ELF program names a dynamic loader (PT_INTERP): a static
    one needs no other package's files."""
    return Elf(program).has(PT_INTERP)


def readme_problems(files, readme, version):
    """What is wrong with a package's README: each link to a file that the
    package does not hold there, and each package name of another version
    than its own. files: the package's files, {path: bytes}."""
    text = files[readme].decode()
    problems = []
    for target in re.findall(r"\]\(([^)]*)\)", text):
        if re.match(r"[a-z]+:|#", target):
            continue
        shipped = os.path.normpath(os.path.join(os.path.dirname(readme), target)).replace(os.sep, "/")
        if shipped not in files:
            problems.append(f"a link to {target}, which is not {shipped} in the package")
    names = re.findall(r"pravougaonik[-_]([0-9][0-9.]*[0-9])[-_.]", text)
    if not names:
        problems.append("no package name with the version")
    problems += [f"a package of version {found}, not {version}" for found in sorted(set(names)) if found != version]
    return problems


def configured(name):
    """A variable of the package configuration that the build wrote."""
    with open(os.path.join(BUILD_TREE, "CPackConfig.cmake")) as file:
        found = re.search(rf'^set\({name} "([^"]*)"\)$', file.read(), re.M)
    return found.group(1) if found else ""


def cached(name):
    """A variable of the build's CMake cache."""
    with open(os.path.join(BUILD_TREE, "CMakeCache.txt")) as file:
        found = re.search(rf"^{name}:[^=]*=(.*)$", file.read(), re.M)
    return found.group(1) if found else ""


def control_fields(control):
    """A Debian control file's fields: {name: value}."""
    return dict(re.findall(r"^([A-Za-z-]+): *(.*(?:\n .*)*)$", control.decode(), re.M))


def gzip_header_problems(data):
    """What a gzip stream's header records beyond the compressed data."""
    if data[:2] != b"\x1f\x8b":
        return ["not gzip"]
    problems = []
    if data[3] & 0x08:
        problems.append("a file name")
    if data[4:8] != b"\0\0\0\0":
        problems.append("a time")
    return problems


class Entry:
    """An archive entry: its name without "./" or a trailing slash, whether it
    is a folder, its mode bits, its owner (uid, gid) where the format has one,
    and its time as the archive gives it."""

    def __init__(self, name, folder, mode, owner, when):
        self.name = re.sub(r"^\./", "", name).rstrip("/")
        self.folder, self.mode, self.owner, self.when = folder, mode, owner, when

    def __repr__(self):
        return f"{self.name}{'/' if self.folder else ''} {self.mode:o} {self.owner} {self.when}"


def tar_entries(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return [Entry(m.name, m.isdir(), m.mode, (m.uid, m.gid), m.mtime) for m in archive.getmembers()], \
            {re.sub(r"^\./", "", m.name): archive.extractfile(m).read() for m in archive.getmembers() if m.isfile()}


def zip_entries(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        entries = []
        for info in archive.infolist():
            owner, when = None, info.date_time
            extra = info.extra
            while len(extra) >= 4:
                field, size = struct.unpack_from("<HH", extra)
                if field in (0x5855, 0x7855, 0x7875):  # Info-ZIP's Unix owner fields
                    owner = "recorded"
                elif field == 0x5455 and size >= 5 and extra[4] & 1:  # a time in UTC besides the DOS one
                    when = (info.date_time, struct.unpack_from("<I", extra, 5)[0])
                extra = extra[4 + size:]
            entries.append(Entry(info.filename, info.is_dir(), (info.external_attr >> 16) & 0o7777, owner, when))
        return entries, {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}


def ar_members(data):
    """The members of an ar archive, as dpkg-deb writes one: (name, time, uid,
    gid, mode, bytes)."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60].decode("ascii")
        size = int(header[48:58])
        members.append((header[:16].strip().rstrip("/"), int(header[16:28]), int(header[28:34]),
                        int(header[34:40]), int(header[40:48], 8), data[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


class Archives:
    """Every archive in a folder of packages: {archive: (entries, {file: bytes},
    gzip streams, the programs in it)}, and the ar headers of each .deb."""

    def __init__(self, folder, kind):
        self.archives, self.ar_headers = {}, {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as file:
                data = file.read()
            if name.endswith(".zip"):
                top = name[:-len(".zip")]
                self.archives[name] = (*zip_entries(data), [], {f"{top}/{p}" for p in PROGRAMS[kind]})
            elif name.endswith(".deb"):
                members = ar_members(data)
                self.ar_headers[name] = [member[:5] for member in members]
                for member, *_, content in members:
                    if member.endswith(".tar.gz"):
                        programs = {f"usr/{p}" for p in PROGRAMS[kind]} if member.startswith("data") else set()
                        self.archives[f"{name}: {member}"] = (*tar_entries(gzip.decompress(content)), [content],
                                                              programs)
            elif name.endswith(".tar.gz"):
                top = name[:-len(".tar.gz")]
                entries, files = tar_entries(gzip.decompress(data))
                if re.search(LINUX_PACKAGE, name):
                    programs = {f"{top}/{p}" for p in PROGRAMS[kind]}
                else:
                    programs = SourceTarball.programs(top, entries)
                self.archives[name] = (entries, files, [data], programs)

    def files(self, archive):
        return self.archives[archive][1]


class PackedReproducibly:
    """What every package of a folder must be, whoever makes it."""

    def check_packed(self, archives, epoch):
        self.assertTrue(archives.archives, "no package made")
        zip_time = time.gmtime(epoch + epoch % 2)[:6]  # DOS times have 2 s; Info-ZIP rounds up
        for archive, (entries, files, streams, programs) in archives.archives.items():
            with self.subTest(archive=archive):
                names = [entry.name.split("/") for entry in entries]
                self.assertEqual(sorted(names), names, "entries not in sorted order")
                self.assertEqual(len(set(map(tuple, names))), len(names), "an entry twice")
                wrong = [e for e in entries if e.owner not in ((0, 0), None)]
                self.assertEqual([], wrong, "not owned by root (0/0)")
                expected_time = zip_time if archive.endswith(".zip") else epoch
                wrong = [e for e in entries if e.when != expected_time]
                self.assertEqual([], wrong, f"not dated SOURCE_DATE_EPOCH ({expected_time})")
                wrong = [e for e in entries if e.mode != (0o755 if e.folder or e.name in programs else 0o644)]
                self.assertEqual([], wrong, "not 0755 for a folder or a program and 0644 for the rest")
                self.assertTrue(programs <= {e.name for e in entries}, f"no {programs}")
                for stream in streams:
                    self.assertEqual([], gzip_header_problems(stream), "gzip header")
                for name, data in files.items():
                    if name.endswith(".gz"):
                        self.assertEqual([], gzip_header_problems(data), f"gzip header of {name}")
        for deb, headers in archives.ar_headers.items():
            with self.subTest(archive=deb):
                self.assertEqual([("debian-binary", epoch, 0, 0, 0o100644), ("control.tar.gz", epoch, 0, 0, 0o100644),
                                  ("data.tar.gz", epoch, 0, 0, 0o100644)], headers)


def package_files(archives, kind):
    """The binary package's files under the install prefix: {name: bytes}."""
    for archive in archives.archives:
        if kind == "deb" and archive.endswith("data.tar.gz"):
            return {name[len("usr/"):]: data for name, data in archives.files(archive).items()}
        if kind != "deb" and re.search(rf"({LINUX_PACKAGE}|-win\d+\.zip$)", archive):
            top = re.sub(r"\.(tar\.gz|zip)$", "", archive)
            return {name[len(top) + 1:]: data for name, data in archives.files(archive).items()}
    raise AssertionError(f"no {kind} package among {list(archives.archives)}")


def cpio_files(data):
    """The files of a cpio archive in the "newc" format, which rpm2cpio
    gives: {name: bytes}."""
    files, at = {}, 0
    while True:
        if data[at:at + 6] != b"070701":
            raise ValueError("not a newc cpio archive")
        fields = [int(data[at + 6 + 8 * i:at + 14 + 8 * i], 16) for i in range(13)]
        mode, size, name_size = fields[1], fields[6], fields[11]
        name = data[at + 110:at + 110 + name_size - 1].decode()
        at += -(-(110 + name_size) // 4) * 4
        if name == "TRAILER!!!":
            return files
        if mode & 0o170000 == 0o100000:
            files[re.sub(r"^\./", "", name)] = data[at:at + size]
        at += -(-size // 4) * 4


def dialogue_failure(program):
    """The dialogue's tests on a packaged program: None where they pass, or
    their report from its first failure on."""
    emulator = [part for command in EMULATOR for part in ("--emulator", command)]
    result = subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "dialogue_test.py"), *emulator, program],
                            stdin=subprocess.DEVNULL, capture_output=True)
    if result.returncode == 0:
        return None
    report = (result.stdout + result.stderr).decode(errors="replace")
    first = report.find("\n======")
    return f"the dialogue's tests fail on {program} (status {result.returncode}):" + report[max(first, 0):][:6000]


def text(files, name):
    """A text of a package, decompressed, with LF line ends."""
    data = files[name]
    if name.endswith(".gz"):
        data = gzip.decompress(data)
    return data.replace(b"\r\n", b"\n")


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
        text = self.read(LICENCE[KIND]).replace(b"\r\n", b"\n")
        self.assertIn(BUILT.copyright.encode(), text.replace(b"\n .\n", b"\n\n"))
        self.assertIn(b"Permission is hereby granted, free of charge", text)
        if KIND == "deb":
            # The machine-readable format, the licence text indented under it.
            self.assertTrue(text.startswith(b"Format: https://www.debian.org/doc/packaging-manuals/"
                                            b"copyright-format/1.0/\n"), text[:80])
            self.assertIn(f"\nFiles: *\nCopyright: {BUILT.copyright_year} {BUILT.authors}\nLicense: Expat\n"
                          f" MIT License\n .\n".encode(), text)

    def test_notice_names_the_libraries_linked_in_and_their_sources(self):
        notice = self.read(NOTICE[KIND])
        if KIND == "zip":
            self.assertEqual(notice.count(b"\n"), notice.count(b"\r\n"), "a line not ended in CR LF")
        notice = notice.decode().replace("\r\n", "\n")
        # Its own part, before the licence texts, is what a failure shows.
        own = notice[:notice.find("\n=====", notice.find("=====\n") + 6)][:4000]

        def holds(text):
            if text not in notice:
                self.fail(f"{NOTICE[KIND]} does not hold {text!r}; it says:\n{own}")
        # The libraries that every link of the program takes, by the files
        # that the compiler links from each, and the Debian source packages
        # and versions that held them on this machine, asked here again.
        compiler = [self.compiler()]
        libraries = {"GPL-3.0-or-later WITH GCC-exception-3.1": "libgcc.a"}
        if KIND == "zip":
            libraries["ZPL-2.1"] = "crt2.o"
        else:
            libraries["LGPL-2.1-or-later"] = "crti.o"
        folders = set()
        for licence, name in libraries.items():
            with self.subTest(library=name):
                self.assertRegex(notice, rf"(?m)^Licence: {re.escape(licence)}[:,] ")
                if not shutil.which("dpkg-query"):
                    self.skipTest("dpkg-query is not installed, so no package is named")
                path = subprocess.run([*compiler, f"-print-file-name={name}"], check=True,
                                      capture_output=True).stdout.decode().strip()
                folders.add(os.path.dirname(os.path.realpath(path)))
                owner = subprocess.run(["dpkg-query", "--search", os.path.realpath(path)], capture_output=True)
                if owner.returncode != 0:
                    self.skipTest(f"no Debian package holds {path}")
                package = owner.stdout.decode().split(": ")[0]
                source = subprocess.run(["dpkg-query", "--show", "--showformat=${source:Package} ${source:Version}",
                                         package], check=True, capture_output=True).stdout.decode()
                name, version = source.split()
                holds(f"    {name} {version}: apt-get source {name}={version}\n"
                      f"    or https://snapshot.debian.org/package/{name}/{version}/\n")
        # The texts that the licences ask to go with the program, or, in a
        # .deb, where Debian has them.
        expected = ["GCC RUNTIME LIBRARY EXCEPTION\n\nVersion 3.1, 31 March 2009"]
        if KIND == "deb":
            expected += ["/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/LGPL-2.1"]
            self.assertIn(b"NOTICE, beside this file", self.read(LICENCE[KIND]), "the copyright file's mention")
        else:
            expected.append("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007")
        if KIND == "tgz" and not dynamic(self.read("bin/pravougaonik")):
            expected.append("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1, February 1999")
        if KIND == "zip":
            expected.append("2. Redistributions in binary form must reproduce the accompanying")
        for text in expected:
            holds(text)
        # Nothing of this machine's folders: the build's, the sources', the
        # compiler's.
        for folder in sorted(folders) + [os.path.realpath(BUILD_TREE), os.path.realpath(SOURCE)]:
            self.assertNotIn(folder, notice, f"a folder of this machine in {NOTICE[KIND]}")

    def compiler(self):
        """The C++ compiler of the build, as CMake found it (a toolchain file's
        is not in the cache)."""
        for folder in sorted(os.listdir(os.path.join(BUILD_TREE, "CMakeFiles"))):
            path = os.path.join(BUILD_TREE, "CMakeFiles", folder, "CMakeCXXCompiler.cmake")
            if os.path.exists(path):
                with open(path) as file:
                    return re.search(r'^set\(CMAKE_CXX_COMPILER "([^"]+)"\)$', file.read(), re.M).group(1)
        raise AssertionError(f"no CMakeCXXCompiler.cmake in {BUILD_TREE}")

    def test_texts_end_lines_as_the_platform_does(self):
        if KIND != "zip":
            self.skipTest("Linux texts end in LF")
        for name in ("README.txt", "LICENSE.txt", "CHANGELOG.txt"):
            text = self.read(name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), f"{name}: a line not ended in CR LF")
            self.assertTrue(text.isascii(), f"{name}: not plain ASCII")

    def test_debian_changelog_and_manual_page_compressed(self):
        if KIND != "deb":
            self.skipTest("only Debian compresses them")
        changelog = gzip.decompress(self.read("share/doc/pravougaonik/changelog.Debian.gz"))
        self.assertTrue(changelog.startswith(b"pravougaonik (%s-%s) unstable; urgency=medium\n\n  * "
                                             % (VERSION.encode(), DEBIAN_REVISION.encode())), changelog[:60])
        # Dated the day of the version's heading in CHANGELOG.md.
        with open(os.path.join(SOURCE, "CHANGELOG.md"), "rb") as file:
            day = re.search(rb"^## \S+ - (\d{4}-\d\d-\d\d)$", file.read(), re.M).group(1).decode()
        date = time.strftime("%a, %d %b %Y 00:00:00 +0000", time.strptime(day, "%Y-%m-%d")).encode()
        self.assertRegex(changelog, rb"\n\n -- [^\n]+ <[^\n]+>  " + re.escape(date) + rb"\n")
        self.assertEqual([], [line for line in changelog.split(b"\n") if len(line) > 80 and not line.startswith(b" -- ")],
                         "lines over 80 columns")
        with open(os.path.join(SOURCE, "CHANGELOG.md"), "rb") as file:
            self.assertEqual(file.read(), gzip.decompress(self.read("share/doc/pravougaonik/changelog.gz")))
        self.assertIn(b".SH NAME\npravougaonik \\- ", gzip.decompress(self.read("share/man/man1/pravougaonik.1.gz")))

    def test_manual_page_names_the_summary(self):
        if KIND not in MANUAL:
            self.skipTest("no manual page here")
        page = text({MANUAL[KIND]: self.read(MANUAL[KIND])}, MANUAL[KIND]).split(b"\n")
        self.assertEqual(b"pravougaonik \\- %s" % facts.sentence_case(BUILT.summary).encode(),
                         page[page.index(b".SH NAME") + 1])

    def test_version_is_the_project_version(self):
        # Written once, in CMakeLists.txt; every text that names it takes it from there.
        files = {name: self.read(name) for name in LAYOUTS[KIND] if not name.endswith("pravougaonik")}
        newest = re.search(rb"^## (\S+) - ", text(files, CHANGELOG[KIND]), re.M)
        self.assertEqual(VERSION.encode(), newest and newest.group(1), "CHANGELOG.md's newest version")
        if KIND in MANUAL:
            heading = text(files, MANUAL[KIND]).split(b"\n")[0]
            self.assertRegex(heading, rb'^\.TH PRAVOUGAONIK 1 \d{4}-\d\d-\d\d "pravougaonik %s" ' % re.escape(
                VERSION.encode()))
        # The copyright line as LICENSE has it, year and all.
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as file:
            copyright = re.search(rb"^Copyright .*$", file.read(), re.M).group(0)
        quoting = [MANUAL[KIND]] if KIND in MANUAL else ["README.txt"] if KIND == "zip" else []
        for name in quoting:
            self.assertIn(b'"' + copyright + b"; licenca MIT", text(files, name).replace(b'\\(dq "', b'"'), name)
        if KIND == "zip":
            title, rule = text(files, "README.txt").split(b"\n")[:2]
            self.assertEqual(b"pravougaonik " + VERSION.encode(), title)
            self.assertEqual(b"=" * len(title), rule)


class Packed(unittest.TestCase, PackedReproducibly):
    """The packages that the package step makes from this build."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        # What lintian or rpmbuild refused is in the output, which is kept
        # for the failure.
        made = subprocess.run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackConfig.cmake"), "-B",
                               cls.scratch.name], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if made.returncode != 0:
            cls.scratch.cleanup()
            raise AssertionError(f"cpack failed (status {made.returncode}):\n"
                                 + made.stdout.decode(errors="replace")[-6000:])
        cls.archives = Archives(cls.scratch.name, KIND)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_packed_reproducibly(self):
        self.check_packed(self.archives, EPOCH)

    def program_platform(self):
        files = package_files(self.archives, KIND)
        (program,) = PROGRAMS[KIND]
        return platform(files[program])

    def test_names_say_the_platform(self):
        # Named for the processor that the program in it is for, as each
        # platform names it.
        packages = sorted(name for name in os.listdir(self.scratch.name) if not name.startswith("_CPack"))
        names = self.program_platform()
        if KIND == "tgz":
            expected = [f"pravougaonik-{VERSION}-linux-{names[0]}.tar.gz"]
            if SourceTarball.made():
                expected.append(f"pravougaonik-{VERSION}.tar.gz")
            if "RPM" in configured("CPACK_GENERATOR").split(";"):
                expected.append(f"pravougaonik-{VERSION}-{RPM_RELEASE}.{names[0]}.rpm")
        elif KIND == "zip":
            expected = [f"pravougaonik-{VERSION}-{names}.zip"]
            if configured("CPACK_PRAVOUGAONIK_MSI_SOURCE"):
                expected.append(f"pravougaonik-{VERSION}-{names}.msi")
        else:
            expected = [f"pravougaonik_{VERSION}-{DEBIAN_REVISION}_{names[1]}.deb"]
        self.assertEqual(sorted(expected + ["SHA256SUMS"]), packages)

    def test_sums_name_each_package(self):
        # As sha256sum writes them, in sorted order, and as it checks them.
        packages = sorted(name for name in os.listdir(self.scratch.name)
                          if name != "SHA256SUMS" and not name.startswith("_CPack"))
        lines = []
        for name in packages:
            with open(os.path.join(self.scratch.name, name), "rb") as file:
                lines.append(f"{hashlib.sha256(file.read()).hexdigest()}  {name}\n")
        with open(os.path.join(self.scratch.name, "SHA256SUMS")) as file:
            self.assertEqual("".join(lines), file.read())
        if shutil.which("sha256sum"):
            subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=self.scratch.name,
                           check=True, stdout=subprocess.DEVNULL)

    def test_rpm(self):
        rpms = [name for name in os.listdir(self.scratch.name) if name.endswith(".rpm")]
        if not rpms:
            self.skipTest("no .rpm made here")
        (rpm,) = rpms
        path = os.path.join(self.scratch.name, rpm)
        tags = ["NAME", "VERSION", "RELEASE", "ARCH", "LICENSE", "BUILDTIME", "BUILDHOST"]
        query = subprocess.run(["rpm", "-qp", "--queryformat", "\n".join(f"%{{{tag}}}" for tag in tags), path],
                               check=True, capture_output=True).stdout.decode().split("\n")
        licence = "MIT" if dynamic(package_files(self.archives, KIND)["bin/pravougaonik"]) else STATIC_LICENCE
        self.assertEqual(["pravougaonik", VERSION, RPM_RELEASE, self.program_platform()[0], licence, str(EPOCH),
                          "reproducible"], query)
        described = subprocess.run(["rpm", "-qp", "--queryformat", "%{SUMMARY}\n%{PACKAGER}\n%{DESCRIPTION}", path],
                                   check=True, capture_output=True).stdout.decode()
        self.assertEqual(f"{BUILT.summary}\n{BUILT.maintainer}\n{BUILT.description}", described)
        # The project's address, where the build was given one.
        url = subprocess.run(["rpm", "-qp", "--queryformat", "%{URL}", path], check=True,
                             capture_output=True).stdout.decode()
        self.assertEqual(cached("PRAVOUGAONIK_URL") or "(none)", url, "the URL, from PRAVOUGAONIK_URL")
        # The files it owns, as root owns them, dated SOURCE_DATE_EPOCH, with
        # the modes of the other packages; the texts marked as docs, the
        # licence as the licence.
        listing = subprocess.run(["rpm", "-qp", "--queryformat",
                                  "[%{FILENAMES}\t%{FILEMODES:octal}\t%{FILEUSERNAME}:%{FILEGROUPNAME}\t%{FILEMTIMES}"
                                  "\t%{FILEFLAGS}\n]", path], check=True, capture_output=True).stdout.decode()
        owned = {}
        for line in listing.splitlines():
            name, mode, owner, when, flags = line.split("\t")
            owned[name] = (int(mode, 8), owner, int(when), int(flags) & (RPM_DOC | RPM_LICENCE))
        folder = lambda name: RPM_LAYOUT[name] is None
        expected = {f"/usr/{name}": ((0o40755 if folder(name) else 0o100755 if name.startswith("bin/") else 0o100644),
                                     "root:root", EPOCH,
                                     RPM_LICENCE if "/licenses/" in name and not folder(name)
                                     else RPM_DOC if name.startswith("share/") and not folder(name) else 0)
                    for name in RPM_LAYOUT}
        self.assertEqual(expected, owned)
        # What it holds is what the tarball beside it holds, the program
        # stripped.
        payload = subprocess.run(["rpm2cpio", path], check=True, capture_output=True).stdout
        files = cpio_files(payload)
        tarball = package_files(self.archives, KIND)
        with tempfile.TemporaryDirectory() as installed:
            subprocess.run([CMAKE, "--install", BUILD_TREE, "--prefix", installed, "--strip"],
                           check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(installed, "bin", "pravougaonik"), "rb") as file:
                tarball["bin/pravougaonik"] = file.read()
        expected = {f"usr/{name}": tarball[source] for name, source in RPM_LAYOUT.items() if source}
        for name, (link, relinked) in RPM_RELINKED.items():
            self.assertIn(link, expected[f"usr/{name}"])
            expected[f"usr/{name}"] = expected[f"usr/{name}"].replace(link, relinked)
        self.assertEqual(set(expected), set(files))
        for name, data in expected.items():
            with self.subTest(file=name):
                self.assertEqual(data, gzip.decompress(files[name]) if name.endswith(".gz") else files[name])
                if name.endswith(".gz"):
                    self.assertEqual([], gzip_header_problems(files[name]), "gzip header")
        # A static program requires nothing but rpm's own features; a dynamic
        # one the libraries that rpm finds it linked with.
        requires = subprocess.run(["rpm", "-qp", "--requires", path], check=True,
                                  capture_output=True).stdout.decode().splitlines()
        others = [name for name in requires if not name.startswith("rpmlib(")]
        if dynamic(tarball["bin/pravougaonik"]):
            self.assertNotEqual([], others, "a dynamic program that requires no library")
        else:
            self.assertEqual([], others, "a static program's requirements beyond rpmlib(...)")
        changelog = subprocess.run(["rpm", "-qp", "--changelog", path], check=True, capture_output=True).stdout
        self.assertTrue(changelog.startswith(b"* "), changelog[:80])
        self.assertIn(b" - %s-%s\n- " % (VERSION.encode(), RPM_RELEASE.encode()), changelog.split(b"\n\n")[0] + b"\n")

    def test_readmes_link_what_each_package_holds_and_name_its_version(self):
        readmes = {}
        if KIND in README:
            readmes[KIND] = (package_files(self.archives, KIND), README[KIND])
        rpms = [name for name in os.listdir(self.scratch.name) if name.endswith(".rpm")]
        for rpm in rpms:
            payload = subprocess.run(["rpm2cpio", os.path.join(self.scratch.name, rpm)], check=True,
                                     capture_output=True).stdout
            readmes[rpm] = (cpio_files(payload), "usr/share/doc/pravougaonik/README.md")
        if not readmes:
            self.skipTest("README.txt, the only README here, has no links")
        for package, (files, readme) in readmes.items():
            with self.subTest(package=package):
                self.assertEqual([], readme_problems(files, readme, VERSION))

    # A builder's rpm macros, each set otherwise than Debian's rpm sets it,
    # and what each would change: none of them may reach the package.
    BUILDERS_MACROS = {
        "_binary_payload": "w19.zstdio",  # the payload's compression
        "_binary_filedigest_algorithm": "10",  # the files' digests
        "vendor": "A Builder's Vendor",  # a Vendor field
        "distribution": "A Builder's Distribution",  # a Distribution field
        "disturl": "https://builder.invalid/",  # a DistURL field
        "disttag": "builder",  # a DistTag field
        "bugurl": "https://builder.invalid/bugs",  # a BugURL field
        "modularitylabel": "builder:1",  # a ModularityLabel field
        "packager": "A Builder <builder@builder.invalid>",  # the Packager field
        "_vendor": "builder",  # the Platform field
        "__isa_name": "builder",  # the name(isa) provide
        "__isa_bits": "99",
        "_build_name_fmt": "%%{NAME}-built.rpm",  # the file's name
        "_noPayloadPrefix": "1",  # the payload's file names
        "_use_internal_dependency_generator": "0",  # the requirements
        "__find_requires": "/bin/echo builder-requires",  # the requirements
        "__find_provides": "/bin/echo builder-provides",  # the provides
        "_buildhost": "builder.invalid",  # the build host
        "use_source_date_epoch_as_buildtime": "0",  # the build time
        "clamp_mtime_to_source_date_epoch": "0",  # the files' times
        "_build_id_links": "alldebug",  # links under /usr/lib/.build-id
        "__arch_install_post": "/bin/false",  # a step after the install
    }

    def test_rpm_the_same_whatever_the_builders_macros(self):
        rpms = [name for name in os.listdir(self.scratch.name) if name.endswith(".rpm")]
        if not rpms:
            self.skipTest("no .rpm made here")
        (rpm,) = rpms
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as packages:
            with open(os.path.join(home, ".rpmmacros"), "w") as file:
                file.writelines(f"%{name} {value}\n" for name, value in self.BUILDERS_MACROS.items())
            made = subprocess.run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackConfig.cmake"), "-G", "RPM",
                                   "-B", packages], env={**os.environ, "HOME": home},
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(0, made.returncode, "cpack with the builder's macros:\n"
                             + made.stdout.decode(errors="replace")[-6000:])
            found = sorted(name for name in os.listdir(packages) if name.endswith(".rpm"))
            self.assertEqual([rpm], found, "the .rpm's name, with the builder's macros")
            with open(os.path.join(self.scratch.name, rpm), "rb") as file:
                expected = file.read()
            with open(os.path.join(packages, rpm), "rb") as file:
                if file.read() != expected:
                    header = ["rpm", "-qp", "--qf", "%{PAYLOADCOMPRESSOR} %{FILEDIGESTALGO} %{VENDOR} "
                              "%{DISTRIBUTION} %{PACKAGER} %{PLATFORM} %{BUILDHOST}\n[%{REQUIRES} ][%{PROVIDES} ]\n"]
                    described = [subprocess.run([*header, os.path.join(folder, rpm)], capture_output=True)
                                 .stdout.decode(errors="replace") for folder in (self.scratch.name, packages)]
                    self.fail("the .rpm differs where the builder's ~/.rpmmacros sets "
                              + " ".join(f"%{name}" for name in self.BUILDERS_MACROS)
                              + f":\nwithout them: {described[0]}with them:    {described[1]}")

    def test_rpm_installed_into_a_root_of_its_own(self):
        # Installed as rpm installs it, into a fresh root with a database of
        # its own (where Fedora has it, not in the home folder that Debian's
        # rpm names), then removed: where rpm can make one as this user.
        rpms = [name for name in os.listdir(self.scratch.name) if name.endswith(".rpm")]
        if not rpms:
            self.skipTest("no .rpm made here")
        (rpm,) = rpms
        with tempfile.TemporaryDirectory() as root:
            command = ["rpm", "--root", root, "--dbpath", "/var/lib/rpm"]
            made = subprocess.run([*command, "--initdb"], capture_output=True)
            if made.returncode != 0:
                self.skipTest(f"rpm makes no root as this user: {made.stderr.decode(errors='replace').strip()}")

            def run_rpm(*arguments):
                done = subprocess.run([*command, *arguments], capture_output=True)
                self.assertEqual(0, done.returncode,
                                 f"rpm {' '.join(arguments)}: {done.stderr.decode(errors='replace')}")
            # A static program needs nothing that an empty root lacks; a
            # dynamic one needs its C library, which no package there
            # provides (--nodeps). --ignorearch: the program may be for
            # another processor.
            nodeps = ["--nodeps"] if dynamic(package_files(self.archives, KIND)["bin/pravougaonik"]) else []
            installed = subprocess.run([*command, "-i", *nodeps, "--ignorearch",
                                        os.path.join(self.scratch.name, rpm)], capture_output=True)
            refused = installed.stderr.decode(errors="replace")
            if installed.returncode != 0 and "Unable to change root directory" in refused:
                # rpm runs its scripts in the root, which needs chroot: root
                # may, and a user may where it can make a user namespace
                # (never from inside a chroot).
                self.skipTest(f"rpm installs into no root as this user: {refused.strip()}")
            self.assertEqual(0, installed.returncode, f"rpm -i: {refused}")

            def under_usr():
                return {os.path.relpath(os.path.join(folder, name), os.path.join(root, "usr")): name in folders
                        for folder, folders, files in os.walk(os.path.join(root, "usr")) for name in folders + files}
            # The table's files and folders, where Fedora has them, and
            # besides them only the folders that every package shares, which
            # it does not own.
            shared = {"/".join(name.split("/")[:depth]) for name in RPM_LAYOUT
                      for depth in range(1, name.count("/") + 1)} - set(RPM_LAYOUT)
            placed = {name: source is None for name, source in RPM_LAYOUT.items()} | dict.fromkeys(shared, True)
            self.assertEqual(placed, under_usr(), "installed under /usr ({name: is a folder})")
            owners = {folder: subprocess.run([*command, "-qf", folder], capture_output=True)
                      for folder in ["/usr", *(f"/usr/{name}" for name in sorted(shared))]}
            self.assertEqual({}, {folder: found.stdout.decode().strip() for folder, found in owners.items()
                                  if found.returncode == 0}, "the shared folders that the .rpm owns")
            with self.subTest("the dialogue's tests on the installed program"):
                if NOT_RUN:
                    self.skipTest("nothing here runs this processor's programs")
                failure = dialogue_failure(os.path.join(root, "usr", "bin", "pravougaonik"))
                if failure:
                    self.fail(failure)
            run_rpm("-e", "pravougaonik")
            self.assertEqual(dict.fromkeys(shared, True), under_usr(), "left under /usr once removed")

    def test_debian_control(self):
        if KIND != "deb":
            self.skipTest("only a .deb has a control file")
        (deb,) = self.archives.ar_headers
        fields = control_fields(self.archives.files(f"{deb}: control.tar.gz")["control"])
        architecture = self.program_platform()[1]
        self.assertEqual(architecture, fields.get("Architecture"), "not the program's architecture")
        self.assertEqual(BUILT.maintainer, fields.get("Maintainer"))
        self.assertEqual("\n ".join([facts.sentence_case(BUILT.summary)] + BUILT.description.split("\n")),
                         fields.get("Description"))
        # Debian's i386 does not include SSE2, which the program computes with.
        self.assertEqual("sse2-support" if architecture == "i386" else None, fields.get("Pre-Depends"))
        self.assertEqual(cached("PRAVOUGAONIK_URL") or None, fields.get("Homepage"), "the Homepage, from PRAVOUGAONIK_URL")
        # From dpkg-shlibdeps, which read the C library of that architecture,
        # or without it, the version of the C library built against.
        self.assertRegex(fields.get("Depends", ""), r"^libc6 \(>= [0-9.]+\)")
        # dpkg's rule: each file in whole KiB, and one for each folder,
        # whatever the file system of the build folder gave them.
        entries = self.archives.archives[f"{deb}: data.tar.gz"][0]
        data = self.archives.files(f"{deb}: data.tar.gz")
        size = sum(1 if entry.folder else -(-len(data[entry.name]) // 1024) for entry in entries)
        self.assertEqual(str(size), fields.get("Installed-Size"))

    def test_deb_as_dpkg_reads_and_unpacks_it(self):
        if KIND != "deb":
            self.skipTest("made for a .deb")
        (deb,) = self.archives.ar_headers
        path = os.path.join(self.scratch.name, deb)
        label = subprocess.run(["dpkg-deb", "--field", path, "Architecture"], check=True,
                               capture_output=True).stdout.decode().strip()
        self.assertEqual(self.program_platform()[1], label,
                         "the Architecture that dpkg-deb reads, against that of the program's header")
        with tempfile.TemporaryDirectory() as unpacked:
            subprocess.run(["dpkg-deb", "--extract", path, unpacked], check=True)
            program = os.path.join(unpacked, "usr", "bin", "pravougaonik")
            with self.subTest("hardening-check"):
                if not shutil.which("hardening-check"):
                    self.skipTest("hardening-check is not installed: apt-get install devscripts")
                # Debian 12's own C start-up files carry no CET marking, so no
                # program linked there has it, whatever its own code was built
                # with.
                checked = subprocess.run(["hardening-check", "--nocfprotection", program], capture_output=True)
                self.assertEqual(0, checked.returncode, checked.stdout.decode(errors="replace"))
            with self.subTest("the dialogue's tests on the unpacked program"):
                if NOT_RUN:
                    self.skipTest("nothing here runs this processor's programs")
                failure = dialogue_failure(program)
                if failure:
                    self.fail(failure)

    def test_package_holds_what_is_installed(self):
        files = package_files(self.archives, KIND)
        self.assertEqual(LAYOUTS[KIND], set(files))
        with tempfile.TemporaryDirectory() as installed:
            # Stripped where CPack strips: in a .deb, unless asked for nostrip.
            nostrip = re.search(r"(^|[ \t,])nostrip([ \t,]|$)", os.environ.get("DEB_BUILD_OPTIONS", ""))
            strip = ["--strip"] if KIND == "deb" and not nostrip else []
            subprocess.run([CMAKE, "--install", BUILD_TREE, "--prefix", installed, *strip],
                           check=True, stdout=subprocess.DEVNULL)
            for name in LAYOUTS[KIND]:
                with open(os.path.join(installed, name), "rb") as file:
                    self.assertEqual(file.read(), files[name], name)


class SourceTarball(unittest.TestCase, PackedReproducibly):
    """The source tarball: the tracked files of the commit that the build was
    configured at, as git archive gives them, and the time for a build where
    there is no git."""

    @staticmethod
    def made():
        """Whether the package step makes one: from git, or where there is none,
        from the files of an unpacked source tarball, which has SOURCE_DATE_EPOCH."""
        return bool(configured("CPACK_PRAVOUGAONIK_GIT_COMMIT")) or os.path.exists(os.path.join(SOURCE, "SOURCE_DATE_EPOCH"))

    @staticmethod
    def programs(top, entries):
        """The programs of a source tarball: as git has them, or as the sources
        have them where there is no git."""
        listing = git("ls-tree", "-r", "HEAD")
        if listing is not None:
            return {f"{top}/{path}" for mode, path in re.findall(r"^(\d+) blob \S+\t(.*)$", listing.decode(), re.M)
                    if mode == "100755"}
        programs = set()
        for entry in entries:
            path = os.path.join(SOURCE, *entry.name.split("/")[1:])
            if not entry.folder and os.path.isfile(path) and os.stat(path).st_mode & 0o111:
                programs.add(entry.name)
        return programs

    def test_holds_the_commit_configured(self):
        if KIND != "tgz":
            self.skipTest("made beside the Linux package")
        commit = configured("CPACK_PRAVOUGAONIK_GIT_COMMIT")
        if not commit or git("--version") is None:
            self.skipTest("the sources were not a git checkout when configured")
        committed = git("archive", "--format=tar", commit)
        with tempfile.TemporaryDirectory() as scratch:
            subprocess.run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackSourceConfig.cmake"), "-B", scratch],
                           check=True, stdout=subprocess.DEVNULL)
            name = f"pravougaonik-{VERSION}.tar.gz"
            self.assertEqual(sorted([name, "SHA256SUMS"]), sorted(n for n in os.listdir(scratch)
                                                                   if not n.startswith("_CPack")),
                             "package_source makes the tarball alone, and its sum")
            self.assertEqual(self.sums(scratch, [name]), self.read(scratch, "SHA256SUMS").decode(),
                             "SHA256SUMS in a fresh folder")
            archives = Archives(scratch, KIND)
        self.check_packed(archives, EPOCH)
        _, files = tar_entries(committed)
        top = f"pravougaonik-{VERSION}/"
        files = {top + name: data for name, data in files.items()}
        files[top + "SOURCE_DATE_EPOCH"] = b"%d\n" % EPOCH
        self.assertEqual(files, archives.files(name))


    @staticmethod
    def read(folder, name):
        with open(os.path.join(folder, name), "rb") as file:
            return file.read()

    def sums(self, folder, names):
        """SHA256SUMS as sha256sum writes it for these packages of a folder."""
        return "".join(f"{hashlib.sha256(self.read(folder, name)).hexdigest()}  {name}\n" for name in sorted(names))

    def test_package_source_alone_writes_sums_that_check(self):
        # Where an earlier commit left its tarball and its sums, and another
        # version its own package: package_source puts its tarball there
        # before it writes the sums, which name this version's packages.
        if not self.made():
            self.skipTest("no source tarball made here")
        name = f"pravougaonik-{VERSION}.tar.gz"
        with tempfile.TemporaryDirectory() as scratch:
            for left, content in ((name, b"an earlier commit's tarball"), ("pravougaonik-0.0.1.tar.gz", b"0.0.1")):
                with open(os.path.join(scratch, left), "wb") as file:
                    file.write(content)
            with open(os.path.join(scratch, "SHA256SUMS"), "wb") as file:
                file.write(self.sums(scratch, [name, "pravougaonik-0.0.1.tar.gz"]).encode())
            subprocess.run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackSourceConfig.cmake"), "-B", scratch],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertNotEqual(b"an earlier commit's tarball", self.read(scratch, name), "the tarball not made")
            self.assertEqual(self.sums(scratch, [name]), self.read(scratch, "SHA256SUMS").decode(),
                             "SHA256SUMS once package_source has made the tarball")
            if shutil.which("sha256sum"):
                checked = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=scratch,
                                         capture_output=True)
                self.assertEqual(0, checked.returncode, checked.stdout.decode() + checked.stderr.decode())


class EditedText(unittest.TestCase, PackedReproducibly):
    """A copy of the sources, without git, built and packed by an ordinary
    user (nobody, where the test runs as root), under umask 077 and another
    time zone; then its texts edited, and the package target built again, as
    a developer does after an edit."""

    MARK = b"Edited after the first package."
    EPOCH = 1500000001

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.home = scratch.name
        self.source = os.path.join(scratch.name, "source")
        self.build = os.path.join(scratch.name, "build")
        shutil.copytree(SOURCE, self.source, ignore=shutil.ignore_patterns(
            "build", ".git", "__pycache__", "CMakeUserPresets.json", "SOURCE_DATE_EPOCH"))
        with open(os.path.join(self.source, "SOURCE_DATE_EPOCH"), "w") as file:
            file.write(f"{self.EPOCH}\n")
        self.user = {}
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            import pwd
            try:
                nobody = pwd.getpwnam("nobody")
            except KeyError:
                return
            self.user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
            for folder, folders, files in os.walk(scratch.name):
                for name in [folder] + [os.path.join(folder, n) for n in folders + files]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)

    def cache(self, name):
        with open(os.path.join(BUILD_TREE, "CMakeCache.txt")) as file:
            found = re.search(rf"^{name}:[^=]*=(.*)$", file.read(), re.M)
        return found.group(1) if found else ""

    def cmake(self, *arguments):
        environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        environment["TZ"] = "<+14>-14"  # Kiritimati's offset, without the zone files
        environment["HOME"] = self.home
        # Its own TMPDIR, which the other user can write to, as any user has.
        environment["TMPDIR"] = self.home
        return subprocess.run([CMAKE, *arguments], env=environment, umask=0o077, capture_output=True, **self.user)

    def run_cmake(self, *arguments):
        result = self.cmake(*arguments)
        if result.returncode != 0:
            self.fail(f"cmake {' '.join(arguments)}: {result.stdout.decode()[-3000:]}{result.stderr.decode()[-3000:]}")

    def package(self):
        self.run_cmake("--build", self.build, "--target", "package", "--parallel", "4")
        return Archives(os.path.join(self.build, "packages"), KIND)

    def edit(self, name, change):
        path = os.path.join(self.source, name)
        with open(path, "rb") as file:
            content = file.read()
        with open(path, "wb") as file:
            file.write(change(content))

    # An edit of CMakeLists.txt that leaves another file behind: the pattern
    # it changes, what it writes instead, and what configuring then says.
    STOPPING_EDITS = [
        ("a version without its changelog entry",
         rb"(\n    VERSION )[0-9.]+\n", rb"\g<1>99.0.0\n", b"add '## 99.0.0 - <YYYY-MM-DD>' at its top"),
        ("another year than the licence's",
         rb"\nset\(PRAVOUGAONIK_COPYRIGHT_YEAR \d+\)", b"\nset(PRAVOUGAONIK_COPYRIGHT_YEAR 1999)",
         b"write the same year in both"),
    ]

    def test_an_edit_that_leaves_a_text_behind_stops_the_configure(self):
        with open(os.path.join(self.source, "CMakeLists.txt"), "rb") as file:
            original = file.read()
        for what, pattern, replacement, said in self.STOPPING_EDITS:
            with self.subTest(what):
                edited, count = re.subn(pattern, replacement, original, count=1)
                self.assertEqual(1, count, f"CMakeLists.txt has nothing for {what}")
                self.edit("CMakeLists.txt", lambda _: edited)
                result = self.cmake("-S", self.source, "-B", self.build, "-D", "BUILD_TESTING=OFF")
                self.assertNotEqual(0, result.returncode, f"configured with {what}")
                self.assertIn(said, re.sub(rb"\s+", b" ", result.stderr))

    def test_edited_texts_are_in_the_next_package(self):
        configure = ["-S", self.source, "-B", self.build, "-G", self.cache("CMAKE_GENERATOR"), "-D", "BUILD_TESTING=OFF"]
        toolchain = self.cache("CMAKE_TOOLCHAIN_FILE")
        if toolchain:
            inside = os.path.relpath(toolchain, SOURCE)
            configure += ["-D", "CMAKE_TOOLCHAIN_FILE=" + (toolchain if inside.startswith("..")
                                                             else os.path.join(self.source, inside))]
        if KIND == "deb":
            configure += ["-D", "PRAVOUGAONIK_DEB=ON", "-D", "CMAKE_INSTALL_PREFIX=/usr"]
        self.run_cmake(*configure)
        first = self.package()
        self.check_packed(first, self.EPOCH)

        self.edit("LICENSE", lambda text: text + b"\n" + self.MARK + b"\n")
        self.edit("CHANGELOG.md", lambda text: text.replace(b"\n\n- ", b"\n\n- " + self.MARK + b"\n- ", 1))
        self.edit("pravougaonik.1.in", lambda text: text + b".PP\n" + self.MARK + b"\n")
        self.edit("packaging/windows/README.txt.in", lambda text: text + b"\n" + self.MARK + b"\n")
        self.edit("README.md", lambda text: text + b"\n" + self.MARK + b"\n")
        second = self.package()

        texts = [LICENCE[KIND], CHANGELOG[KIND]] + ([MANUAL[KIND]] if KIND in MANUAL else [])
        texts += {"tgz": ["share/doc/pravougaonik/README.md"],
                  "deb": ["share/doc/pravougaonik/changelog.Debian.gz", "share/doc/pravougaonik/README.md"],
                  "zip": ["README.txt"]}.get(KIND, [])
        before, after = package_files(first, KIND), package_files(second, KIND)
        for name in texts:
            with self.subTest(text=name):
                self.assertNotIn(self.MARK, text(before, name))
                self.assertIn(self.MARK, text(after, name))


if __name__ == "__main__":
    EMULATOR, NOT_RUN = [], False
    while len(sys.argv) > 2 and sys.argv[1] in ("--emulator", "--not-run"):
        if sys.argv.pop(1) == "--emulator":
            EMULATOR.append(sys.argv.pop(1))
        else:
            NOT_RUN = True
    if len(sys.argv) < 7 or sys.argv[5] not in LAYOUTS:
        sys.exit(f"usage: {sys.argv[0]} [--emulator COMMAND]... [--not-run] CMAKE CPACK BUILD_TREE VERSION "
                 "tgz|deb|zip SOURCE_DATE_EPOCH [unittest arguments]")
    CMAKE, CPACK, BUILD_TREE, VERSION, KIND = (sys.argv.pop(1) for _ in range(5))
    EPOCH = int(sys.argv.pop(1))
    BUILT = facts.build(BUILD_TREE)
    unittest.main(verbosity=2)
