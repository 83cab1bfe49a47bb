#!/usr/bin/env python3
"""Start-up of the programs without a window (printed, never judged).

    bench/cli_startup.py BUILD_DIR TIMER [RUNS] [--vs-build OTHER_BUILD_DIR] [--instructions]

TIMER is a whole-process timer that takes `-n RUNS --vs 'B' -- A ...`, runs A and B in turn and
prints min, median and max of each and of the ratio A/B pair by pair. Each command-line program
(programs/) and each test tool without a window (tests/tools/) runs with no arguments (it prints
its usage and exits) beside `make -q` on an empty Makefile, RUNS times (default 21). Also prints
how many shared libraries each one loads (ldd; at start, and with the body that a start with
work to do loads) and any GUI or window-system library among them, then one table of the
medians ("libs": at start).

With --vs-build, the program of the same name in OTHER_BUILD_DIR (an earlier build, say) runs
beside `make -q` too, right after, and then beside this build's program, so the table holds
both builds' ratios to the anchor, measured in the same minute, and their direct ratio.

With --instructions, each start also runs once under `valgrind --tool=callgrind`, and the table
adds its host instructions (load-independent) and their ratio to `make -q`'s (and the other
build's count with --vs-build).
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
from windowless import DISPLAY_LIBRARIES, body, programs  # noqa: E402

args = sys.argv[1:]
other = None
if "--vs-build" in args:
    i = args.index("--vs-build")
    other = os.path.abspath(args[i + 1])
    del args[i:i + 2]
instructions = "--instructions" in args
if instructions:
    args.remove("--instructions")
BUILD = os.path.abspath(args[0])
TIMER = args[1]
RUNS = args[2] if len(args) > 2 else "21"


def median(text, row):
    m = re.search(r"^" + re.escape(row) + r"\s+(\S+)\s+(\S+)\s+(\S+)", text, re.M)
    return m.group(2) if m else "?"


def timed(a, b):
    out = subprocess.run([TIMER, "-n", RUNS, "--timeout", "300", "--vs", b, "--", a],
                         capture_output=True, text=True).stdout
    print(out, flush=True)
    return out


def host_instructions(command):
    """The instructions callgrind counts for one run of the command (a list), or 0."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", run.stderr)
    return int(m.group(1)) if m else 0


def libraries(exe):
    return [l.split()[0] for l in subprocess.run(["ldd", exe], capture_output=True, text=True).stdout.splitlines()
            if l.strip()]


with tempfile.NamedTemporaryFile("w", suffix=".mk", delete=False) as f:
    empty = f.name
anchor = f"make -q -f {empty}"
earlier = {os.path.basename(p): p for p in programs(other)} if other else {}
anchor_instructions = host_instructions(anchor.split()) if instructions else 0
rows = []
for exe in programs(BUILD):
    name = os.path.basename(exe)
    libs = libraries(exe)
    # The body (if the program has one) is loaded by every start with work to do.
    loaded = libraries(body(exe)) if os.path.isfile(body(exe)) else libs
    shown = [l for l in sorted(set(libs + loaded)) if l.startswith(DISPLAY_LIBRARIES)]
    print(f"{name}: {len(libs)} shared libraries at start, {len(loaded)} with the body; "
          f"display ones: {' '.join(shown) or 'none'}", flush=True)
    out = timed(exe, anchor)
    row = [name, len(libs), "yes" if shown else "no", median(out, "A wall s"), median(out, "B wall s"),
           median(out, "A/B wall")]
    if name in earlier:
        print(f"{name} of {other}: {len(libraries(earlier[name]))} shared libraries", flush=True)
        before = timed(earlier[name], anchor)
        direct = timed(exe, earlier[name])
        row += [len(libraries(earlier[name])), median(before, "A/B wall"), median(direct, "A/B wall")]
    if instructions:
        count = host_instructions([exe])
        row += [count, f"{count / anchor_instructions:.2f}" if anchor_instructions else "?"]
        if name in earlier:
            row += [host_instructions([earlier[name]])]
    rows.append(row)
os.unlink(empty)
head = f"{'program':16} {'libs':>4} {'display':>7} {'wall s':>8} {'make -q':>8} {'ratio':>7}"
if other:
    head += f" {'libs was':>8} {'ratio was':>9} {'now/was':>8}"
if instructions:
    head += f" {'instr':>10} {'/make -q':>8}"
    if other:
        head += f" {'instr was':>10}"
if instructions:
    print(f"make -q: {anchor_instructions} host instructions")
print(head)
for row in rows:
    line = f"{row[0]:16} {row[1]:4} {row[2]:>7} {row[3]:>8} {row[4]:>8} {row[5]:>7}"
    rest = row[6:]
    if other and row[0] in earlier:
        line += f" {rest[0]:8} {rest[1]:>9} {rest[2]:>8}"
        rest = rest[3:]
    elif other:
        line += f" {'':8} {'':>9} {'':>8}"
    if instructions:
        line += f" {rest[0]:10} {rest[1]:>8}"
        if len(rest) > 2:
            line += f" {rest[2]:10}"
    print(line)
