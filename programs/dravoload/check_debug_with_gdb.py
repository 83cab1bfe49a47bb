#!/usr/bin/env python3
"""dravoload -debug -script on the simulator target, against golden output and gdb on qemu.

    check_debug_with_gdb.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The program loader/tests/data/debug/debug.c is built by dravobuild (no optimisation) and
debugged by the script session.js: the output must equal session.out (UPDATE_GOLDEN=1
rewrites it). The same stops, prints and step under gdb-multiarch on qemu-system-arm
(session.gdb) must give the same lines, values and call stack, modulo the rows of
gdb.differences, each of which must still be seen. A missing tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]
DATA = os.path.join(SOURCE, "loader", "tests", "data", "debug")
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")
failures = []
seen = set()


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


# Our label -> (gdb's value index, how to read both).
PRINTS = [
    ("count/b", 0, "bin"), ("count/c", 1, "char"), ("count/d", 2, "int"), ("count/i", 3, "int"),
    ("count/e", None, "int"), ("count/f", None, "int"), ("count/g", None, "int"), ("count/o", 7, "oct"),
    ("count/p", 8, "int"), ("count/s", 9, "int"), ("count/u", 10, "int"), ("count/x", 11, "int"),
    ("mask/x", 12, "int"), ("letter/c", 13, "char"), ("ratio/f", 14, "float"), ("precise/e", 15, "float"),
    ("total/d", 16, "int"), ("value/d", 17, "int"), ("factor/x", 18, "int"),
]


def number(text, kind):
    text = text.strip()
    if kind == "char":
        # gdb: 42 '*'; ours: the character itself
        m = re.search(r"'(.+)'$", text)
        return m.group(1) if m else text
    if kind == "float":
        return float(text)
    if kind == "bin":
        return int(text.replace("0b", ""), 2)
    if kind == "oct":
        return int(text, 8)
    return int(text, 0) if not re.match(r"^0\d", text) else int(text, 8)


def comparable(text):
    """A value or list as both sides show it: numbers (hex or decimal) as decimal, without gdb's
    character after a char's code or its <symbol> after a pointer, a char pointer as its string;
    no spaces."""
    text = re.sub(r"(\d+) '(?:[^'\\]|\\.)+'", r"\1", text)
    text = re.sub(r"0x[0-9a-fA-F]+ \"((?:[^\"\\]|\\.)*)\"", r"\1", text)
    text = re.sub(r"(0x[0-9a-fA-F]+) <[^>]*>", r"\1", text)
    text = re.sub(r"0x[0-9a-fA-F]+", lambda m: str(int(m.group(0), 16)), text)
    return text.replace(" ", "")


def ours_values(out):
    lines = out.split("\n")
    values = {}
    for i, line in enumerate(lines):
        if re.match(r"^\w+/\w$", line) and i + 1 < len(lines):
            nxt = lines[i + 1]
            if not re.match(r"^\w+/\w$", nxt) and nxt not in ("locals", "where") and not nxt.startswith("hit "):
                values.setdefault(line, []).append(nxt)
            else:
                values.setdefault(line, []).append(None)
    return values


def main():
    for tool in ("arm-none-eabi-gcc", "gdb-multiarch", "qemu-system-arm"):
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-debug-")
    try:
        for name in ("debug.c", "debug.wzp", "session.js"):
            shutil.copy(os.path.join(DATA, name), work)
        for name in ("startup.s", "m3.ld"):
            shutil.copy(os.path.join(E2E, name), work)
        built = subprocess.run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "THUMB Debug", "debug.wzp"],
                               cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if built.returncode != 0:
            fail("dravobuild: " + built.stdout.decode())
            return 1
        r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "debug.wzp", "-project", "io",
                            "-config", "THUMB Debug", "-debug", "-break", "main", "-script", "session.js"],
                           cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=120)
        out = r.stdout.decode().replace(work, "@WORK@")
        golden = os.path.join(DATA, "session.out")
        if os.environ.get("UPDATE_GOLDEN") == "1":
            with open(golden, "w") as f:
                f.write(out)
        elif out != open(golden).read():
            fail("output differs from session.out:\n" + out)
        if r.returncode != 0:
            fail("status %d: %s" % (r.returncode, r.stderr.decode()))

        elf = os.path.join(work, "THUMB Debug", "io.elf")
        script = open(os.path.join(DATA, "session.gdb")).read().replace("@ELF@", elf)
        with open(os.path.join(work, "session.gdb"), "w") as f:
            f.write(script)
        g = subprocess.run(["gdb-multiarch", "-q", "-batch", "-nx", "-x", "session.gdb", elf], cwd=work,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                           env=dict(os.environ, QEMU_AUDIO_DRV="none"))
        gdb = g.stdout.decode()
        theirs = re.findall(r"^\$\d+ = (.*)$", gdb, re.M)
        if len(theirs) < 20:
            fail("gdb printed %d values:\n%s" % (len(theirs), gdb))
            return 1

        # Stops: the lines both reach.
        stops_ours = re.findall(r"^hit \d+ at line (\d+)$", out, re.M)
        stops_theirs = re.findall(r"^Breakpoint \d+, .* at .*:(\d+)$", gdb, re.M)
        if stops_ours != stops_theirs:
            fail("stops: ours %s, gdb %s" % (stops_ours, stops_theirs))

        values = ours_values(out)
        taken = {}
        for label, index, kind in PRINTS:
            k = taken.get(label, 0)
            taken[label] = k + 1
            got = values.get(label, [None] * (k + 1))
            mine = got[k] if k < len(got) else None
            if mine is None:
                seen.add("not-printed " + label)
                continue
            if index is None:
                continue
            try:
                a, b = number(mine, kind), number(theirs[index], kind)
            except ValueError:
                fail("%s: cannot read ours %r or gdb's %r" % (label, mine, theirs[index]))
                continue
            if a != b:
                fail("%s: ours %r, gdb %r" % (label, mine, theirs[index]))

        # The call stack at the second stop: functions, lines and parameter values.
        ours_frames = re.findall(r"^(\d+)\) (?:\S+ )?(\w+)\((.*)\)\t.*:(\d+)$", out, re.M)
        their_frames = re.findall(r"^#(\d+)\s+(?:0x[0-9a-f]+ in )?(\w+) \((.*)\) at .*:(\d+)$", gdb, re.M)
        if [(f[1], f[3]) for f in ours_frames] != [(f[1], f[3]) for f in their_frames]:
            fail("call stack: ours %s, gdb %s" % (ours_frames, their_frames))
        for o, t in zip(ours_frames, their_frames):
            if comparable(o[2]) != comparable(t[2]):
                fail("parameters of %s: ours %r, gdb %r" % (o[1], o[2], t[2]))

        # The locals at the first stop: printlocals against gdb's info locals.
        m = re.search(r"^locals\n(.*?)^hit ", out, re.M | re.S)
        ours_locals = [l for l in m.group(1).split("\n") if re.match(r"^\w+=", l)] if m else []
        m = re.search(r"^\$17 = .*?\n(.*?)^Breakpoint ", gdb, re.M | re.S)
        their_locals = [l for l in m.group(1).split("\n") if " = " in l] if m else []
        if not their_locals:
            fail("gdb listed no locals:\n" + gdb)
        mine = [(l.split("=", 1)[0], comparable(l.split("=", 1)[1])) for l in ours_locals]
        theirs_l = [(l.split(" = ", 1)[0], comparable(l.split(" = ", 1)[1])) for l in their_locals]
        if mine != theirs_l:
            fail("locals: ours %s, gdb %s" % (ours_locals, their_locals))

        step_ours = re.findall(r"^stepped to line (\d+)$", out, re.M)
        m = re.search(r"^(\d+)\t.*\n\$20 = ", gdb, re.M)
        if not m or step_ours != [m.group(1)]:
            seen.add("step-line")

        rows = {}
        for line in open(os.path.join(DATA, "gdb.differences")):
            line = line.strip()
            if line and not line.startswith("#"):
                rows[line.split(":")[0].strip()] = line
        for row in rows:
            if row not in seen:
                fail("known difference no longer seen: " + row)
        for s in sorted(seen):
            if s not in rows:
                fail("difference not in gdb.differences: " + s)
    finally:
        shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
