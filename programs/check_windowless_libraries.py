#!/usr/bin/env python3
"""Fails when a program without a window loads a display or GUI library, or a library it should
not map at start (Qt's compatibility module; Qt's DOM outside the programs that use it).

    check_windowless_libraries.py BUILD_DIR SOURCE_DIR [FIRST_NEEDED]

Every command-line program and every windowless test tool that the source tree defines must be
built, and `ldd` (the system's own loader, so indirect dependencies count too) must name none of
the display libraries for it, nor the unlinked ones, nor Qt's DOM unless the program is one of
its listed users (and a listed user that no longer links it fails too, so the list stays
exact). A program missing from the build fails the check as well, so the check never passes
by finding nothing.

FIRST_NEEDED (comma-separated library names), when given, is what each program's own list of
needed libraries (readelf -d) must start with, in that order: the build names the libraries
most looked up first so that the loader's symbol lookups stop early.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowless import (DISPLAY_LIBRARIES, UNLINKED_LIBRARIES, XML_LIBRARY, XML_USERS,  # noqa: E402
                        expected_names, programs)

build, source = (os.path.abspath(a) for a in sys.argv[1:3])
first_needed = [n for n in sys.argv[3].split(",") if n] if len(sys.argv) > 3 else []
found = programs(build)
problems = []
missing = expected_names(source) - {os.path.basename(p) for p in found}
if missing:
    problems.append("not built: " + " ".join(sorted(missing)))
for exe in found:
    run = subprocess.run(["ldd", exe], capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"{exe}: ldd failed: {run.stderr.strip()}")
        continue
    libraries = [line.split()[0] for line in run.stdout.splitlines() if line.strip()]
    shown = [lib for lib in libraries if lib.startswith(DISPLAY_LIBRARIES)]
    if shown:
        problems.append(f"{os.path.basename(exe)} loads {' '.join(shown)}")
    unwanted = [lib for lib in libraries if lib.startswith(UNLINKED_LIBRARIES)
                or (lib.startswith(XML_LIBRARY) and os.path.basename(exe) not in XML_USERS)]
    if unwanted:
        problems.append(f"{os.path.basename(exe)} links {' '.join(unwanted)}")
    if os.path.basename(exe) in XML_USERS and not any(lib.startswith(XML_LIBRARY) for lib in libraries):
        problems.append(f"{os.path.basename(exe)} is listed as a user of {XML_LIBRARY} but does not link it")
    if first_needed:
        dynamic = subprocess.run(["readelf", "-dW", exe], capture_output=True, text=True).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
        if needed[:len(first_needed)] != first_needed:
            problems.append(f"{os.path.basename(exe)} needs {' '.join(needed[:len(first_needed)])} first, "
                            f"not {' '.join(first_needed)}")
    print(f"{os.path.basename(exe)}: {len(libraries)} shared libraries")
for problem in problems:
    print("FAIL: " + problem)
sys.exit(1 if problems else 0)
