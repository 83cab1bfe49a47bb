#!/usr/bin/env python3
"""Starts with work to do of the windowless programs, this build against another (printed, never
judged).

    bench/cli_work_start.py BUILD_DIR OTHER_BUILD_DIR TIMER [RUNS] [--instructions]

TIMER is a whole-process timer that takes `-n RUNS --vs 'B' -- A ...`, runs A and B in turn and
prints min, median and max of each and of the ratio A/B pair by pair. Each case below runs this
build's program (A) beside the program of the same name in OTHER_BUILD_DIR (B), RUNS times
(default 21), in a working folder of its own for each build that holds the same inputs: the
bundled Cortex-M3 example built once by that build's dravobuild (its ELF is the input of the
dump cases), and a memory-map file of the header generator's tests. The table holds the cpu and
wall medians of both and their ratio. With --instructions each start also runs once under
`valgrind --tool=callgrind` (the whole process, from its first instruction: load-independent),
and the table adds both counts and their ratio.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

args = sys.argv[1:]
instructions = "--instructions" in args
if instructions:
    args.remove("--instructions")
BUILD, OTHER = (os.path.abspath(a) for a in args[:2])
TIMER = args[2]
RUNS = args[3] if len(args) > 3 else "21"

# name, program (relative to a build), arguments (@BUILD@: that build's folder).
CASES = [
    ("dravohdr header", "programs/dravohdr/dravohdr", ["device.xml", "regs.h"]),
    ("dravodump header", "programs/dravodump/dravodump", ["-header", "-sections", "THUMB Debug/hello.elf", "dump.txt"]),
    ("dravobuild no-op", "bin/dravobuild",
     ["-ombreldir", "@BUILD@", "-config", "THUMB Debug", "hello-cm3.wzp"]),
    ("dravoload listprops", "bin/dravoload", ["-target", "sim", "-listprops"]),
    ("elfdump header", "tests/tools/elfdump/elfdump", ["-header", "THUMB Debug/hello.elf"]),
]


def prepare(build, work):
    """The inputs in work, with the example built by build's dravobuild (so the next is a no-op)."""
    example = os.path.join(SOURCE, "examples", "hello-cm3")
    for f in os.listdir(example):
        shutil.copy(os.path.join(example, f), work)
    shutil.copy(os.path.join(SOURCE, "programs", "dravohdr", "tests", "bitband", "input", "device.xml"), work)
    subprocess.run([os.path.join(build, "bin/dravobuild"), "-ombreldir", build, "-config",
                    "THUMB Debug", "hello-cm3.wzp"], cwd=work, check=True, capture_output=True, env=ENV)


def command(build, work, program, arguments):
    """The start in its folder: the timer runs no shell, so sh changes folder and execs the
    program (words 4 on)."""
    line = [os.path.join(build, program)] + [a.replace("@BUILD@", build) for a in arguments]
    return ["sh", "-c", 'cd "$0" && exec "$@"', work] + line


def quoted(words):
    return " ".join("'" + w.replace("'", "'\\''") + "'" for w in words)


def median(text, row):
    m = re.search(r"^" + re.escape(row) + r"\s+(\S+)\s+(\S+)\s+(\S+)", text, re.M)
    return m.group(2) if m else "?"


def host_instructions(words, cwd):
    """The instructions callgrind counts for one run of the command in cwd, or 0."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=yes",
                          "--callgrind-out-file=/dev/null"] + words,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=ENV, cwd=cwd)
    m = re.search(r"Collected : (\d+)", run.stderr)
    return int(m.group(1)) if m else 0


scratch = tempfile.mkdtemp(prefix="cli-work-start-")
ENV = dict(os.environ, HOME=scratch, LC_ALL="C", DRAVOWORKS_ROOT_USER_DIR=os.path.join(scratch, ".user"))
works = {}
for label, build in (("new", BUILD), ("old", OTHER)):
    works[build] = os.path.join(scratch, label)
    os.mkdir(works[build])
    prepare(build, works[build])
rows = []
for name, program, arguments in CASES:
    a = command(BUILD, works[BUILD], program, arguments)
    b = command(OTHER, works[OTHER], program, arguments)
    for words in (a, b):
        r = subprocess.run(words, capture_output=True, env=ENV)
        print(f"{name}: {words[-len(arguments) - 1]} exit {r.returncode}", flush=True)
    out = subprocess.run([TIMER, "-n", RUNS, "--timeout", "600", "--vs", quoted(b), "--"] + a,
                         capture_output=True, text=True, env=ENV).stdout
    print(out, flush=True)
    row = [name] + [median(out, r) for r in ("A cpu s", "B cpu s", "A/B cpu", "A wall s", "B wall s", "A/B wall")]
    if instructions:
        new = host_instructions(a[4:], works[BUILD])
        old = host_instructions(b[4:], works[OTHER])
        row += [new, old, f"{new / old:.3f}" if old else "?"]
    rows.append(row)
shutil.rmtree(scratch)
head = (f"{'start':20} {'cpu new':>8} {'cpu old':>8} {'new/old':>8} {'wall new':>9} {'wall old':>9} "
        f"{'new/old':>8}")
if instructions:
    head += f" {'instr new':>11} {'instr old':>11} {'new/old':>8}"
print(head)
for row in rows:
    line = f"{row[0]:20} {row[1]:>8} {row[2]:>8} {row[3]:>8} {row[4]:>9} {row[5]:>9} {row[6]:>8}"
    if instructions:
        line += f" {row[7]:11} {row[8]:11} {row[9]:>8}"
    print(line)
