# Classifies fixed-size opcodes with Capstone, one per line: "<offset> <mnemonic>" or
# "<offset> UNDEFINED". Arguments: <binary file> <arm|thumb|thumb-m> <unit size 2 or 4>.
import sys

import capstone

path, mode_name, unit = sys.argv[1], sys.argv[2], int(sys.argv[3])
mode = {
    "arm": capstone.CS_MODE_ARM,
    "thumb": capstone.CS_MODE_THUMB,
    "thumb-m": capstone.CS_MODE_THUMB | capstone.CS_MODE_MCLASS,
}[mode_name]
md = capstone.Cs(capstone.CS_ARCH_ARM, mode | capstone.CS_MODE_LITTLE_ENDIAN)
data = open(path, "rb").read()
out = []
for offset in range(0, len(data) - unit + 1, unit):
    found = None
    for _address, size, mnemonic, _ops in md.disasm_lite(data[offset:offset + unit], 0, 1):
        if size == unit:
            found = mnemonic
    out.append("%x %s" % (offset, found if found else "UNDEFINED"))
sys.stdout.write("\n".join(out) + "\n")
