#!/usr/bin/env python3
"""Start-up of the programs without a window (printed, never judged).

    bench/cli_startup.py BUILD_DIR TIMER [RUNS]

TIMER is a whole-process timer that takes `-n RUNS --vs 'B' -- A ...`, runs A and B in turn and
prints min, median and max of each and of the ratio A/B pair by pair. Each command-line program
(programs/) and each test tool without a window (tests/tools/) runs with no arguments (it prints
its usage and exits) beside `make -q` on an empty Makefile, RUNS times (default 21). Also prints
how many shared libraries each one loads (ldd) and any GUI or window-system library among them,
then one table of the medians.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
TIMER = sys.argv[2]
RUNS = sys.argv[3] if len(sys.argv) > 3 else "21"
# The test tools that show windows (widget sheets and galleries for screenshots).
WINDOWED = {"listviewsheet", "stylegallery", "widgetsheet"}
DISPLAY_LIBRARIES = ("libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libX11", "libxcb", "libGL", "libEGL",
                     "libfontconfig", "libfreetype", "libdbus", "libxkbcommon", "libwayland")


def programs():
    """Each program's executable: <folder>/<name>/<name> of programs/ and tests/tools/, and bin/."""
    found = {}
    nested = sorted(glob.glob(os.path.join(BUILD, "programs/*/*"))) + sorted(
        glob.glob(os.path.join(BUILD, "tests/tools/*/*")))
    paths = [p for p in nested if os.path.basename(p) == os.path.basename(os.path.dirname(p))]
    paths += sorted(glob.glob(os.path.join(BUILD, "bin/*")))
    for path in paths:
        name = os.path.basename(path)
        if os.path.isfile(path) and os.access(path, os.X_OK) and name not in WINDOWED and name not in found:
            found[name] = path
    return sorted(found.values(), key=os.path.basename)


def median(text, row):
    m = re.search(r"^" + re.escape(row) + r"\s+(\S+)\s+(\S+)\s+(\S+)", text, re.M)
    return m.group(2) if m else "?"


with tempfile.NamedTemporaryFile("w", suffix=".mk", delete=False) as f:
    empty = f.name
rows = []
for exe in programs():
    name = os.path.basename(exe)
    libs = [l.split()[0] for l in subprocess.run(["ldd", exe], capture_output=True, text=True).stdout.splitlines()
            if l.strip()]
    shown = [l for l in libs if l.startswith(DISPLAY_LIBRARIES)]
    print(f"{name}: {len(libs)} shared libraries; display ones: {' '.join(shown) or 'none'}", flush=True)
    out = subprocess.run([TIMER, "-n", RUNS, "--timeout", "300", "--vs", f"make -q -f {empty}", "--", exe],
                         capture_output=True, text=True).stdout
    print(out, flush=True)
    rows.append((name, len(libs), "yes" if shown else "no", median(out, "A wall s"), median(out, "B wall s"),
                 median(out, "A/B wall")))
os.unlink(empty)
print(f"{'program':16} {'libs':>4} {'display':>7} {'wall s':>8} {'make -q':>8} {'ratio':>7}")
for name, count, display, a, b, ratio in rows:
    print(f"{name:16} {count:4} {display:>7} {a:>8} {b:>8} {ratio:>7}")
