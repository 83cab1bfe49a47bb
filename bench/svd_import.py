#!/usr/bin/env python3
"""SVD import beside `xmllint --noout` on the same files (printed, never judged).

    bench/svd_import.py BUILD_DIR [MEGABYTES]

Runs svdtool (the import alone) and dravosvd (the import and writing the map) alternately with
`xmllint --noout` on the vendor files of the test data and on a device file of MEGABYTES
(default 250) generated here in a temporary folder and deleted afterwards, and prints the
median wall time of each and the peak resident memory that /usr/bin/time -v reports.

The generated device is shaped like a vendor file with long descriptions: peripherals of 32
registers with 16 described bit fields each (every fourth with enumerated values); every tenth
peripheral is derived from the one before it, and the first one derives from the last, which
makes every peripheral wait for the end of the device. It stays within the importer's limit of
1,048,576 elements.

Memory follows what an import makes, not the file: a device of a tenth of MEGABYTES is imported
alone and then padded to MEGABYTES with content the importer does not read (vendor extensions
and comments), and both peak resident sizes are printed.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
MEGABYTES = int(sys.argv[2]) if len(sys.argv) > 2 else 250
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SVDTOOL = os.path.join(BUILD, "tests", "tools", "svdtool", "svdtool")
DRAVOSVD = os.path.join(BUILD, "programs", "dravosvd", "dravosvd")
VENDOR = [os.path.join(SOURCE, "tests", "data", "svd", n) for n in ("STM32F0x0.svd", "STM32F103.svd")]

WORDS = ("the counter is cleared when the channel is enabled and the reload value is written to the "
         "shadow register at the next update event; reading the bit returns the last value written ").split()


def description(seed, words):
    return " ".join(WORDS[(seed + i) % len(WORDS)] for i in range(words))


def generate(path, megabytes, padding=0):
    target = megabytes * 1000 * 1000
    size = 0
    with open(path, "w") as out:
        def put(text):
            nonlocal size
            out.write(text)
            size += len(text)
        put('<?xml version="1.0" encoding="utf-8"?>\n<device schemaVersion="1.1">\n  <name>GEN</name>\n'
            '  <description>Generated device</description>\n  <width>32</width>\n  <size>0x20</size>\n'
            '  <resetValue>0x0</resetValue>\n  <resetMask>0xFFFFFFFF</resetMask>\n  <peripherals>\n')
        p = 0
        # What the final peripheral's name will be is known only at the end, so the first
        # peripheral derives from a name given to the last.
        while size < target:
            name = "P%d" % p
            base = "0x%08X" % (0x40000000 + p * 0x400)
            if p % 10 == 9:
                put('    <peripheral derivedFrom="P%d">\n      <name>%s</name>\n      <baseAddress>%s</baseAddress>\n'
                    '    </peripheral>\n' % (p - 1, name, base))
                p += 1
                continue
            derived = ' derivedFrom="LAST"' if p == 0 else ""
            parts = ['    <peripheral%s>\n      <name>%s</name>\n      <description>%s</description>\n'
                     '      <baseAddress>%s</baseAddress>\n      <registers>\n' % (derived, name, description(p, 12), base)]
            for r in range(32):
                parts.append('        <register>\n          <name>R%d</name>\n          <description>%s</description>\n'
                             '          <addressOffset>0x%X</addressOffset>\n          <size>0x20</size>\n'
                             '          <access>read-write</access>\n          <resetValue>0x00000000</resetValue>\n'
                             '          <fields>\n' % (r, description(r, 10), r * 4))
                for f in range(16):
                    parts.append('            <field>\n              <name>F%d</name>\n'
                                 '              <description>%s</description>\n'
                                 '              <bitOffset>%d</bitOffset>\n              <bitWidth>2</bitWidth>\n'
                                 % (f, description(p + r + f, 40), f * 2))
                    if f % 4 == 0:
                        parts.append('              <enumeratedValues>\n'
                                     '                <enumeratedValue><name>OFF</name><value>#00</value></enumeratedValue>\n'
                                     '                <enumeratedValue><name>ON</name><value>#01</value></enumeratedValue>\n'
                                     '              </enumeratedValues>\n')
                    parts.append('            </field>\n')
                parts.append('          </fields>\n        </register>\n')
            parts.append('      </registers>\n    </peripheral>\n')
            put("".join(parts))
            p += 1
        put('    <peripheral>\n      <name>LAST</name>\n      <baseAddress>0x60000000</baseAddress>\n'
            '      <description>Named by the first peripheral</description>\n    </peripheral>\n')
        put("  </peripherals>\n")
        note = "<vendorExtensions><note>%s</note><!-- %s --></vendorExtensions>\n" % ("x" * 900, "y" * 900)
        while size < padding * 1000 * 1000:
            put(note * 1000)
        put("</device>\n")


def timed(command):
    start = time.perf_counter()
    r = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), r.stderr.decode(errors="replace")))
    return elapsed


def peak_rss(command):
    r = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True)
    for line in r.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1]) / 1024.0
    return float("nan")


def compare(svd, repeats, work):
    out = os.path.join(work, "out.xml")
    programs = [("svdtool", [SVDTOOL, svd]), ("dravosvd", [DRAVOSVD, svd, out]),
                ("xmllint --noout", ["xmllint", "--noout", svd])]
    times = {name: [] for name, _ in programs}
    for _ in range(repeats):
        for name, command in programs:
            times[name].append(timed(command))
    mb = os.path.getsize(svd) / 1e6
    print("%s (%.1f MB):" % (os.path.basename(svd), mb), flush=True)
    anchor = statistics.median(times["xmllint --noout"])
    for name, command in programs:
        median = statistics.median(times[name])
        print("  %-16s %8.1f ms  %5.2fx xmllint  peak RSS %7.1f MB"
              % (name, median * 1000, median / anchor, peak_rss(command)), flush=True)


for tool in (SVDTOOL, DRAVOSVD):
    if not os.path.exists(tool):
        sys.exit("missing: " + tool)
with tempfile.TemporaryDirectory() as work:
    for svd in VENDOR:
        compare(svd, 21, work)
    generated = os.path.join(work, "generated.svd")
    generate(generated, MEGABYTES)
    summary = subprocess.run([SVDTOOL, generated], capture_output=True, text=True).stdout.splitlines()
    print("generated:", summary[-1] if summary else "import failed", flush=True)
    compare(generated, 5, work)
    os.unlink(generated)
    small = os.path.join(work, "small.svd")
    padded = os.path.join(work, "padded.svd")
    generate(small, MEGABYTES // 10)
    generate(padded, MEGABYTES // 10, MEGABYTES)
    for svd in (small, padded):
        print("%s (%.1f MB): svdtool peak RSS %.1f MB, xmllint --noout %.1f MB"
              % (os.path.basename(svd), os.path.getsize(svd) / 1e6, peak_rss([SVDTOOL, svd]),
                 peak_rss(["xmllint", "--noout", svd])), flush=True)
