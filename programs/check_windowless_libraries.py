#!/usr/bin/env python3
"""Fails when a program without a window loads a display or GUI library.

    check_windowless_libraries.py BUILD_DIR SOURCE_DIR

Every command-line program and every windowless test tool that the source tree defines must be
built, and `ldd` (the system's own loader, so indirect dependencies count too) must name none of
the display libraries for it. A program missing from the build fails the check as well, so the
check never passes by finding nothing.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowless import DISPLAY_LIBRARIES, expected_names, programs  # noqa: E402

build, source = (os.path.abspath(a) for a in sys.argv[1:3])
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
    print(f"{os.path.basename(exe)}: {len(libraries)} shared libraries")
for problem in problems:
    print("FAIL: " + problem)
sys.exit(1 if problems else 0)
