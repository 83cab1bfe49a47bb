"""The programs without a window in a build tree: the command-line programs and the test tools.

Shared by the library check (programs/check_windowless_libraries.py) and the start-up benchmark
(bench/cli_startup.py), so both look at the same set.
"""
import glob
import os
import re

# The test tools that show windows (widget sheets and galleries for screenshots).
WINDOWED = {"dravoombrel", "Setup", "editorsheet", "listviewsheet", "stylegallery", "widgetsheet"}
# Libraries of a display, a window system or a GUI toolkit: none of them belongs in a program
# that never opens a window.
DISPLAY_LIBRARIES = ("libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libX11", "libxcb", "libGL", "libEGL",
                     "libfontconfig", "libfreetype", "libdbus", "libxkbcommon", "libwayland")

# Qt's compatibility module (QTextCodec): opened on first use by the programs that offer an
# encoding, never linked, so that none of them maps it at start.
UNLINKED_LIBRARIES = ("libQt6Core5Compat",)
# Qt's DOM: only the programs that read or write target definitions or sessions through it,
# and dravohtml, whose documentation pages name menus from the GUI definition, link it.
XML_LIBRARY = "libQt6Xml"
XML_USERS = {"dravoload", "session_saver", "dravohtml"}


# What an executable maps: each windowless program's executable needs the C library only and
# loads the rest with its body (BODY_SUFFIX, beside it) when it has work to do.
EXECUTABLE_LIBRARIES = ("linux-vdso.so", "libc.so", "ld-linux")
BODY_SUFFIX = ".body.so"


def body(exe):
    """The body module of a program's executable."""
    return exe + BODY_SUFFIX


def programs(build):
    """Each program's executable: <folder>/<name>/<name> of programs/ and tests/tools/, and bin/
    (not the bodies)."""
    found = {}
    nested = sorted(glob.glob(os.path.join(build, "programs/*/*"))) + sorted(
        glob.glob(os.path.join(build, "tests/tools/*/*")))
    paths = [p for p in nested if os.path.basename(p) == os.path.basename(os.path.dirname(p))]
    paths += sorted(glob.glob(os.path.join(build, "bin/*")))
    for path in paths:
        name = os.path.basename(path)
        if (os.path.isfile(path) and os.access(path, os.X_OK) and not name.endswith(BODY_SUFFIX)
                and name not in WINDOWED and name not in found):
            found[name] = path
    return sorted(found.values(), key=os.path.basename)


def expected_names(source):
    """The names of the windowless executables the source tree defines (add_executable in the
    CMakeLists.txt of each folder of programs/ and tests/tools/)."""
    names = set()
    for lists in glob.glob(os.path.join(source, "programs/*/CMakeLists.txt")) + glob.glob(
            os.path.join(source, "tests/tools/*/CMakeLists.txt")):
        with open(lists, encoding="utf-8") as f:
            names.update(re.findall(r"^\s*add_executable\((\w+)", f.read(), re.M))
    return names - WINDOWED
