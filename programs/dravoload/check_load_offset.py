#!/usr/bin/env python3
"""A project's "Load Offset" and "Load Offset Symbol Limit" on the simulator target, against the linker.

    check_load_offset.py DRAVOLOAD BUILD_DIR SOURCE_DIR

loader/tests/data/offset/moved.c is linked by arm-none-eabi-gcc with its relocations kept
(--emit-relocs) for flash at 0 and RAM at 0x20000000, and debugged by dravoload at the load
offset 0x8000. The same source linked by the GNU linker for flash at 0x8000 is the reference:
the flash dravoload downloaded must hold exactly that link's image (objcopy -O binary), with
RAM addresses kept where the limit is 0x20000000 ("limited": the reference keeps RAM at
0x20000000) and moved with everything else without a limit ("whole": RAM at 0x20008000). The
debugger's symbols move the same way: -break main stops in main, a pointer in the moved
table leads to the moved string, and &counter is the reference's address of counter (nm).
A missing tool fails the check.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]
DATA = os.path.join(SOURCE, "loader", "tests", "data", "offset")
OFFSET = 0x8000
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def link(work, name, flash, ram, defines=()):
    elf = os.path.join(work, name)
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-mslow-flash-data"] + list(defines) + [
                    "-ffunction-sections", "-fdata-sections", "-nostdlib", "-Wl,--emit-relocs",
                    "-Wl,--defsym=FLASH_ORIGIN=0x%x" % flash, "-Wl,--defsym=RAM_ORIGIN=0x%x" % ram,
                    "-T", os.path.join(DATA, "moved.ld"), os.path.join(DATA, "moved.c"), "-o", elf], check=True)
    return elf


def image(elf):
    out = elf + ".bin"
    subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, out], check=True)
    data = open(out, "rb").read()
    data += b"\0" * (-len(data) % 4)
    return list(struct.unpack("<%dI" % (len(data) // 4), data))


def symbol(elf, name):
    nm = subprocess.run(["arm-none-eabi-nm", elf], stdout=subprocess.PIPE, check=True).stdout.decode()
    return int(re.search(r"^([0-9a-f]+) \w %s$" % name, nm, re.M).group(1), 16)


def main():
    for tool in ("arm-none-eabi-gcc", "arm-none-eabi-objcopy", "arm-none-eabi-nm"):
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-offset-")
    try:
        link(work, "moved.elf", 0, 0x20000000)
        shutil.copy(os.path.join(DATA, "offset.wzp"), work)
        for project, ram in (("limited", 0x20000000), ("whole", 0x20000000 + OFFSET)):
            reference = link(work, project + ".elf", OFFSET, ram)
            words = image(reference)
            with open(os.path.join(work, "dump.js"), "w") as f:
                f.write('Debug.wait(5000);\n'
                        'Debug.echo("stopped in main " + Debug.stopped() + " " + Debug.getlinenumber());\n'
                        'var words = [];\n'
                        'for (var a = %d; a < %d; a += 4)\n'
                        '    words.push(TargetInterface.peekUint32(a));\n'
                        'Debug.echo("flash " + words.join(" "));\n'
                        'Debug.echo("table[1] " + Debug.evaluate("table[1]"));\n'
                        'Debug.echo("counter " + Debug.evaluate("(unsigned)&counter"));\n'
                        'Debug.quit();\n' % (OFFSET, OFFSET + 4 * len(words)))
            r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "offset.wzp", "-project", project,
                                "-config", "Debug", "-debug", "-break", "main", "-script", "dump.js"], cwd=work,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            out = r.stdout.decode()
            if r.returncode != 0:
                fail("%s: status %d: %s%s" % (project, r.returncode, out, r.stderr.decode()))
                continue
            if not re.search(r"^stopped in main true 2\d$", out, re.M):
                fail("%s: not stopped in main: %s" % (project, out))
            flash = re.search(r"^flash (.*)$", out, re.M)
            ours = [int(w) for w in flash.group(1).split()] if flash else []
            if ours != words:
                diff = ["0x%x: 0x%08x, linker 0x%08x" % (OFFSET + 4 * i, a, b)
                        for i, (a, b) in enumerate(zip(ours, words)) if a != b]
                fail("%s: flash differs from the image linked at 0x%x (%d words, %d words): %s"
                     % (project, OFFSET, len(ours), len(words), "; ".join(diff[:8])))
            if "table[1] by the load offset" not in out:
                fail("%s: the moved table does not lead to the moved string: %s" % (project, out))
            counter = re.search(r"^counter (\d+)$", out, re.M)
            if not counter or int(counter.group(1)) != symbol(reference, "counter"):
                fail("%s: &counter %s, linker 0x%x" % (project, counter and counter.group(1),
                                                        symbol(reference, "counter")))
            print("%s: %d words at 0x%x equal the linker's image" % (project, len(words), OFFSET))
        # A program that does not set its stack pointer runs on the one of its vector table,
        # which lies at the load offset, not at address 0 (erased there).
        link(work, "moved.elf", 0, 0x20000000, ["-DSP_FROM_VECTOR_TABLE"])
        with open(os.path.join(work, "sp.js"), "w") as f:
            f.write('Debug.wait(5000);\n'
                    'Debug.echo("stopped in main " + Debug.stopped());\n'
                    'Debug.quit();\n')
        r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "offset.wzp", "-project", "limited",
                            "-config", "Debug", "-debug", "-break", "main", "-script", "sp.js"], cwd=work,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        if "stopped in main true" not in r.stdout.decode():
            fail("stack pointer from the moved vector table: status %d: %s%s"
                 % (r.returncode, r.stdout.decode(), r.stderr.decode()))
        else:
            print("the stack pointer comes from the vector table at 0x%x" % OFFSET)
    finally:
        shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
