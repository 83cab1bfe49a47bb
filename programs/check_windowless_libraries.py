#!/usr/bin/env python3
"""Fails when a program without a window maps more than the C library at start, or its body loads
a display or GUI library or one it should not map (Qt's compatibility module; Qt's DOM outside
the programs that use it).

    check_windowless_libraries.py [--sanitized] BUILD_DIR SOURCE_DIR [FIRST_NEEDED]

Every command-line program and every windowless test tool that the source tree defines must be
built; `ldd` (the system's own loader, so indirect dependencies count too) must name only the C
library for its executable (which must define no dynamic symbol), and for the body beside it
(<exe>.body.so) none of the display libraries, nor the unlinked ones, nor Qt's DOM unless the
program is one of its listed users (and a listed user that no longer links it fails too, so the
list stays exact). A program missing from the build fails the check as well, so the check never
passes by finding nothing. --sanitized (a build with the sanitizers, whose runtime each
executable links and exports) leaves out the executables' own libraries and symbols.

FIRST_NEEDED (comma-separated library names), when given, is what each body's own list of
needed libraries (readelf -d) must start with, in that order: the build names the libraries
most looked up first so that the loader's symbol lookups stop early.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowless import (DISPLAY_LIBRARIES, EXECUTABLE_LIBRARIES, UNLINKED_LIBRARIES, XML_LIBRARY,  # noqa: E402
                        XML_USERS, body, expected_names, programs)

args = sys.argv[1:]
sanitized = "--sanitized" in args
if sanitized:
    args.remove("--sanitized")
build, source = (os.path.abspath(a) for a in args[0:2])
first_needed = [n for n in args[2].split(",") if n] if len(args) > 2 else []
found = programs(build)
problems = []
missing = expected_names(source) - {os.path.basename(p) for p in found}
if missing:
    problems.append("not built: " + " ".join(sorted(missing)))
def libraries_of(path):
    """ldd's names for the file, or None (with the problem noted) when ldd fails."""
    run = subprocess.run(["ldd", path], capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"{path}: ldd failed: {run.stderr.strip()}")
        return None
    return [line.split()[0] for line in run.stdout.splitlines() if line.strip()]


for exe in found:
    name = os.path.basename(exe)
    own = libraries_of(exe)
    if own is None:
        continue
    extra = [lib for lib in own if not os.path.basename(lib).startswith(EXECUTABLE_LIBRARIES)]
    if extra and not sanitized:
        problems.append(f"{name}: the executable maps more than the C library: {' '.join(extra)}")
    # The body binds deeply only where the executable defines no dynamic symbol (no copy of the
    # C library's data): nothing of its own can then come first.
    defined = subprocess.run(["nm", "-D", "--defined-only", exe], capture_output=True, text=True).stdout.split()
    if defined and not sanitized:
        problems.append(f"{name}: the executable defines dynamic symbols: {' '.join(defined[2::3])}")
    if not os.path.isfile(body(exe)):
        problems.append(f"{name}: no body {os.path.basename(body(exe))} beside the executable")
        continue
    libraries = libraries_of(body(exe))
    if libraries is None:
        continue
    shown = [lib for lib in libraries if lib.startswith(DISPLAY_LIBRARIES)]
    if shown:
        problems.append(f"{name} loads {' '.join(shown)}")
    unwanted = [lib for lib in libraries if lib.startswith(UNLINKED_LIBRARIES)
                or (lib.startswith(XML_LIBRARY) and name not in XML_USERS)]
    if unwanted:
        problems.append(f"{name} links {' '.join(unwanted)}")
    if name in XML_USERS and not any(lib.startswith(XML_LIBRARY) for lib in libraries):
        problems.append(f"{name} is listed as a user of {XML_LIBRARY} but does not link it")
    if first_needed:
        dynamic = subprocess.run(["readelf", "-dW", body(exe)], capture_output=True, text=True).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
        if needed[:len(first_needed)] != first_needed:
            problems.append(f"{name} needs {' '.join(needed[:len(first_needed)])} first, "
                            f"not {' '.join(first_needed)}")
    print(f"{name}: {len(own)} shared libraries at start, {len(libraries)} with the body")
for problem in problems:
    print("FAIL: " + problem)
sys.exit(1 if problems else 0)
