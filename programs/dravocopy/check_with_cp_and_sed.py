#!/usr/bin/env python3
"""dravocopy beside cp -p, cmp and sed.

A plain copy must be cmp-equal to its source and carry the same modification time (to the
nanosecond) and mode as the copy cp -p makes; -expandmacros must give what
sed 's/\\$(NAME)/value/g' gives. A copy onto the source itself (a hard link) is refused and
leaves the source as it was; a read-only destination is replaced.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

program = sys.argv[1]
failures = []


def need(tool):
    path = shutil.which(tool)
    if not path:
        print("required tool missing: " + tool)
        sys.exit(1)
    return path


for tool in ("cp", "cmp", "sed"):
    need(tool)


def run(args, cwd):
    return subprocess.run([program] + args, cwd=cwd, capture_output=True)


def check(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    os.umask(0o022)
    # Sources of several kinds: binary bytes, an executable script, an old read-only file.
    sources = {
        "binary.bin": (bytes(range(256)) * 300, 0o644, 1234567890.123456789),
        "script.sh": (b"#!/bin/sh\necho hi\n", 0o755, 1600000000.5),
        "readonly.txt": (b"kept\n", 0o444, 946684800),
        "empty": (b"", 0o600, 1000000000),
    }
    for name, (data, mode, mtime) in sources.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        os.utime(path, (mtime, mtime))
    for name in sources:
        ours = name + ".ours"
        theirs = name + ".cp"
        r = run([name, ours], work)
        check(r.returncode == 0, "%s: status %d: %s" % (name, r.returncode, r.stderr))
        subprocess.run(["cp", "-p", name, theirs], cwd=work, check=True)
        check(subprocess.run(["cmp", name, ours], cwd=work).returncode == 0, name + ": cmp differs")
        a = os.stat(os.path.join(work, ours))
        b = os.stat(os.path.join(work, theirs))
        check(a.st_mtime_ns == b.st_mtime_ns, "%s: mtime %d, cp -p %d" % (name, a.st_mtime_ns, b.st_mtime_ns))
        check(stat.S_IMODE(a.st_mode) == stat.S_IMODE(b.st_mode),
              "%s: mode %o, cp -p %o" % (name, stat.S_IMODE(a.st_mode), stat.S_IMODE(b.st_mode)))

    # A read-only destination from an earlier copy is replaced, as before.
    r = run(["script.sh", "readonly.txt.ours"], work)
    check(r.returncode == 0, "replacing a read-only destination failed: %s" % r.stderr)
    check(subprocess.run(["cmp", "script.sh", "readonly.txt.ours"], cwd=work).returncode == 0,
          "a read-only destination was not replaced")

    # A hard link to the source is the source: refused, nothing lost.
    os.link(os.path.join(work, "binary.bin"), os.path.join(work, "hard.bin"))
    r = run(["binary.bin", "hard.bin"], work)
    check(r.returncode == 1, "copy onto a hard link: status %d" % r.returncode)
    check(r.stderr == b'dravocopy failed: can\'t copy "binary.bin" to itself\n', "hard link: %r" % r.stderr)
    check(open(os.path.join(work, "binary.bin"), "rb").read() == sources["binary.bin"][0],
          "copy onto a hard link changed the source")
    r = run(["-expandmacros", "hard.bin", "binary.bin"], work)
    check(r.returncode == 1 and open(os.path.join(work, "binary.bin"), "rb").read() == sources["binary.bin"][0],
          "text copy onto a hard link changed the source")

    # A destination in a directory given as "dir": the source's name inside it, as cp -p.
    os.mkdir(os.path.join(work, "dir"))
    r = run(["script.sh", "dir"], work)
    check(r.returncode == 0 and subprocess.run(["cmp", "script.sh", "dir/script.sh"], cwd=work).returncode == 0,
          "copy into a directory")

    # Macro expansion beside sed.
    text = ("plain\n$(NAME) at start, middle $(NAME)$(NAME) end $(NAME)\n"
            "$(NAMES) and $(OTHER) stay\n\n  indented $(NAME)\nlast").encode()
    with open(os.path.join(work, "in.txt"), "wb") as f:
        f.write(text)
    os.utime(os.path.join(work, "in.txt"), (1500000000, 1500000000))
    for value in ("value", "a b c", "", "dir/sub", "x=y"):
        r = run(["-D", "NAME=" + value, "-expandmacros", "in.txt", "out.txt"], work)
        check(r.returncode == 0, "expand %r: status %d %s" % (value, r.returncode, r.stderr))
        escaped = value.replace("\\", "\\\\").replace("/", "\\/").replace("&", "\\&")
        sed = subprocess.run(["sed", "s/\\$(NAME)/%s/g" % escaped, "in.txt"], cwd=work,
                             capture_output=True, check=True).stdout
        if not sed.endswith(b"\n"):
            sed += b"\n"  # every written line ends with a line feed, the last one too
        got = open(os.path.join(work, "out.txt"), "rb").read()
        check(got == sed, "expand %r:\n%r\nsed:\n%r" % (value, got, sed))
        check(os.stat(os.path.join(work, "out.txt")).st_mtime == 1500000000, "expand: time not kept")

    # Bytes that are not UTF-8, and a byte-order mark, in the C locale too: every byte that no
    # macro replaces is kept, as sed keeps it.
    for raw in (b"\xef\xbb\xbf$(NAME) caf\xe9 \xff\xfe\x80\x01 end\n",
                b"\xef\xbb\xbfcaf\xc3\xa9 $(NAME) \xe2\x82\xac\n"):
        with open(os.path.join(work, "in.txt"), "wb") as f:
            f.write(raw)
        for locale in ("C", "C.UTF-8"):
            r = subprocess.run([program, "-D", "NAME=value", "-expandmacros", "in.txt", "out.txt"], cwd=work,
                               capture_output=True, env=dict(os.environ, LC_ALL=locale))
            sed = subprocess.run(["sed", "s/\\$(NAME)/value/g", "in.txt"], cwd=work, capture_output=True,
                                 check=True, env=dict(os.environ, LC_ALL=locale)).stdout
            got = open(os.path.join(work, "out.txt"), "rb").read()
            check(r.returncode == 0 and got == sed, "expand %r (LC_ALL=%s): %r\nsed:\n%r" % (raw, locale, got, sed))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dravocopy agrees with cp -p, cmp and sed")
