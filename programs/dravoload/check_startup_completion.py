#!/usr/bin/env python3
"""dravoload -debug -break with the project's start-up completion point, against gdb on qemu.

    check_startup_completion.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The program loader/tests/data/debug/debug.c is built by dravobuild with a start-up completion
point set in the project (or none), and debugged on the simulator with -break, the script first
setting a breakpoint of its own in some cases. The lines the script sees the program stop at must
be those gdb-multiarch stops at on qemu-system-arm with the script's breakpoint as a break and
the -break symbol as a tbreak: the program passes the completion point when it is elsewhere and
stops at it when it is the same place, and the -break breakpoint stays set over the stops before
it. A program that runs past a breakpoint ends before the script has seen all its stops ("not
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

# The script's breakpoint (if any), then each stop's line, letting the program go on.
def script(user, stops):
    text = 'Debug.breakexpr("%s");\n' % user if user else ""
    for _ in range(stops):
        text += 'Debug.wait(5000);\nDebug.echo("stopped at line " + Debug.getlinenumber());\nDebug.go();\n'
    return text


# (completion point, -break symbol, the script's breakpoint)
CASES = [
    ("main", "scale", None),
    ("main", "walk", None),
    ("walk", "scale", None),
    ("main", "main", None),
    ("", "scale", None),
    # A breakpoint of the script's stops the program first: at the completion point itself, past
    # it, or with none; the -break breakpoint still stops it once let go.
    ("walk", "scale", "walk"),
    ("main", "scale", "walk"),
    ("", "scale", "walk"),
    ("walk", "walk", "walk"),
]

GDB = """set pagination off
set confirm off
target remote | exec timeout -s KILL 600 qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none -S -gdb stdio -kernel "%(elf)s"
%(user)stbreak %(symbol)s
break debug.c:38
commands
kill
quit
end
continue
continue
continue
continue
"""


def gdb_stops(work, elf, symbol, user):
    """The lines gdb stops at before main's printf (line 38), breakpoints and the tbreak alike."""
    with open(os.path.join(work, "stops.gdb"), "w") as f:
        f.write(GDB % {"elf": elf, "symbol": symbol, "user": "break %s\n" % user if user else ""})
    g = subprocess.run(["gdb-multiarch", "-q", "-batch", "-nx", "-x", "stops.gdb", elf], cwd=work,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                       env=dict(os.environ, QEMU_AUDIO_DRV="none"))
    out = g.stdout.decode()
    end = "3" if user else "2"  # the number of the breakpoint on line 38
    stops = []
    for m in re.finditer(r"^(?:Temporary breakpoint|Breakpoint) (\d+), \w+ \(.*\) at .*:(\d+)$", out, re.M):
        if m.group(1) == end:
            return stops, out
        stops.append(m.group(2))
    return None, out


def main():
    failures = []
    for tool in ("arm-none-eabi-gcc", "gdb-multiarch", "qemu-system-arm"):
        if shutil.which(tool) is None:
            print("FAIL: required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-completion-")
    try:
        project = open(os.path.join(DATA, "debug.wzp")).read()
        built = build_debug_example(BUILD, SOURCE, work, "stop.js", "")
        if built.returncode != 0:
            print("FAIL: dravobuild: " + built.stdout.decode())
            return 1
        elf = os.path.join(work, "THUMB Debug", "io.elf")
        for completion, symbol, user in CASES:
            name = "completion point '%s', -break %s, the script's breakpoint %s" % (completion, symbol, user)
            setting = ' debug_startup_completion_point="%s"' % completion if completion else ""
            with open(os.path.join(work, "debug.wzp"), "w") as f:
                f.write(project.replace('project_type="Executable"', 'project_type="Executable"' + setting))
            theirs, gdb = gdb_stops(work, elf, symbol, user)
            if not theirs:
                failures.append("%s: gdb never reached line 38 past a stop\n%s" % (name, gdb))
                continue
            with open(os.path.join(work, "stop.js"), "w") as f:
                f.write(script(user, len(theirs)))
            r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "debug.wzp", "-project", "io",
                                "-config", "THUMB Debug", "-debug", "-break", symbol, "-script", "stop.js"],
                               cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=120)
            out, err = r.stdout.decode(), r.stderr.decode()
            stops = re.findall(r"^stopped at line (\d+)$", out, re.M)
            if stops != theirs:
                failures.append("%s: stops %s, gdb's %s\n%s%s" % (name, stops, theirs, out, err))
            if "Not stopping" in out:
                failures.append("%s: told %s" % (name, out))
            # The program goes on to its end after the stops: its output and status.
            if "42 165 Q 2.50 0.125 ombrel 48 48" not in out or r.returncode != 0:
                failures.append("%s: status %d\n%s%s" % (name, r.returncode, out, err))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
