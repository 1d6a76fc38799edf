"""The .deb made as a packager may ask for it, in packages of its own.

    python3 deb_options_test.py CMAKE CPACK BUILD_TREE [unittest arguments]

The build packed again with DEB_BUILD_OPTIONS=nostrip, and the sources
configured, built and packed again in a scratch folder without
dpkg-shlibdeps (-D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF), as the build
advises where the C library of the package's architecture is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBC = re.compile(r"^libc6 \(>= ([0-9.]+)\)")


def cache(name):
    """A value of the build's CMake cache, or "" where it has none."""
    with open(os.path.join(BUILD_TREE, "CMakeCache.txt")) as file:
        found = re.search(rf"^{name}:[^=]*=(.*)$", file.read(), re.M)
    return found.group(1) if found else ""


def run(command, **options):
    """Runs a command; its output is in the failure where it fails."""
    result = subprocess.run(command, capture_output=True, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed (status {result.returncode}):\n"
                             + (result.stdout + result.stderr).decode(errors="replace")[-3000:])
    return result.stdout


def packed(folder):
    """The one .deb that CPack made in a folder."""
    debs = [name for name in os.listdir(folder) if name.endswith(".deb")]
    if len(debs) != 1:
        raise AssertionError(f"not one .deb in {folder}: {debs}")
    return os.path.join(folder, debs[0])


def depends(deb):
    return run(["dpkg-deb", "--field", deb, "Depends"]).decode().strip()


class Options(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        environment = dict(os.environ, DEB_BUILD_OPTIONS="nostrip")
        run([CPACK, "--config", os.path.join(BUILD_TREE, "CPackConfig.cmake"), "-B",
             os.path.join(cls.scratch.name, "nostrip")], env=environment)
        cls.nostrip = packed(os.path.join(cls.scratch.name, "nostrip"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_nostrip_keeps_the_symbols(self):
        if not shutil.which("file"):
            self.skipTest("file is not installed: apt-get install file")
        program = os.path.join(self.scratch.name, "program")
        with open(program, "wb") as file:
            file.write(run(["tar", "-xOf", "-", "./usr/bin/pravougaonik"],
                           input=run(["dpkg-deb", "--fsys-tarfile", self.nostrip])))
        said = run(["file", "-b", program]).decode()
        self.assertIn(", not stripped", said, "the program of the .deb packed with DEB_BUILD_OPTIONS=nostrip")

    def test_without_shlibdeps_depends_on_the_compilers_c_library(self):
        build = os.path.join(self.scratch.name, "without-shlibdeps")
        configure = ["-S", SOURCE, "-B", build, "-G", cache("CMAKE_GENERATOR"), "-D", "BUILD_TESTING=OFF",
                     "-D", "PRAVOUGAONIK_DEB=ON", "-D", "CMAKE_INSTALL_PREFIX=/usr",
                     "-D", "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF"]
        if cache("CMAKE_TOOLCHAIN_FILE"):
            configure += ["-D", "CMAKE_TOOLCHAIN_FILE=" + cache("CMAKE_TOOLCHAIN_FILE")]
        run([CMAKE, *configure])
        run([CMAKE, "--build", build, "--parallel", "4"])
        run([CPACK, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", os.path.join(build, "packages")])
        without = depends(packed(os.path.join(build, "packages")))
        found = LIBC.match(without)
        self.assertTrue(found, f"Depends of the .deb made without dpkg-shlibdeps: expected libc6 (>= ...), "
                               f"came {without!r}")
        # At least the version that dpkg-shlibdeps finds the program needs.
        needed = LIBC.match(depends(self.nostrip)).group(1)
        version = lambda text: [int(part) for part in text.split(".")]
        self.assertGreaterEqual(version(found.group(1)), version(needed),
                                f"Depends without dpkg-shlibdeps, {without}, is older than the {needed} that "
                                f"dpkg-shlibdeps finds the program needs")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(f"usage: {sys.argv[0]} CMAKE CPACK BUILD_TREE [unittest arguments]")
    CMAKE, CPACK, BUILD_TREE = (sys.argv.pop(1) for _ in range(3))
    unittest.main(verbosity=2)
