#!/usr/bin/env python3
"""dravosvd beside xmllint --xpath on the vendor SVD files of the test data.

For every peripheral of each SVD file the converted memory map must hold a register group of
that name at the peripheral's baseAddress whose registers are those of the SVD (of the
peripheral it is derived from, for a derivedFrom peripheral), in order, each at baseAddress +
addressOffset, and whose bit fields are the SVD's fields in order with the same bitOffset (the
field's start) and bitWidth (its size). The SVD side is read with xmllint --xpath only.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

program, svd_dir = sys.argv[1], sys.argv[2]
xmllint = shutil.which("xmllint")
if not xmllint:
    print("required tool missing: xmllint")
    sys.exit(1)


def xpath(svd, expression):
    r = subprocess.run([xmllint, "--xpath", expression, svd], capture_output=True, text=True)
    if r.returncode == 10:  # an empty node set
        return []
    if r.returncode != 0:
        raise RuntimeError("xmllint --xpath %s %s: %s" % (expression, svd, r.stderr))
    return r.stdout.splitlines()


def number(text):
    text = text.strip().lower()
    return int(text, 16) if text.startswith("0x") else int(text)


def ours_address(start, base):
    return (base + number(start[1:])) & 0xFFFFFFFF if start.startswith("+") else number(start)


failures = []
files = sorted(glob.glob(os.path.join(svd_dir, "*.svd")))
if not files:
    print("no SVD files in " + svd_dir)
    sys.exit(1)
with tempfile.TemporaryDirectory() as work:
    for svd in files:
        out = os.path.join(work, os.path.basename(svd) + ".xml")
        r = subprocess.run([program, svd, out], capture_output=True)
        if r.returncode != 0:
            failures.append("%s: status %d %s" % (svd, r.returncode, r.stderr))
            continue
        groups = {g.get("name"): g for g in ET.parse(out).getroot().iter("RegisterGroup")}
        peripherals = xpath(svd, "/device/peripherals/peripheral/name/text()")
        if not peripherals:
            failures.append(svd + ": xmllint found no peripherals")
        for name in peripherals:
            p = "/device/peripherals/peripheral[name='%s']" % name
            derived = xpath(svd, "string(%s/@derivedFrom)" % p)
            source = "/device/peripherals/peripheral[name='%s']" % derived[0] if derived and derived[0] else p
            base = number(xpath(svd, "string(%s/baseAddress)" % p)[0])
            reg_names = xpath(svd, "%s/registers/register/name/text()" % source)
            reg_offsets = [number(t) for t in xpath(svd, "%s/registers/register/addressOffset/text()" % source)]
            fields = list(zip(xpath(svd, "%s/registers/register/fields/field/name/text()" % source),
                              [number(t) for t in xpath(svd, "%s/registers/register/fields/field/bitOffset/text()" % source)],
                              [number(t) for t in xpath(svd, "%s/registers/register/fields/field/bitWidth/text()" % source)]))
            group = groups.get(name)
            if group is None:
                failures.append("%s: no register group %s" % (svd, name))
                continue
            group_start = number(group.get("start"))
            if group_start != base:
                failures.append("%s: %s at 0x%X, baseAddress 0x%X" % (svd, name, group_start, base))
            expected = [(n, (base + o) & 0xFFFFFFFF) for n, o in zip(reg_names, reg_offsets)]
            got = [(reg.get("name"), ours_address(reg.get("start"), group_start)) for reg in group.iter("Register")]
            if got != expected:
                failures.append("%s: %s registers differ:\n  ours %s\n  svd  %s" % (svd, name, got[:6], expected[:6]))
            got_fields = [(f.get("name"), number(f.get("start")), number(f.get("size")))
                          for reg in group.iter("Register") for f in reg.iter("BitField")]
            if got_fields != fields:
                diff = next((i for i, (a, b) in enumerate(zip(got_fields, fields)) if a != b), min(len(got_fields), len(fields)))
                failures.append("%s: %s fields differ at %d: ours %s, svd %s" % (
                    svd, name, diff, got_fields[diff:diff + 2], fields[diff:diff + 2]))

if failures:
    print("\n".join(failures[:40]))
    sys.exit(1)
print("dravosvd agrees with xmllint --xpath on %d SVD files" % len(files))
