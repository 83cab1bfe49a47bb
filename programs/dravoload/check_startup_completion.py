#!/usr/bin/env python3
"""dravoload -debug -break with the project's start-up completion point, against gdb's breakpoints.

    check_startup_completion.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The program loader/tests/data/debug/debug.c is built by dravobuild with a start-up completion
point set in the project (or none), and debugged on the simulator with -break. The first stop
the script sees must be at the line gdb-multiarch puts the -break symbol's breakpoint on: the
program passes the completion point when it is elsewhere and stops at it when it is the same
place. A program that runs past the breakpoint ends before the script's second line ("not
stopped"). A missing tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from oracle_checks import build_debug_example

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]
DATA = os.path.join(SOURCE, "loader", "tests", "data", "debug")

SCRIPT = """Debug.wait(5000);
Debug.echo("stopped at line " + Debug.getlinenumber());
Debug.go();
"""

# (completion point, -break symbol)
CASES = [
    ("main", "scale"),
    ("main", "walk"),
    ("walk", "scale"),
    ("main", "main"),
    ("", "scale"),
]


def gdb_line(elf, symbol):
    g = subprocess.run(["gdb-multiarch", "-q", "-batch", "-nx", "-ex", "break " + symbol, elf],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    m = re.search(r"^Breakpoint 1 at 0x[0-9a-f]+: file .*, line (\d+)\.$", g.stdout.decode(), re.M)
    return int(m.group(1)) if m else None


def main():
    failures = []
    for tool in ("arm-none-eabi-gcc", "gdb-multiarch"):
        if shutil.which(tool) is None:
            print("FAIL: required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-completion-")
    try:
        project = open(os.path.join(DATA, "debug.wzp")).read()
        built = build_debug_example(BUILD, SOURCE, work, "stop.js", SCRIPT)
        if built.returncode != 0:
            print("FAIL: dravobuild: " + built.stdout.decode())
            return 1
        elf = os.path.join(work, "THUMB Debug", "io.elf")
        for completion, symbol in CASES:
            name = "completion point '%s', -break %s" % (completion, symbol)
            setting = ' debug_startup_completion_point="%s"' % completion if completion else ""
            with open(os.path.join(work, "debug.wzp"), "w") as f:
                f.write(project.replace('project_type="Executable"', 'project_type="Executable"' + setting))
            line = gdb_line(elf, symbol)
            if line is None:
                failures.append("%s: gdb sets no breakpoint" % name)
                continue
            r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "debug.wzp", "-project", "io",
                                "-config", "THUMB Debug", "-debug", "-break", symbol, "-script", "stop.js"],
                               cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=120)
            out, err = r.stdout.decode(), r.stderr.decode()
            stops = re.findall(r"^stopped at line (\d+)$", out, re.M)
            if stops != [str(line)]:
                failures.append("%s: stops %s, gdb's line %d\n%s%s" % (name, stops, line, out, err))
            if "Not stopping" in out:
                failures.append("%s: told %s" % (name, out))
            # The program goes on to its end after the stop: its output and status.
            if "42 165 Q 2.50 0.125 ombrel 48 48" not in out or r.returncode != 0:
                failures.append("%s: status %d\n%s%s" % (name, r.returncode, out, err))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
