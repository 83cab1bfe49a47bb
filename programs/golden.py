#!/usr/bin/env python3
"""Runs one golden case of a command-line program and compares what it did with the case.

    golden.py PROGRAM NAME CASE_DIR

A case folder holds:
  args      the arguments, one per line (an empty file: no argument)
  input/    files copied into a fresh working directory (optional); every copied file gets
            the modification time 1700000000 (2023-11-14 22:13:20 UTC) so outputs that carry
            times stay the same from checkout to checkout
  stdin     bytes given on standard input (optional; none otherwise)
  before    runs of the same program that prepare the working directory (optional), one per
            line with the arguments separated by tabs; each must succeed, and what they write
            counts as input
  stdout, stderr, status   the expected output streams and exit status
  files/    every file that is new or changed in the working directory afterwards, with its
            expected bytes; a file made or changed that is not listed fails the case
  absent    names (one per line) that must not exist afterwards (optional)

The program runs with NAME as its first argument word, TZ=UTC, LC_ALL=C.UTF-8 and a HOME of
its own. In the outputs the working directory reads "@WORK@", the program's installation
directory (the parent of its folder) "@ROOT@", the version after "Release "
reads "@VERSION@" and a copyright year reads "@YEAR@". With UPDATE_GOLDEN=1 the expected
outputs are rewritten from the run instead (read the diff before committing it).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FIXED_MTIME = 1700000000


def normalise(data, work):
    data = data.replace(work.encode(), b"@WORK@")
    data = data.replace(ROOT.encode(), b"@ROOT@")
    data = re.sub(rb"Release [0-9][0-9.]*", b"Release @VERSION@", data)
    data = re.sub(rb"Copyright \(c\) [0-9]{4}", b"Copyright (c) @YEAR@", data)
    return data


def snapshot(root):
    """Relative path -> (mtime, bytes or None for directories and links)."""
    result = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in filenames:
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                result[rel] = ("link", os.readlink(path))
            else:
                with open(path, "rb") as f:
                    result[rel] = ("file", f.read())
    return result


ROOT = ""


def main():
    global ROOT
    program, name, case = sys.argv[1], sys.argv[2], sys.argv[3]
    # The installation directory of the program: the parent of the folder that holds it.
    ROOT = os.path.dirname(os.path.dirname(os.path.realpath(program)))
    update = os.environ.get("UPDATE_GOLDEN") == "1"
    with open(os.path.join(case, "args"), encoding="utf-8") as f:
        text = f.read()
    # One argument per line; an empty line is an empty argument.
    args = text.split("\n")
    if args and args[-1] == "":
        args.pop()
    stdin = b""
    if os.path.exists(os.path.join(case, "stdin")):
        with open(os.path.join(case, "stdin"), "rb") as f:
            stdin = f.read()

    top = tempfile.mkdtemp(prefix="golden-")
    try:
        work = os.path.join(top, "work")
        home = os.path.join(top, "home")
        os.makedirs(home)
        if os.path.isdir(os.path.join(case, "input")):
            shutil.copytree(os.path.join(case, "input"), work, symlinks=True)
        else:
            os.makedirs(work)
        for dirpath, dirnames, filenames in os.walk(work):
            for entry in filenames:
                path = os.path.join(dirpath, entry)
                if not os.path.islink(path):
                    os.utime(path, (FIXED_MTIME, FIXED_MTIME))
        env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8", HOME=home)
        env.pop("UPDATE_GOLDEN", None)
        before_file = os.path.join(case, "before")
        if os.path.exists(before_file):
            for line in open(before_file, encoding="utf-8").read().splitlines():
                step = subprocess.run([name] + line.split("\t"), executable=program, cwd=work, env=env,
                                      capture_output=True, timeout=120)
                if step.returncode != 0:
                    print("preparing step %r failed with %d: %s" % (line, step.returncode, step.stderr))
                    return 1
        before = snapshot(work)
        run = subprocess.run([name] + args, executable=program, cwd=work, env=env,
                             input=stdin, capture_output=True, timeout=120)
        got = {
            "stdout": normalise(run.stdout, work),
            "stderr": normalise(run.stderr, work),
            "status": b"%d\n" % run.returncode,
        }
        after = snapshot(work)
        changed = {rel: value for rel, value in after.items() if before.get(rel) != value}

        failures = []
        if update:
            for stream, data in got.items():
                with open(os.path.join(case, stream), "wb") as f:
                    f.write(data)
            files_dir = os.path.join(case, "files")
            shutil.rmtree(files_dir, ignore_errors=True)
            for rel, (kind, data) in changed.items():
                if kind != "file":
                    continue
                path = os.path.join(files_dir, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(normalise(data, work))
            print("updated", case)
            return 0

        for stream, data in got.items():
            path = os.path.join(case, stream)
            expected = open(path, "rb").read() if os.path.exists(path) else b""
            if expected != data:
                failures.append("%s differs:\n--- expected\n%s\n--- got\n%s" % (
                    stream, expected.decode(errors="replace"), data.decode(errors="replace")))

        files_dir = os.path.join(case, "files")
        expected_files = {}
        if os.path.isdir(files_dir):
            expected_files = {rel: ("file", value) for rel, value in
                              ((r, v[1]) for r, v in snapshot(files_dir).items())}
        for rel in sorted(set(expected_files) | set(changed)):
            if rel not in changed:
                failures.append("file %s was expected to be written and was not" % rel)
            elif rel not in expected_files:
                failures.append("file %s was written but is not expected" % rel)
            elif changed[rel][0] != "file" or normalise(changed[rel][1], work) != expected_files[rel][1]:
                failures.append("file %s differs from the expected bytes" % rel)

        absent = os.path.join(case, "absent")
        if os.path.exists(absent):
            for line in open(absent, encoding="utf-8"):
                rel = line.strip()
                if rel and os.path.lexists(os.path.join(work, rel)):
                    failures.append("%s exists but must not" % rel)

        if failures:
            print("golden case %s failed:" % case)
            for failure in failures:
                print(failure)
            return 1
        return 0
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
