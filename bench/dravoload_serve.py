#!/usr/bin/env python3
"""Figures for dravoload -serve on the simulator target (printed, never judged).

    bench/dravoload_serve.py BUILD_DIR SOURCE_DIR TIMER [--kit [--workload N] [--baseline OTHER_BUILD_DIR]]

1. A CPU-bound Cortex-M3 program of about 10^8 instructions with one printf every
   millisecond of simulated time (every 100,000 instructions at 100 MHz) beside the same
   program without output (the same loop code; only the out-of-line report() differs): the
   ratio is the debug I/O overhead (goal: under 1.10).
2. 10,000 lines of printf("%d\\n") through dravoload -serve beside the same source built with
   newlib's semihosting under qemu-system-arm -semihosting (goal: the ratio below 1).
Both through TIMER, a whole-process timer that takes `-n RUNS --timeout S --vs 'B' -- A ...` and
runs A and B in turn (median of the runs, A/B paired). The programs are built by dravobuild with
the target runtime libraries (memory-poll transport).
3. The kit workload (bench/data/kit: a sieve, a 16x16 matrix multiply and a bitwise CRC-32 with
   stores and byte loads, about 2 x 10^8 instructions) as users run it, whole process, in turn
   with its anchors (median of the runs): on the Cortex-M3 with SysTick running, dravoload -serve
   (whose simulator keeps no trace or counts: nothing in the loader reads them) beside
   qemu-system-arm -M mps2-an385 and Unicorn,
   and the in-process bench_sim_target_go figures on the same program (goals: 300 MIPS or more,
   and at least 0.9x that figure; KitGo/2 has the run skip the UI calls the loader's host skips
   while the program's channel is idle, KitGo/1 makes them all); on the ARM926EJ-S from reset, dravoload -serve
   (bench/data/kit/kit_arm926.wzp: the kit in ARM state, the target library in Thumb state; goal 300 MIPS or
   more) and simrun with the Versatile devices, without and with the trace ring and counts that the IDE's
   simulator keeps (their cost), beside qemu-system-arm -M versatilepb and Unicorn (goal: 250 MIPS or more).
   qemu runs
   without -icount, the program ending through semihosting. MIPS are our instruction count
   (simrun's) over each wall time.
4. The same on code none of the simulators was tuned on (kit.c's KIT_WORKLOAD, the same start-up
   and end): an insertion sort of pseudo-random numbers, a divide and remainder loop, calls
   through a table of functions, a walk along a shuffled linked list (goal: at most 1.3x
   qemu-system-arm's time on each). Their instruction counts agree with Unicorn's (a test:
   SimrunTool.BenchmarkWorkloadsCountAsUnicorn).
With --kit --workload N, only that one of kit.c's workloads (0 the kit, 1 to 4 as in section 4). With
--baseline, sections 3 and 4 also run OTHER_BUILD_DIR's dravoload -serve on the same projects (and on
the ARM926EJ-S its simrun with the trace ring and counts), in turn with the others (the figures of a change
beside those before it, under the same load).
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
TIMER = sys.argv[3]
BASELINE = (os.path.abspath(sys.argv[sys.argv.index("--baseline") + 1])
            if "--baseline" in sys.argv[4:-1] else None)
ONLY = int(sys.argv[sys.argv.index("--workload") + 1]) if "--workload" in sys.argv[4:-1] else None
DATA = os.path.join(SOURCE, "bench", "data", "dravoload_serve")
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")


def build(root, workload):
    work = os.path.join(root, "w%d" % workload)
    os.makedirs(work)
    for f in (os.path.join(DATA, "work.c"), os.path.join(E2E, "startup.s"), os.path.join(E2E, "m3.ld")):
        shutil.copy(f, work)
    with open(os.path.join(DATA, "work.wzp")) as f:
        solution = f.read().replace("$(Workload)", str(workload))
    with open(os.path.join(work, "work.wzp"), "w") as f:
        f.write(solution)
    subprocess.run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "THUMB Release", "work.wzp"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    return work


def served(work):
    return ["sh", "-c", "cd '%s' && exec '%s' -quiet -target sim -solution work.wzp -project work "
            "-config 'THUMB Release' -serve" % (work, os.path.join(BUILD, "bin", "dravoload"))]


def semihosted(root):
    elf = os.path.join(root, "semihosted.elf")
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O1", "-DWORKLOAD=3", "-DSEMIHOSTED",
                    "-nostartfiles", "--specs=rdimon.specs", "-Wl,--wrap=main", "-T", os.path.join(E2E, "m3.ld"),
                    os.path.join(E2E, "startup.s"), os.path.join(SOURCE, "loader", "tests", "data", "serve", "semihost.c"),
                    os.path.join(DATA, "work.c"), "-o", elf], check=True)
    return ("qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none "
            "-semihosting-config enable=on,target=native -kernel " + elf)


KIT = os.path.join(SOURCE, "bench", "data", "kit")
UNICORN_PYTHON = "/usr/bin/python3"  # Debian's, with the python3-unicorn package


# kit.c's workloads (KIT_WORKLOAD): the kit, and code that none of the simulators was tuned on.
WORKLOADS = ((0, "kit"), (1, "insertion sort"), (2, "divides"), (3, "indirect calls"), (4, "linked list"))


def kit_programs(root, workload=0):
    """A workload's builds: dravoload's project, and ELF/flat images for the others."""
    work = os.path.join(root, "kit%d" % workload)
    os.makedirs(work)
    for f in ("kit.c", "m3_startup.s", "m3.ld", "kit.wzp", "arm926_startup.s", "arm.ld", "kit_arm926.wzp"):
        shutil.copy(os.path.join(KIT, f), work)
    for f in ("kit.wzp", "kit_arm926.wzp"):
        with open(os.path.join(work, f)) as solution:
            text = solution.read()
        with open(os.path.join(work, f), "w") as solution:
            solution.write(text.replace('c_preprocessor_definitions="KIT_EXIT_CALL"',
                                        'c_preprocessor_definitions="KIT_EXIT_CALL;KIT_WORKLOAD=%d"' % workload))
    subprocess.run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "THUMB Release", "kit.wzp"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "ARM Release", "kit_arm926.wzp"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    cores = {"m3": ["-mcpu=cortex-m3", "-mthumb", "-T", os.path.join(KIT, "m3.ld"), os.path.join(KIT, "m3_startup.s")],
             "arm926": ["-mcpu=arm926ej-s", "-marm", "-T", os.path.join(KIT, "arm.ld"), os.path.join(KIT, "arm_startup.s")]}
    out = {"work": work}
    for core, flags in cores.items():
        for variant, defines in (("bkpt", []), ("semihosted", ["-DKIT_SEMIHOSTED"])):
            elf = os.path.join(root, "%s-%s-%d.elf" % (core, variant, workload))
            subprocess.run(["arm-none-eabi-gcc", "-O1", "-nostdlib", "-ffreestanding", *defines,
                            "-DKIT_WORKLOAD=%d" % workload, *flags,
                            os.path.join(KIT, "kit.c"), "-o", elf, "-lgcc"], check=True)
            out[core, variant] = elf
        subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", out[core, "bkpt"], out[core, "bkpt"] + ".bin"],
                       check=True)
    return out


def wall(command, runs, env=None):
    """Median wall time of runs of command (a list), with its last output line."""
    import time
    times, last = [], ""
    for _ in range(runs):
        t0 = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        times.append(time.perf_counter() - t0)
        if done.returncode != 0:
            raise SystemExit("failed (%d): %s" % (done.returncode, shlex.join(command)))
        lines = done.stdout.strip().splitlines()
        last = lines[-1] if lines else ""
    times.sort()
    return times[len(times) // 2], last


def simrun_count(binary, core):
    done = subprocess.run([os.path.join(BUILD, "tests", "tools", "simrun", "simrun"), "-core", core, "-max",
                           "4000000000", binary], check=True, stdout=subprocess.PIPE, text=True).stdout
    r0 = [l for l in done.splitlines() if l.startswith("r0:")][0].split()[1]
    count = int([l for l in done.splitlines() if l.startswith("instructions")][0].split()[1])
    return count, r0


def in_process_kit():
    done = subprocess.run([os.path.join(BUILD, "bench", "bench_sim_target_go"), "--benchmark_filter=KitGo",
                           "--benchmark_format=json"], check=True, stdout=subprocess.PIPE, text=True).stdout
    import json
    return {b["name"]: b["MIPS"] for b in json.loads(done)["benchmarks"]}


def kit(root, runs=5, workload=0, title=None):
    p = kit_programs(root, workload)
    if title:
        print("%s:" % title, flush=True)
    qemu_env = dict(os.environ, QEMU_AUDIO_DRV="none")
    qemu = ["qemu-system-arm", "-nographic", "-monitor", "none", "-serial", "none", "-semihosting-config",
            "enable=on,target=native", "-kernel"]
    unicorn = [UNICORN_PYTHON, os.path.join(KIT, "unicorn_run.py")]
    simrun = os.path.join(BUILD, "tests", "tools", "simrun", "simrun")
    groups = [
        ("Cortex-M3, SysTick running", "m3", "Cortex-M3", [
            ("dravoload -serve", served_kit(p["work"]), None),
            *baseline(served_kit(p["work"], build=BASELINE)),
            ("qemu-system-arm -M mps2-an385", qemu[:1] + ["-M", "mps2-an385"] + qemu[1:] + [p["m3", "semihosted"]],
             qemu_env),
            ("Unicorn", unicorn + ["m3", p["m3", "bkpt"] + ".bin"], None)]),
        ("ARM926EJ-S from reset, Versatile devices", "arm926", "ARM926EJ-S", [
            ("dravoload -serve", served_kit(p["work"], "kit_arm926.wzp", "ARM Release"), None),
            *baseline(served_kit(p["work"], "kit_arm926.wzp", "ARM Release", BASELINE)),
            ("simrun", [simrun, "-core", "ARM926EJ-S", "-max", "4000000000", p["arm926", "bkpt"] + ".bin"], None),
            ("simrun -counts -tracering", [simrun, "-core", "ARM926EJ-S", "-max", "4000000000", "-counts",
                                           "-tracering", p["arm926", "bkpt"] + ".bin"], None),
            *baseline_simrun([p["arm926", "bkpt"] + ".bin"]),
            ("qemu-system-arm -M versatilepb", qemu[:1] + ["-M", "versatilepb"] + qemu[1:] + [p["arm926", "semihosted"]],
             qemu_env),
            ("Unicorn", unicorn + ["arm926", p["arm926", "bkpt"] + ".bin"], None)]),
    ]
    for title, core, name, commands in groups:
        count, r0 = simrun_count(p[core, "bkpt"] + ".bin", name)
        print("%s: %d instructions, result %s" % (title, count, r0), flush=True)
        # Round-robin, one run of each in turn, so that load on the machine reaches all alike.
        samples = {label: [] for label, _, _ in commands}
        for _ in range(runs):
            for label, command, env in commands:
                samples[label].append(wall(command, 1, env)[0])
        ours = None
        for label, _, _ in commands:
            t = sorted(samples[label])[runs // 2]
            ours = ours or t
            print("  %-36s %7.3f s  %7.1f MIPS  (%.2fx our time)" % (label, t, count / t / 1e6, t / ours),
                  flush=True)
        if core == "m3" and workload == 0:
            served_mips = count / ours / 1e6
            for bench, mips in in_process_kit().items():
                print("  %-36s          %7.1f MIPS (in process; served %.2fx of it)"
                      % ("bench_sim_target_go " + bench, mips, served_mips / mips), flush=True)


def served_kit(work, solution="kit.wzp", config="THUMB Release", build=None):
    return ["sh", "-c", "cd '%s' && exec '%s' -quiet -target sim -solution %s -project kit "
            "-config '%s' -serve" % (work, os.path.join(build or BUILD, "bin", "dravoload"), solution, config)]


def baseline(command):
    """The baseline build's row of a group (none without --baseline)."""
    return [("baseline dravoload -serve", command, None)] if BASELINE else []


def baseline_simrun(args):
    """The baseline build's simrun with the trace ring and counts (none without --baseline)."""
    if not BASELINE:
        return []
    return [("baseline simrun -counts -tracering",
             [os.path.join(BASELINE, "tests", "tools", "simrun", "simrun"), "-core", "ARM926EJ-S", "-max",
              "4000000000", "-counts", "-tracering", *args], None)]


def quoted(args):
    return shlex.join(args)


def main():
    root = tempfile.mkdtemp(prefix="bench-dravoload-")
    try:
        if len(sys.argv) > 4 and sys.argv[4] == "--kit":  # the kit and the varied workloads alone
            for workload, name in WORKLOADS:
                if ONLY is None or workload == ONLY:
                    kit(root, workload=workload, title=name)
            return
        plain, printing, lines = build(root, 1), build(root, 2), build(root, 3)
        print("1. printf every simulated millisecond (A) beside no output (B), 10^8 instructions:", flush=True)
        subprocess.run([TIMER, "-n", "5", "--timeout", "600", "--vs", quoted(served(plain)), "--",
                        *served(printing)])
        print("\n2. 10,000 printf lines: dravoload -serve (A) beside qemu-system-arm semihosting (B):", flush=True)
        subprocess.run([TIMER, "-n", "5", "--timeout", "600", "--vs", semihosted(root), "--", *served(lines)],
                       env=dict(os.environ, QEMU_AUDIO_DRV="none"))
        print("\n3. The kit workload, whole process, beside qemu-system-arm and Unicorn:", flush=True)
        kit(root)
        print("\n4. Varied code, whole process, beside qemu-system-arm and Unicorn:", flush=True)
        for workload, name in WORKLOADS[1:]:
            kit(root, workload=workload, title=name)
    finally:
        shutil.rmtree(root)


main()
