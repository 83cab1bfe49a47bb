#!/usr/bin/env python3
"""dravommu's tables assembled by arm-none-eabi-as and read back by objdump and readelf.

For several segment lists the table must assemble; objdump -s -j .mmu_translation_table must
show 4,096 little-endian words, word i being (i << 20) + 0x1A when the first address of
section i lies in one of the listed segments and (i << 20) + 0x12 otherwise (the
short-descriptor section format: section type, bit 4, C for cacheable); readelf -s must show
the object symbol mmu_translation_table of size 16,384 at the section's start.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

program = sys.argv[1]
tools = {t: shutil.which(t) for t in ("arm-none-eabi-as", "arm-none-eabi-objdump", "arm-none-eabi-readelf")}
for tool, path in tools.items():
    if not path:
        print("required tool missing: " + tool)
        sys.exit(1)

MAP = """<Root name="T">
  <MemorySegment name="FLASH" start="0x00000000" size="0x80000" access="ReadOnly"/>
  <MemorySegment name="SRAM" start="0x20000000" size="0x100000"/>
  <MemorySegment name="ODD" start="0x20001000" size="0x1000"/>
  <MemorySegment name="SPILL" start="0x30000000" size="0x100001"/>
  <MemorySegment name="DDR" start="0x80000000" size="0x10000000"/>
  <MemorySegment name="TOP" start="0xFFF00000" size="0x100000"/>
  <Processor name="P"><MemorySegment name="INNER" start="0x90000000" size="0x300000"/></Processor>
</Root>
"""
segments = {  # name: (start, size) as the map gives them
    "FLASH": (0x0, 0x80000), "SRAM": (0x20000000, 0x100000), "ODD": (0x20001000, 0x1000),
    "SPILL": (0x30000000, 0x100001), "DDR": (0x80000000, 0x10000000), "TOP": (0xFFF00000, 0x100000),
    "INNER": (0x90000000, 0x300000),
}
lists = [None, "SRAM", "FLASH;ODD;SPILL", "DDR;TOP;INNER;SRAM", ";".join(segments)]

failures = []
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "map.xml"), "w") as f:
        f.write(MAP)
    for names in lists:
        args = [program, "map.xml", "mmu.s"] + ([names] if names else [])
        r = subprocess.run(args, cwd=work, capture_output=True, text=True)
        if r.returncode != 0:
            failures.append("%s: status %d %s" % (names, r.returncode, r.stderr))
            continue
        a = subprocess.run([tools["arm-none-eabi-as"], "-o", "mmu.o", "mmu.s"], cwd=work, capture_output=True, text=True)
        if a.returncode != 0:
            failures.append("%s: does not assemble: %s" % (names, a.stderr))
            continue
        dump = subprocess.run([tools["arm-none-eabi-objdump"], "-s", "-j", ".mmu_translation_table", "mmu.o"],
                              cwd=work, capture_output=True, text=True, check=True).stdout
        words = []
        for line in dump.splitlines():
            m = re.match(r"^ ([0-9a-f]{4,}) ((?:[0-9a-f]{8} ?){1,4})", line)
            if m:
                for group in m.group(2).split():
                    words.append(int.from_bytes(bytes.fromhex(group), "little"))
        chosen = [segments[n] for n in (names or "").split(";") if n]
        expected = []
        for i in range(4096):
            address = i << 20
            cacheable = any(start <= address <= start + size - 1 for start, size in chosen)
            expected.append((i << 20) + (0x1A if cacheable else 0x12))
        if len(words) != 4096:
            failures.append("%s: objdump shows %d words" % (names, len(words)))
        elif words != expected:
            i = next(i for i in range(4096) if words[i] != expected[i])
            failures.append("%s: word %d is 0x%08x, expected 0x%08x" % (names, i, words[i], expected[i]))
        symbols = subprocess.run([tools["arm-none-eabi-readelf"], "-sW", "mmu.o"], cwd=work,
                                 capture_output=True, text=True, check=True).stdout
        m = re.search(r"^\s*\d+:\s+([0-9a-f]+)\s+(\d+)\s+OBJECT\s+\S+\s+\S+\s+\S+\s+mmu_translation_table$", symbols, re.M)
        if not m or int(m.group(1), 16) != 0 or int(m.group(2)) != 16384:
            failures.append("%s: readelf -s shows no object mmu_translation_table of size 16384 at 0:\n%s" % (names, symbols))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dravommu tables agree with arm-none-eabi-as, objdump and readelf")
