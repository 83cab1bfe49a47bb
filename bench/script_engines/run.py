#!/usr/bin/env python3
"""Runs the script suite with our engine (esrun) and beside it duk, mujs and node --jitless.

Every engine must print the same text for a case; the times are the least CPU time of five
runs in milliseconds, process start included (an empty script's time is shown as the first row).
Usage: run.py BUILD_DIR   (BUILD_DIR holds tests/tools/esrun/esrun)
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

RUNS = 5
HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ["empty", "loop_globals", "loop_locals", "fib", "closures", "properties",
         "array_4k", "array_16k", "array_64k", "strings", "forin", "builtins"]


def engines(build):
    driver = os.path.join(HERE, "node-print.js")
    found = [("ours", [os.path.join(build, "tests/tools/esrun/esrun")])]
    for name, command in (("duk", ["duk"]), ("mujs", ["mujs"]), ("node --jitless", ["node", "--jitless", driver])):
        if shutil.which(command[0]):
            found.append((name, command))
        else:
            print("note: %s is not installed (scripts/install-deps installs it)" % command[0])
    return found


def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, path):
    """The least CPU time (user + system, ms) of the runs and the printed text. CPU time rather
    than wall time, so that other work on the machine disturbs the figures less."""
    best, output = None, None
    for _ in range(RUNS):
        before = cpu()
        done = subprocess.run(command + [path], capture_output=True, text=True)
        elapsed = (cpu() - before) * 1000
        if done.returncode != 0:
            return None, "exit %d: %s%s" % (done.returncode, done.stdout, done.stderr)
        best = elapsed if best is None else min(best, elapsed)
        output = done.stdout
    return best, output


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = engines(sys.argv[1])
    empty = tempfile.NamedTemporaryFile("w", suffix=".js", delete=False)
    empty.close()
    print("%-14s" % "case" + "".join("%16s" % name for name, _ in found))
    times, failures = {}, 0
    for case in CASES:
        path = empty.name if case == "empty" else os.path.join(HERE, case + ".js")
        row, outputs = [], set()
        for name, command in found:
            ms, output = run(command, path)
            row.append("%14.1f ms" % ms if ms is not None else "%16s" % "failed")
            outputs.add(output)
            times[(case, name)] = ms
        line = "%-14s" % case + "".join(row)
        if len(outputs) != 1:
            failures += 1
            line += "   OUTPUTS DIFFER: " + " | ".join(repr(o) for o in outputs)
        print(line)
    os.unlink(empty.name)
    for name, _ in found:
        small, large = times.get(("array_16k", name)), times.get(("array_64k", name))
        if small and large:
            print("scaling 64k/16k %-14s %.2f (linear is 4)" % (name, large / small))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
