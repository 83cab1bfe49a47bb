"""What the road tests of the real IDE over the emulated rig share: the rig's preload library
(DRAVO_RIG_LIBRARY, after DRAVO_RIG_PRELOAD_FIRST where a sanitizer's runtime must come first)
and an ARM7TDMI program of the rig's test data, built by arm-none-eabi-gcc at 0x1000."""
import os
import shutil
import subprocess


def rig_environment(r, rig_setting):
    """The IDE's environment over the rig named by rig_setting (DRAVO_EMULATED_RIG); the test
    ends when DRAVO_RIG_LIBRARY names no library."""
    rig = os.environ.get("DRAVO_RIG_LIBRARY", "")
    if not os.path.isfile(rig):
        r.fail(f"DRAVO_RIG_LIBRARY names no rig library: {rig!r}")
        r.finish()
    first = os.environ.get("DRAVO_RIG_PRELOAD_FIRST", "")
    return {"LD_PRELOAD": (first + " " + rig).strip(), "DRAVO_EMULATED_RIG": rig_setting}


def arm7_program(r, source):
    """source (a C file of the rig's data folder) with the start-up crt0.s copied into the work
    dir's "board" folder and built there: (the folder, the copied source, the ELF file)."""
    data = os.path.join(r.source, "tests", "emulated", "rig", "data")
    project = os.path.join(r.work, "board")
    os.makedirs(project)
    for name in ("crt0.s", source):
        shutil.copy(os.path.join(data, name), project)
    elf = os.path.join(project, os.path.splitext(source)[0] + ".elf")
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib", "-Wl,-Ttext=0x1000",
                    "-Wl,-e,_start", "crt0.s", source, "-o", elf], cwd=project, check=True)
    return project, os.path.join(project, source), elf
