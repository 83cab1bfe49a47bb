#!/usr/bin/env python3
"""Runs a flat binary of the kit workload on Unicorn until its BKPT, for the simulator benchmark.

    unicorn_run.py m3|arm926 FILE.bin

m3: a Cortex-M3 from the vector table at 0 (flash 0..256 KiB, RAM at 0x20000000, the system
control space mapped so that the SysTick set-up writes land; Unicorn runs no SysTick). arm926:
an ARM926EJ-S in ARM state from 0 with 8 MiB of RAM. Prints r0 in hex; exit status 0 at the
BKPT, 1 otherwise."""
import struct
import sys

import unicorn
from unicorn import arm_const


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        image = f.read()
    stopped = []
    if kind == "m3":
        uc = unicorn.Uc(unicorn.UC_ARCH_ARM, unicorn.UC_MODE_THUMB | unicorn.UC_MODE_MCLASS)
        uc.ctl_set_cpu_model(arm_const.UC_CPU_ARM_CORTEX_M3)
        uc.mem_map(0, 0x40000)
        uc.mem_map(0x20000000, 0x10000)
        uc.mem_map(0xE000E000, 0x1000)
        uc.mem_write(0, image)
        sp, entry = struct.unpack_from("<II", image, 0)
        uc.reg_write(arm_const.UC_ARM_REG_SP, sp)
        start = entry | 1
    else:
        uc = unicorn.Uc(unicorn.UC_ARCH_ARM, unicorn.UC_MODE_ARM)
        uc.ctl_set_cpu_model(arm_const.UC_CPU_ARM_926)
        uc.mem_map(0, 0x800000)
        uc.mem_write(0, image)
        start = 0

    def interrupt(uc, number, user):
        stopped.append(number)
        uc.emu_stop()

    uc.hook_add(unicorn.UC_HOOK_INTR, interrupt)
    uc.emu_start(start, 0xFFFFFFFF)
    print("%08X" % uc.reg_read(arm_const.UC_ARM_REG_R0))
    return 0 if stopped else 1


sys.exit(main())
