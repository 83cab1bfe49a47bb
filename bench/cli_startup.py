#!/usr/bin/env python3
"""Start-up of the command-line programs (printed, never judged).

    bench/cli_startup.py BUILD_DIR TIMER

TIMER is a whole-process timer that takes `--vs 'B' -- A ...` and runs A and B in turn. Each
program linking the property and project libraries runs with no arguments (it prints its usage
and exits), beside `make -q` on an empty Makefile. Also prints how many shared libraries each
one loads (ldd), and any GUI or window-system library among them.
"""
import os
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
TIMER = sys.argv[2]
PROGRAMS = [os.path.join(BUILD, "programs", "dravohdr", "dravohdr"),
            os.path.join(BUILD, "programs", "dravocopy", "dravocopy"),
            os.path.join(BUILD, "bin", "dravobuild")]
DISPLAY_LIBRARIES = ("libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libGL", "libfontconfig")

with tempfile.NamedTemporaryFile("w", suffix=".mk", delete=False) as f:
    empty = f.name
for exe in PROGRAMS:
    libs = [l.split()[0] for l in subprocess.run(["ldd", exe], capture_output=True, text=True).stdout.splitlines()
            if l.strip()]
    shown = [l for l in libs if l.startswith(DISPLAY_LIBRARIES)]
    print(f"{os.path.basename(exe)}: {len(libs)} shared libraries; display ones: {' '.join(shown) or 'none'}",
          flush=True)
    subprocess.run([TIMER, "-n", "11", "--vs", f"make -q -f {empty}", "--", exe])
os.unlink(empty)
