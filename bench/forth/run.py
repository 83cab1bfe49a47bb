#!/usr/bin/env python3
"""Runs the Forth workloads with this engine (forthrun) and beside it gforth and gforth-fast.

Every system must print the same text for a workload. The figure of a workload is the least CPU
time of five runs in milliseconds, less the least time of an empty file (the start of the
process), and its ratio to gforth's. The string workload has one file per dialect (a string is
one cell here, an address and a length in gforth); the others are the same file for all.
Usage: run.py BUILD_DIR   (BUILD_DIR holds tests/tools/forthrun/forthrun)
"""
import os
import shutil
import subprocess
import sys

RUNS = 5
HERE = os.path.dirname(os.path.abspath(__file__))
PRELUDE = os.path.join(HERE, "../../forth/tests/data/gforth/prelude-s.fs")
# name, file for this engine, file for gforth
CASES = [("fib 32", "fib.fs", "fib.fs"), ("sieve 1000x8190", "sieve.fs", "sieve.fs"),
         ("nested loops 10000x1000", "loops.fs", "loops.fs"), ("string words 1000000", "strings-s.fs", "strings-g.fs")]


def cpu_ms(command):
    best, output = None, None
    for _ in range(RUNS):
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = child.stdout.read()
        _, status, usage = os.wait4(child.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("failed: %s" % " ".join(command))
        elapsed = (usage.ru_utime + usage.ru_stime) * 1000
        best = elapsed if best is None else min(best, elapsed)
        output = out.decode("latin1").rstrip("\n")
    return best, output


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    forthrun = os.path.join(sys.argv[1], "tests/tools/forthrun/forthrun")
    systems = [("ours", lambda f: [forthrun, PRELUDE, os.path.join(HERE, f)], 1)]
    for name in ("gforth", "gforth-fast"):
        if shutil.which(name):
            systems.append((name, lambda f, n=name: [n, os.path.join(HERE, f), "-e", "bye"], 2))
        else:
            print("note: %s is not installed (scripts/install-deps installs gforth)" % name)
    start = {name: cpu_ms(make("empty.fs"))[0] for name, make, _ in systems}
    print("%-24s" % "workload" + "".join("%14s" % name for name, _, _ in systems) + "   ours/gforth")
    for label, ours_file, gforth_file in CASES:
        times, outputs = [], []
        for name, make, which in systems:
            t, out = cpu_ms(make(ours_file if which == 1 else gforth_file))
            times.append(max(t - start[name], 0.0))
            outputs.append(out)
        if len(set(outputs)) != 1:
            sys.exit("%s: the outputs differ: %r" % (label, outputs))
        ratio = "%.2f" % (times[0] / times[1]) if len(times) > 1 and times[1] > 0 else "-"
        print("%-24s" % label + "".join("%11.1f ms" % t for t in times) + "   " + ratio)
    print("process start: " + ", ".join("%s %.1f ms" % (n, start[n]) for n, _, _ in systems))


main()
