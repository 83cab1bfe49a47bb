#!/usr/bin/env python3
"""Checks the split of each windowless program into its executable and its body.

    check_program_bodies.py [--sanitized] BUILD_DIR

For every program: the usage the executable prints by itself (no arguments) is exactly what the
body prints for the same start (its entry called directly, as the executable would call it):
the same standard output, standard error and status, so the two copies of the usage cannot
drift apart. Then, for one program, starts with work to do (CASES): through a symbolic link or
the search path the executable finds the body beside its real file, and never one in the
working directory, beside what argv[0] names, on the search path or the library path; a body
that is missing, not a shared object or without the entry ends the start with status 127 and
the program, the body's path and the loader's reason on stderr (never a crash, never success).
Last (BINDINGS), the loader's report of the body's lookup scopes: deep binding on a plain start
and under Valgrind, the global scope first with a preloaded library or the sanitizers (not run
under Valgrind).
--sanitized (a build with the sanitizers, whose bodies only an executable with their runtime
can load) leaves out the calls of the bodies' entries.
"""
import os
import re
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

def shared_library(path, stem):
    """The file of the library whose name starts with stem among those path needs (ldd)."""
    listing = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].startswith(stem) and parts[1] == "=>":
            return parts[2]
    return None


# Starts with work to do (a copy), each from a fresh folder: "home" holds the executable (a copy,
# or a link to the built one), "decoy" a working body that must never be loaded for a copy in
# "home". Each case: name, how "home" is made ("link": a link to the built executable; "copy":
# a copy alone; or a copy with what to put beside it as its body: "junk", "no entry"), the
# program's argv[0], the working directory, extra environment, and the outcome: "copied", or the
# reason the loader gives for a body it could not load (exit status 127, the program and the
# body's path named, no copy made).
CASES = [
    ("through a link from another folder", "link", "home/dravocopy", "scratch", {}, "copied"),
    ("by name through the search path", "link", "dravocopy", "decoy", {"PATH": "home"}, "copied"),
    ("body missing", "copy", "home/dravocopy", "scratch", {}, "No such file or directory"),
    ("a body in the working folder", "copy", "home/dravocopy", "decoy", {}, "No such file or directory"),
    ("a body beside what argv[0] names", "copy", "decoy/dravocopy", "scratch", {},
     "No such file or directory"),
    ("a body on the search and library paths", "copy", "dravocopy", "decoy",
     {"PATH": "home:decoy", "LD_LIBRARY_PATH": "decoy"}, "No such file or directory"),
    ("body not a shared object", "junk", "home/dravocopy", "scratch", {}, "invalid ELF header"),
    ("body without the entry", "no entry", "home/dravocopy", "scratch", {}, "undefined symbol: dravoProgramBody"),
]

exe = next((p for p in found if os.path.basename(p) == "dravocopy"), None)
no_entry = shared_library(body(exe), "libz.so") if exe else None
if exe is None:
    problems.append("dravocopy not built")
elif no_entry is None:
    problems.append(f"{body(exe)}: no zlib among its libraries (the library without the entry)")
else:
    for name, home_kind, argv0, cwd, extra, outcome in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            home, decoy = os.path.join(scratch, "home"), os.path.join(scratch, "decoy")
            os.mkdir(home)
            os.mkdir(decoy)
            shutil.copy(exe, os.path.join(decoy, "dravocopy"))
            shutil.copy(body(exe), os.path.join(decoy, os.path.basename(body(exe))))
            placed = os.path.join(home, "dravocopy")
            if home_kind == "link":
                os.symlink(exe, placed)
            else:
                shutil.copy(exe, placed)
                if home_kind == "junk":
                    with open(body(placed), "w") as f:
                        f.write("not a shared object\n" * 64)
                elif home_kind == "no entry":
                    shutil.copy(no_entry, body(placed))
            source, target = os.path.join(scratch, "in.txt"), os.path.join(scratch, "out.txt")
            with open(source, "w") as f:
                f.write("text\n")
            env = dict(os.environ)
            for key, value in extra.items():
                env[key] = ":".join(os.path.join(scratch, part) for part in value.split(":"))
            argv = [argv0 if "/" not in argv0 else os.path.join(scratch, argv0), source, target]
            r = subprocess.run(argv, executable=placed if "PATH" not in extra else None,
                               cwd=scratch if cwd == "scratch" else os.path.join(scratch, cwd), env=env, capture_output=True)
            made = os.path.isfile(target)
            if outcome == "copied":
                if r.returncode != 0 or not made:
                    problems.append(f"{name}: status {r.returncode}, stderr {r.stderr!r}, copy made: {made}")
            else:
                wanted = f"{argv[0]}: error while loading the program body {body(placed)}: ".encode()
                if r.returncode != 127 or wanted not in r.stderr or outcome.encode() not in r.stderr or made:
                    problems.append(f"{name}: status {r.returncode}, stderr {r.stderr!r}, copy made: {made} "
                                    f"(wanted 127, {wanted!r} and {outcome!r}, no copy)")
                # Without work to do, the usage needs no body.
                r = subprocess.run([placed], capture_output=True)
                if r.returncode != 0 or b"Usage" not in r.stderr:
                    problems.append(f"{name}, no arguments: status {r.returncode}, stderr {r.stderr!r} "
                                    "(wanted the usage)")
        print(f"{name}: {outcome}")

# How the body binds (the loader's own account, LD_DEBUG=scopes): deeply, its libraries first, on
# a plain start and under Valgrind (whose preloads bind nothing); the global scope first when a
# library is preloaded, which must still override, and always with the sanitizers. Each case:
# name, what goes before the program, extra environment (@LIB@: a library the body needs).
BINDINGS = [
    ("a plain start", [], {}, not sanitized),
    ("under Valgrind", ["valgrind", "--tool=none", "-q"], {}, not sanitized),
    ("with a preloaded library", [], {"LD_PRELOAD": "@LIB@"}, False),
]


def scope_of(stderr, path):
    """The first object of the body's first lookup scope in the loader's report, or None."""
    m = re.search(r"object=" + re.escape(path) + r" \[0\]\n\s*\d+:\s*scope 0: (\S+)", stderr)
    return m.group(1) if m else None


if exe is not None and no_entry is not None:
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "in.txt")
        with open(source, "w") as f:
            f.write("text\n")
        for name, before, extra, deep in BINDINGS:
            if before and sanitized:
                continue  # AddressSanitizer's shadow memory does not run under Valgrind.
            if before and not shutil.which(before[0]):
                problems.append(f"binding {name}: {before[0]} is missing (scripts/install-deps)")
                continue
            env = dict(os.environ, LD_DEBUG="scopes")
            env.update({k: v.replace("@LIB@", no_entry) for k, v in extra.items()})
            target = os.path.join(scratch, name.replace(" ", "_"))
            r = subprocess.run(before + [exe, source, target], env=env, capture_output=True, text=True)
            first = scope_of(r.stderr, body(exe))
            wanted = body(exe) if deep else exe
            if r.returncode != 0 or not os.path.isfile(target) or first != wanted:
                problems.append(f"binding {name}: status {r.returncode}, the body's first scope starts with "
                                f"{first}, wanted {wanted} ({'deep' if deep else 'global first'})")
            print(f"binding {name}: {'deep' if first == body(exe) else 'global first'}")

# A huge input under an address-space limit of 4 GiB (a sparse file of 16 GiB): the reader refuses
# it at its size limit before asking any memory for it, status 1 with the file and the limit
# named, the output file left as it was, never std::terminate's abort (status 134). Not with the
# sanitizers, whose shadow memory needs more address space than the limit.
xml = next((p for p in found if os.path.basename(p) == "dravoxml"), None)
if xml is None:
    problems.append("dravoxml not built")
elif not sanitized:
    import resource

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))

    with tempfile.TemporaryDirectory() as scratch:
        source, target = os.path.join(scratch, "huge.xml"), os.path.join(scratch, "out.xml")
        with open(source, "wb") as f:
            f.write(b"<a>")
            f.truncate(16 << 30)
        with open(target, "w") as f:
            f.write("earlier\n")
        r = subprocess.run([xml, source, target], capture_output=True, preexec_fn=limited)
        kept = open(target).read() == "earlier\n"
        refused = f"load error {source}: the file is larger than the limit of 268435456 bytes\n".encode()
        if r.returncode != 1 or r.stderr != refused or not kept:
            problems.append(f"huge input: status {r.returncode}, stderr {r.stderr!r}, output kept: {kept} "
                            f"(wanted 1, {refused!r}, kept)")
        print(f"huge input: status {r.returncode}")

for problem in problems:
    print("FAIL: " + problem)
sys.exit(1 if problems else 0)
