#!/usr/bin/env python3
"""Figures for dravoload -serve on the simulator target (printed, never judged).

    bench/dravoload_serve.py BUILD_DIR SOURCE_DIR TIMER

1. A CPU-bound Cortex-M3 program of about 10^8 instructions with one printf every
   millisecond of simulated time (every 100,000 instructions at 100 MHz) beside the same
   program without output (the same loop code; only the out-of-line report() differs): the
   ratio is the debug I/O overhead (goal: under 1.10).
2. 10,000 lines of printf("%d\\n") through dravoload -serve beside the same source built with
   newlib's semihosting under qemu-system-arm -semihosting (goal: the ratio below 1).
Both through TIMER, a whole-process timer that takes `-n RUNS --timeout S --vs 'B' -- A ...` and
runs A and B in turn (median of the runs, A/B paired). The programs are built by dravobuild with
the target runtime libraries (memory-poll transport).
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
TIMER = sys.argv[3]
DATA = os.path.join(SOURCE, "bench", "data", "dravoload_serve")
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")


def build(root, workload):
    work = os.path.join(root, "w%d" % workload)
    os.makedirs(work)
    for f in (os.path.join(DATA, "work.c"), os.path.join(E2E, "startup.s"), os.path.join(E2E, "m3.ld")):
        shutil.copy(f, work)
    with open(os.path.join(DATA, "work.wzp")) as f:
        solution = f.read().replace("$(Workload)", str(workload))
    with open(os.path.join(work, "work.wzp"), "w") as f:
        f.write(solution)
    subprocess.run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "THUMB Release", "work.wzp"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    return work


def served(work):
    return ["sh", "-c", "cd '%s' && exec '%s' -quiet -target sim -solution work.wzp -project work "
            "-config 'THUMB Release' -serve" % (work, os.path.join(BUILD, "bin", "dravoload"))]


def semihosted(root):
    elf = os.path.join(root, "semihosted.elf")
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O1", "-DWORKLOAD=3", "-DSEMIHOSTED",
                    "-nostartfiles", "--specs=rdimon.specs", "-Wl,--wrap=main", "-T", os.path.join(E2E, "m3.ld"),
                    os.path.join(E2E, "startup.s"), os.path.join(SOURCE, "loader", "tests", "data", "serve", "semihost.c"),
                    os.path.join(DATA, "work.c"), "-o", elf], check=True)
    return ("qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none "
            "-semihosting-config enable=on,target=native -kernel " + elf)


def quoted(args):
    return shlex.join(args)


def main():
    root = tempfile.mkdtemp(prefix="bench-dravoload-")
    try:
        plain, printing, lines = build(root, 1), build(root, 2), build(root, 3)
        print("1. printf every simulated millisecond (A) beside no output (B), 10^8 instructions:", flush=True)
        subprocess.run([TIMER, "-n", "5", "--timeout", "600", "--vs", quoted(served(plain)), "--",
                        *served(printing)])
        print("\n2. 10,000 printf lines: dravoload -serve (A) beside qemu-system-arm semihosting (B):", flush=True)
        subprocess.run([TIMER, "-n", "5", "--timeout", "600", "--vs", semihosted(root), "--", *served(lines)],
                       env=dict(os.environ, QEMU_AUDIO_DRV="none"))
    finally:
        shutil.rmtree(root)


main()
