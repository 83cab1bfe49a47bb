#!/usr/bin/env python3
"""dravohdr's headers compiled by arm-none-eabi-gcc beside values read with xmllint.

Each memory map (a converted vendor SVD file and a hand-written map) is turned into a header
with -prependreggroup -fixdefs -regbaseoffs -bitband 0x40000000. A C file of _Static_asserts
then checks every register's address, base and offset, and every bit field's mask, bit
number, single-bit value and bit-band alias (0x42000000 + (address - 0x40000000) * 32 +
bit * 4), with the values computed here from what xmllint --xpath reads from the map; the
header and the assertions must compile together without a warning. Then every header of the
golden cases, and one of a map whose names would be code as they stand and one of a map whose
names are C keywords, compiles too, included by a file that uses the keywords.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

dravohdr, dravosvd, source = sys.argv[1], sys.argv[2], sys.argv[3]
tools = {t: shutil.which(t) for t in ("xmllint", "arm-none-eabi-gcc")}
for tool, path in tools.items():
    if not path:
        print("required tool missing: " + tool)
        sys.exit(1)


def shell(path, queries):
    """The string value of each XPath 1.0 expression, from one xmllint --shell session."""
    script = "".join("xpath string(%s)\n" % q for q in queries)
    out = subprocess.run([tools["xmllint"], "--shell", path], input=script, capture_output=True,
                         text=True, check=True).stdout
    values = re.findall(r"Object is a string : ?(.*)", out)
    if len(values) != len(queries):
        raise RuntimeError("xmllint answered %d of %d queries" % (len(values), len(queries)))
    return values


def number(text):
    text = text.strip()
    if not text:
        return 0
    return int(text, 0) if not re.fullmatch(r"0[0-7]+", text) else int(text, 8)


def fix(name):
    if name and name[0].isdigit():
        name = "_" + name
    name = name.replace("[", "").replace("]", "")
    for c in "-:/":
        name = name.replace(c, "_")
    return name


def expectations(path):
    """_Static_assert lines for the map at path."""
    groups = int(float(shell(path, ["count(//RegisterGroup)"])[0]))
    g_info = shell(path, [q % k for k in range(1, groups + 1)
                          for q in ("(//RegisterGroup)[%d]/@name", "(//RegisterGroup)[%d]/@start",
                                    "count((//RegisterGroup)[%d]/Register)")])
    registers = []
    for k in range(groups):
        gname, gstart, count = g_info[3 * k], g_info[3 * k + 1], int(float(g_info[3 * k + 2]))
        for j in range(1, count + 1):
            registers.append((k + 1, j, gname, gstart))
    r_info = shell(path, [q % (k, j) for k, j, _, _ in registers
                          for q in ("(//RegisterGroup)[%d]/Register[%d]/@name",
                                    "(//RegisterGroup)[%d]/Register[%d]/@start",
                                    "count((//RegisterGroup)[%d]/Register[%d]/BitField)")])
    fields_of = []
    for i, (k, j, gname, gstart) in enumerate(registers):
        fields_of.append(int(float(r_info[3 * i + 2])))
    f_queries = []
    for i, (k, j, _, _) in enumerate(registers):
        for f in range(1, fields_of[i] + 1):
            f_queries += [q % (k, j, f) for q in ("(//RegisterGroup)[%d]/Register[%d]/BitField[%d]/@name",
                                                  "(//RegisterGroup)[%d]/Register[%d]/BitField[%d]/@start",
                                                  "(//RegisterGroup)[%d]/Register[%d]/BitField[%d]/@size")]
    f_info = shell(path, f_queries) if f_queries else []

    lines, seen_regs, seen_fields, pos = [], set(), set(), 0
    bases = set()
    for i, (k, j, gname, gstart) in enumerate(registers):
        base = number(gstart)
        rname, rstart = r_info[3 * i], r_info[3 * i + 1]
        address = (base + number(rstart[1:])) & 0xFFFFFFFF if rstart.startswith("+") else number(rstart)
        R = fix(gname + "_" + rname)
        if gname not in bases and gstart:
            bases.add(gname)
            lines.append("_Static_assert(%s_BASE == 0x%XUL, \"%s base\");" % (gname, base, gname))
        fields = [(f_info[pos + 3 * f], number(f_info[pos + 3 * f + 1]), number(f_info[pos + 3 * f + 2]))
                  for f in range(fields_of[i])]
        pos += 3 * fields_of[i]
        if R not in seen_regs:
            seen_regs.add(R)
            lines.append("_Static_assert((unsigned long)&%s == 0x%XUL, \"%s address\");" % (R, address, R))
            if gstart:
                lines.append("_Static_assert(%s_OFFSET == 0x%XUL, \"%s offset\");" % (R, (address - base) & 0xFFFFFFFF, R))
        for fname, bit, width in fields:
            if width == 0:
                continue
            N = R + "_" + fix(fname)
            if N in seen_fields:
                continue
            seen_fields.add(N)
            mask = (((1 << min(width, 32)) - 1) << bit) & 0xFFFFFFFF
            lines.append("_Static_assert(%s_MASK == 0x%XUL, \"%s mask\");" % (N, mask, N))
            lines.append("_Static_assert(%s_BIT == %d, \"%s bit\");" % (N, bit, N))
            if width == 1:
                lines.append("_Static_assert(%s == 0x%XUL, \"%s value\");" % (N, 1 << bit, N))
                if 0x40000000 <= address < 0x42000000:
                    alias = 0x42000000 + (address - 0x40000000) * 32 + bit * 4
                    lines.append("_Static_assert(%s_BITBAND_ADDRESS == 0x%XUL, \"%s alias\");" % (N, alias, N))
                    lines.append("_Static_assert((unsigned long)&%s_BITBAND == 0x%XUL, \"%s alias lvalue\");" % (N, alias, N))
    return lines


failures = []
with tempfile.TemporaryDirectory() as work:
    maps = [os.path.join(source, "programs/dravohdr/tests/_shared/device.xml")]
    svd_map = os.path.join(work, "STM32F0x0.xml")
    subprocess.run([dravosvd, os.path.join(source, "tests/data/svd/STM32F0x0.svd"), svd_map], check=True)
    maps.append(svd_map)
    for m in maps:
        header = os.path.join(work, "regs.h")
        r = subprocess.run([dravohdr, m, header, "-prependreggroup", "-fixdefs", "-regbaseoffs",
                            "-bitband", "0x40000000"], capture_output=True, text=True)
        if r.returncode != 0:
            failures.append("%s: status %d %s" % (m, r.returncode, r.stderr))
            continue
        lines = expectations(m)
        if len(lines) < 10:
            failures.append("%s: only %d assertions; the map was not read" % (m, len(lines)))
        check = os.path.join(work, "check.c")
        with open(check, "w") as f:
            f.write('#include "regs.h"\n' + "\n".join(lines) + "\n")
        cc = subprocess.run([tools["arm-none-eabi-gcc"], "-std=c11", "-mcpu=cortex-m3", "-Wall", "-Werror",
                             "-c", check, "-o", os.path.join(work, "check.o")], capture_output=True, text=True)
        if cc.returncode != 0:
            failures.append("%s: %d assertions do not compile:\n%s" % (m, len(lines), cc.stderr[:3000]))

# Every header the golden cases expect (maps with names that are no C identifiers among them,
# without -fixdefs too) and one written now from a map whose names would be code if written as
# they stand compile without a warning, included by a file that reads each register defined.
with tempfile.TemporaryDirectory() as work:
    headers = sorted(glob.glob(os.path.join(source, "programs/dravohdr/tests/*/files/*.h")))
    for case in ("hostile_names", "c_keyword_names"):
        written = os.path.join(work, case + "-regs.h")
        r = subprocess.run([dravohdr, os.path.join(source, "programs/dravohdr/tests", case, "input/map.xml"), written,
                            "-regbaseoffs"], capture_output=True)
        if r.returncode != 0:
            failures.append("%s: status %d: %r" % (case, r.returncode, r.stderr))
        else:
            headers.append(written)
    for header in headers:
        text = open(header, encoding="utf-8", errors="replace").read()
        registers = re.findall(r"^#define (\w+) \(\*\(volatile", text, re.M)
        use = os.path.join(work, "use.c")
        with open(use, "w") as f:
            f.write('#include "%s"\n#include <stdbool.h>\nunsigned long read_all(void)\n{\n'
                    '    unsigned long sum = 0;\n' % header)
            for name in registers:
                f.write("    sum += %s;\n" % name)
            # The keywords still mean what C says after the header (none is a macro of it).
            f.write("    bool odd = false;\n    for (int i = 0; i < 3; ++i)\n        if (i & 1)\n"
                    "            odd = true;\n        else\n            continue;\n"
                    "    while (sum > 100)\n        sum -= 1;\n    return odd ? sum : sum + 1;\n}\n")
        cc = subprocess.run([tools["arm-none-eabi-gcc"], "-std=c11", "-mcpu=cortex-m3", "-fsyntax-only", "-Wall",
                             "-Werror", use], capture_output=True, text=True)
        if cc.returncode != 0 or not registers:
            failures.append("%s: %s" % (os.path.relpath(header, source) if header.startswith(source) else header,
                                        cc.stderr.strip()[:2000] or "no register defined"))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dravohdr headers agree with xmllint and compile with arm-none-eabi-gcc")
