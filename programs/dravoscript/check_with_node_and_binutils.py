#!/usr/bin/env python3
"""dravoscript against node and the GNU ARM binutils.

    check_with_node_and_binutils.py DRAVOSCRIPT

1. Every script of es3/ prints through WScript.Echo what node prints with a WScript shim whose
   Echo writes String(value) as one console line: run from a file (-load) and as script text.
2. A script using ElfFile and DWSys on a program built here with arm-none-eabi-gcc prints the
   entry point, symbol value, section address and size, first code word, binary image size and
   CRC-32/BZIP2 that readelf, objcopy and an independent CRC give for the same file.
A tool that is missing fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHIM = "var WScript = { Echo: function (s) { console.log(String(s)); } };\n"


def need(tool):
    if shutil.which(tool) is None:
        sys.exit("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)


def run(args, cwd=None):
    result = subprocess.run(args, cwd=cwd, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def crc32_bzip2(data):
    reg = 0xFFFFFFFF
    for byte in data:
        reg ^= byte << 24
        for _ in range(8):
            reg = ((reg << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if reg & 0x80000000 else (reg << 1) & 0xFFFFFFFF
    return reg ^ 0xFFFFFFFF


PROGRAM = r"""
int counter = 7;
const unsigned table[4] = {0x11223344u, 2, 3, 4};
int helper(int x) { return x * 3 + counter; }
int main(void) { return helper((int)table[1]); }
"""

SCRIPT = r"""
ElfFile.load(elf);
WScript.Echo("entry " + ElfFile.getEntryPoint());
WScript.Echo("little " + ElfFile.isLittleEndian());
WScript.Echo("main " + ElfFile.symbolValue("main"));
WScript.Echo("table " + ElfFile.symbolValue("table"));
var text = ElfFile.getSection(".text");
WScript.Echo("text " + text.start + " " + text.data.length);
WScript.Echo("word " + ElfFile.peekUint32(ElfFile.symbolValue("table"), true));
var image = DWSys.readByteArrayFromFile(bin);
WScript.Echo("binsize " + image.length);
WScript.Echo("crc " + DWSys.crc32(image));
WScript.Echo("missing " + ElfFile.symbolValue("no_such_symbol"));
"""


def main():
    program = sys.argv[1]
    for tool in ("node", "arm-none-eabi-gcc", "arm-none-eabi-readelf", "arm-none-eabi-objcopy"):
        need(tool)
    failures = []
    corpus = sorted(f for f in os.listdir(os.path.join(HERE, "es3")) if f.endswith(".js"))
    if not corpus:
        failures.append("no scripts in es3/")
    work = tempfile.mkdtemp(prefix="dravoscript-")
    try:
        for name in corpus:
            path = os.path.join(HERE, "es3", name)
            source = open(path, encoding="utf-8").read()
            shimmed = os.path.join(work, name)
            with open(shimmed, "w", encoding="utf-8") as f:
                f.write(SHIM + source)
            status, expected, err = run(["node", shimmed])
            if status != 0:
                failures.append("node failed on %s: %s" % (name, err))
                continue
            for how, args in (("-load", [program, "-load", path]), ("text", [program, source])):
                status, got, err = run(args)
                if status != 0 or got != expected:
                    failures.append("%s (%s): status %d, stderr %r\n--- node\n%s--- dravoscript\n%s"
                                    % (name, how, status, err, expected, got))

        c = os.path.join(work, "program.c")
        with open(c, "w") as f:
            f.write(PROGRAM)
        elf = os.path.join(work, "program.elf")
        binary = os.path.join(work, "program.bin")
        status, _, err = run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O1", "--specs=nosys.specs",
                              c, "-o", elf])
        if status != 0:
            sys.exit("cannot build the program: " + err)
        status, _, err = run(["arm-none-eabi-objcopy", "-O", "binary", elf, binary])
        if status != 0:
            sys.exit("objcopy failed: " + err)
        _, header, _ = run(["arm-none-eabi-readelf", "-h", "-W", elf])
        entry = int(re.search(r"Entry point address:\s+0x([0-9a-f]+)", header).group(1), 16)
        _, symbols, _ = run(["arm-none-eabi-readelf", "-s", "-W", elf])
        values = {}
        for line in symbols.splitlines():
            m = re.match(r"\s*\d+:\s+([0-9a-f]{8})\s+\S+\s+(\S+)\s+\S+\s+\S+\s+\S+\s+(\S+)$", line)
            if m:
                value = int(m.group(1), 16)
                values[m.group(3)] = value & ~1 if m.group(2) == "FUNC" else value
        _, sections, _ = run(["arm-none-eabi-readelf", "-S", "-W", elf])
        m = re.search(r"\]\s+\.text\s+PROGBITS\s+([0-9a-f]{8})\s+[0-9a-f]+\s+([0-9a-f]+)", sections)
        text_start, text_size = int(m.group(1), 16), int(m.group(2), 16)
        image = open(binary, "rb").read()
        expected = "\n".join([
            "entry %d" % entry,
            "little true",
            "main %d" % values["main"],
            "table %d" % values["table"],
            "text %d %d" % (text_start, text_size),
            "word %d" % 0x11223344,
            "binsize %d" % len(image),
            "crc %d" % crc32_bzip2(image),
            "missing undefined",
        ]) + "\n"
        status, got, err = run([program, "-define", "elf=" + elf, "-define", "bin=" + binary, SCRIPT])
        if status != 0 or got != expected:
            failures.append("ElfFile and DWSys: status %d, stderr %r\n--- expected\n%s--- dravoscript\n%s"
                            % (status, err, expected, got))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
