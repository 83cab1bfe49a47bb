#!/usr/bin/env python3
"""Checks the split of each windowless program into its executable and its body.

    check_program_bodies.py [--sanitized] BUILD_DIR

For every program: the usage the executable prints by itself (no arguments) is exactly what the
body prints for the same start (its entry called directly, as the executable would call it):
the same standard output, standard error and status, so the two copies of the usage cannot
drift apart. Then, for one program: a start with work to do through a symbolic link in another
directory finds the body beside the real file, and an executable whose body is missing ends
with status 127 and says which file it could not load (never a crash, never success).
--sanitized (a build with the sanitizers, whose bodies only an executable with their runtime
can load) leaves out the calls of the bodies' entries.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowless import body, programs  # noqa: E402

# Calls the body's entry with argv as given, flushes C stdio and exits with its status.
CALL_BODY = r"""
import ctypes, os, sys
lib = ctypes.CDLL(sys.argv[1])
args = [a.encode() for a in sys.argv[2:]]
argv = (ctypes.c_char_p * (len(args) + 1))(*args, None)
status = lib.dravoProgramBody(len(args), argv)
ctypes.CDLL(None).fflush(None)
os._exit(status)
"""

args = sys.argv[1:]
sanitized = "--sanitized" in args
if sanitized:
    args.remove("--sanitized")
build = os.path.abspath(args[0])
problems = []


def run(command, cwd=None):
    r = subprocess.run(command, capture_output=True, cwd=cwd)
    return r.returncode, r.stdout, r.stderr


found = programs(build)
if not found:
    problems.append("no programs found")
for exe in found:
    name = os.path.basename(exe)
    if not os.path.isfile(body(exe)):
        problems.append(f"{name}: no body")
        continue
    alone = run([exe])
    if sanitized:
        continue
    through_body = run([sys.executable, "-c", CALL_BODY, body(exe), exe])
    for what, a, b in zip(("status", "stdout", "stderr"), alone, through_body):
        if a != b:
            problems.append(f"{name}: the executable's usage and the body's differ in {what}:\n"
                            f"  executable: {a!r}\n  body:       {b!r}")
    print(f"{name}: usage status {alone[0]}, {len(alone[1]) + len(alone[2])} bytes, same in the body")

# A start with work to do: through a link from elsewhere, and with the body missing.
exe = next((p for p in found if os.path.basename(p) == "dravocopy"), None)
if exe is None:
    problems.append("dravocopy not built")
else:
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "in.txt")
        with open(source, "w") as f:
            f.write("text\n")
        link = os.path.join(scratch, "linked")
        os.symlink(exe, link)
        status, out, err = run([link, source, os.path.join(scratch, "out.txt")])
        if status != 0 or not os.path.isfile(os.path.join(scratch, "out.txt")):
            problems.append(f"through a link: status {status}, stderr {err!r}, no copy made")
        lonely = os.path.join(scratch, "dravocopy")
        shutil.copy(exe, lonely)
        status, out, err = run([lonely, source, os.path.join(scratch, "out2.txt")])
        missing = os.path.basename(body(exe)).encode()
        if status != 127 or b"error while loading the program body" not in err or missing not in err:
            problems.append(f"body missing: status {status}, stderr {err!r} (wanted 127 and the body's name)")
        if os.path.exists(os.path.join(scratch, "out2.txt")):
            problems.append("body missing: the copy was made anyway")
        # Without work to do, the usage needs no body.
        status, out, err = run([lonely])
        if status != 0 or b"Usage" not in err:
            problems.append(f"body missing, no arguments: status {status}, stderr {err!r} (wanted the usage)")

for problem in problems:
    print("FAIL: " + problem)
sys.exit(1 if problems else 0)
