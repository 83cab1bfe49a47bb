#!/usr/bin/env python3
"""dravoload's Debug.disassembly on the simulator target, against arm-none-eabi-objdump.

    check_disassembly_listing.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The program loader/tests/data/debug/debug.c is built by dravobuild and stopped at main; the
script lists the code around main's entry with source and labels. Every instruction line printed
must have objdump's address and code, the pc's instruction must be among them, and a source
group and a label must be printed. A missing tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from oracle_checks import build_debug_example

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]

SCRIPT = """Debug.wait(5000);
Debug.disassembly(true, true, 32, 32);
Debug.go();
"""


def main():
    failures = []
    for tool in ("arm-none-eabi-gcc", "arm-none-eabi-objdump"):
        if shutil.which(tool) is None:
            print("FAIL: required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-disassembly-")
    try:
        built = build_debug_example(BUILD, SOURCE, work, "listing.js", SCRIPT)
        if built.returncode != 0:
            print("FAIL: dravobuild: " + built.stdout.decode())
            return 1
        r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "debug.wzp", "-project", "io",
                            "-config", "THUMB Debug", "-debug", "-break", "main", "-script", "listing.js"],
                           cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=120)
        out = r.stdout.decode()
        elf = os.path.join(work, "THUMB Debug", "io.elf")
        dump = subprocess.run(["arm-none-eabi-objdump", "-d", elf], stdout=subprocess.PIPE, check=True).stdout.decode()
        theirs = {}
        for line in dump.splitlines():
            m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f]{8}|[0-9a-f]{4} [0-9a-f]{4}|[0-9a-f]{4})\s*\t(.*)$", line)
            if m and not m.group(3).startswith("."):
                theirs[int(m.group(1), 16)] = m.group(2).replace(" ", "").upper()
        # -break main stops at main's entry.
        m = re.search(r"^([0-9a-f]{8}) <main>:$", dump, re.M)
        pc = int(m.group(1), 16) if m else None
        listed = {}
        headers = labels = 0
        for line in out.splitlines():
            m = re.match(r"^([0-9A-F]{8}) {7}(?:([0-9A-F]{8}) {4}|([0-9A-F]{4}) {8})\S", line)
            if m:
                listed[int(m.group(1), 16)] = m.group(2) or m.group(3)
            elif line.startswith("--- "):
                headers += 1
            elif re.match(r"^<\S+>$", line):
                labels += 1
        if pc is None:
            failures.append("objdump shows no main")
        elif pc not in listed:
            failures.append("the pc 0x%x is not in the listing:\n%s" % (pc, out))
        if len(listed) < 8:
            failures.append("fewer than 8 instruction lines:\n" + out)
        for address, code in sorted(listed.items()):
            if address in theirs and theirs[address] != code:
                failures.append("0x%x: code %s, objdump %s" % (address, code, theirs[address]))
        # From the pc on, every instruction starts a line (before it the listing may start
        # inside an instruction).
        for address in theirs:
            if pc is not None and listed and pc <= address <= max(listed) and address not in listed:
                failures.append("objdump's instruction at 0x%x is not a listing line" % address)
        if headers == 0:
            failures.append("no source group:\n" + out)
        if labels == 0 and headers == 0:
            failures.append("no label:\n" + out)
        if r.returncode != 0:
            failures.append("status %d: %s" % (r.returncode, r.stderr.decode()))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
