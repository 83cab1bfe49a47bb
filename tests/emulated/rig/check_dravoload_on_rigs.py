#!/usr/bin/env python3
"""The real dravoload over the emulated probes, attached from outside by the preload rig.

    check_dravoload_on_rigs.py DRAVOLOAD RIG_LIBRARY SOURCE_DIR

data/counter.c and data/crt0.s are built by arm-none-eabi-gcc for an ARM7TDMI at 0x1000 and
debugged on an ARM7TDMI board whose project has no reset script, over the generic FT2232
(JTAG) and the DravoConnect Pro, and on an ARM920T (the emulated ARM9TDMI) over the FT2232;
data/cm3.s with it for a Cortex-M3 over the FT2232. The Cortex-M3 and ARM920T projects keep the
default debug interface type (ARM7TDI names no choice). Checked against the program's own line
table (addr2line): -break main stops in main (the core is reset and stopped, not left running
while reported stopped); -serve ends at the program's semihosting exit though the ARM7TDMI has
no vector catch, and on the ARM920T by its vector catch; a session (stops, steps, a breakpoint,
variables, memory, registers) on an ARM1136 and a Cortex-A8 over the FT2232 agrees with the same
session on the simulator target; the "Programming completed in T milliseconds (R bytes/sec)" summary is consistent
(R = bytes / T, the bytes arm-none-eabi-size counts), with a time that is not zero; an
unplugged probe, muted reads, an IDCODE of 0 or all ones and (over the FT2232) a bus whose
system-speed accesses never finish and a Cortex-M3 bus that answers a download with bus errors
("Memory write operation failed", over SWD and JTAG) each end with a clear error, a non-zero status and no
hang; the stuck bus (over the FT2232 and the DravoConnect Pro) never prints "Programming
completed"; a probe unplugged at the prompt of a stopped session (then a step) and while the
program runs (data/forever.c) ends the session on every rig with "The probe NAME was
disconnected", "Target connection has been lost" and status 1, and a muted probe says it stopped
answering; TargetInterface.getRegister("sp") in main is the SVC-mode stack pointer the start-up
code set (below 0x8000), not the User-mode register's reset fill. A missing tool fails the check.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

DRAVOLOAD, RIG, SOURCE = sys.argv[1:4]
DATA = os.path.join(SOURCE, "tests", "emulated", "rig", "data")
TARGETS = {"ft2232-arm7": "generic_ft2232", "pro-arm7": "usb", "ft2232-cm3": "generic_ft2232",
           "ft2232-arm9": "generic_ft2232", "ft2232-arm11": "generic_ft2232", "ft2232-a8": "generic_ft2232",
           "sim": "sim"}
SOLUTIONS = {"ft2232-cm3": "cm3.wzp", "ft2232-arm9": "arm9.wzp", "ft2232-arm11": "arm11.wzp",
             "ft2232-a8": "cortex-a8.wzp"}
# The simulator's fill of every register at reset: a register that still holds it has not been
# written since, and its value on a core is UNKNOWN.
RESET_FILL = str(0xCDCDCDCD)
# The names the user knows the probes of the rigs by.
PROBES = {"ft2232-arm7": "Generic FT2232 Device", "ft2232-arm9": "Generic FT2232 Device",
          "ft2232-cm3": "Generic FT2232 Device",
          "ft2232-arm11": "Generic FT2232 Device", "ft2232-a8": "Generic FT2232 Device", "pro-arm7": "DravoConnect Pro"}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def dravoload(work, rig, args, project="board", solution=None):
    first = os.environ.get("DRAVO_RIG_PRELOAD_FIRST", "")
    # The simulator target needs no rig.
    env = dict(os.environ) if rig == "sim" else dict(os.environ, LD_PRELOAD=(first + " " + RIG).strip(),
                                                     DRAVO_EMULATED_RIG=rig)
    target = TARGETS[rig.split(":")[0]]
    solution = solution or SOLUTIONS.get(rig.split(":")[0], "arm7.wzp")
    r = subprocess.run([DRAVOLOAD, "-target", target, "-solution", solution, "-project", project,
                        "-config", "Debug"] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    out = r.stdout.decode().replace("\r", "\n")
    return r.returncode, out, r.stderr.decode()


def read_until(process, marker, seconds, seen):
    """Reads the process's standard output into seen[0] until it holds marker, the output ends or
    the time is up; true when the marker came."""
    deadline = time.time() + seconds
    fd = process.stdout.fileno()
    while marker not in seen[0]:
        left = deadline - time.time()
        if left <= 0:
            return False
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 4096)
        if not chunk:
            return False
        seen[0] += chunk.decode(errors="replace").replace("\r", "\n")
    return True


def unplugged_session(folder, rig, running):
    """A session stopped in main whose probe is unplugged at the prompt (then a step is asked
    for), or while the program runs: (status, everything shown)."""
    flag = os.path.join(folder, "cable-pulled")
    if os.path.exists(flag):
        os.remove(flag)
    first = os.environ.get("DRAVO_RIG_PRELOAD_FIRST", "")
    env = dict(os.environ, LD_PRELOAD=(first + " " + RIG).strip(), DRAVO_EMULATED_RIG=rig + ":unplug-on=" + flag)
    args = [DRAVOLOAD, "-target", TARGETS[rig], "-solution", SOLUTIONS.get(rig, "arm7.wzp"), "-project", "board",
            "-config", "Debug", "-debug", "-break", "main"]
    p = subprocess.Popen(args, cwd=folder, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    seen = [""]
    try:
        p.stdin.write(b'Debug.echo("at main " + Debug.stopped())\n')
        p.stdin.flush()
        if read_until(p, "at main true", 60, seen):
            if running:
                p.stdin.write(b'Debug.go(); Debug.echo("now running")\n')
                p.stdin.flush()
                read_until(p, "now running", 60, seen)
                open(flag, "w").close()
            else:
                open(flag, "w").close()
                p.stdin.write(b"Debug.stepover()\n")
                p.stdin.flush()
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        seen[0] += "\n(no end within 60 s)"
    except BrokenPipeError:
        out, err = p.communicate(timeout=60)
    return p.returncode, seen[0] + out.decode(errors="replace").replace("\r", "\n") + err.decode(errors="replace")


def main():
    for tool in ("arm-none-eabi-gcc", "arm-none-eabi-addr2line", "arm-none-eabi-size"):
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-rigs-")
    try:
        elf = os.path.join(work, "counter.elf")
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x1000", "-Wl,-e,_start", os.path.join(DATA, "crt0.s"),
                        os.path.join(DATA, "counter.c"), "-o", elf], check=True)
        shutil.copy(os.path.join(DATA, "arm7.wzp"), work)
        # The same program whose semihosting exit reports a run-time error (0x20023), with the
        # solutions, in a folder of its own: a served exit gives status 1, telling it from a run
        # that ended on another stop.
        failing = os.path.join(work, "error")
        os.makedirs(failing)
        with open(os.path.join(DATA, "crt0.s")) as f:
            start = f.read().replace("=0x20026", "=0x20023")
        with open(os.path.join(failing, "crt0.s"), "w") as f:
            f.write(start)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x1000", "-Wl,-e,_start", os.path.join(failing, "crt0.s"),
                        os.path.join(DATA, "counter.c"), "-o", os.path.join(failing, "counter.elf")], check=True)
        for solution in ("arm7.wzp", "arm9.wzp"):
            shutil.copy(os.path.join(DATA, solution), failing)
        for solution in ("arm9.wzp", "arm11.wzp", "cortex-a8.wzp"):
            shutil.copy(os.path.join(DATA, solution), work)
        elfM3 = os.path.join(work, "counter-m3.elf")
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x100", "-Wl,--section-start=.vectors=0", "-Wl,-e,_start",
                        os.path.join(DATA, "cm3.s"), os.path.join(DATA, "counter.c"), "-o", elfM3], check=True)
        shutil.copy(os.path.join(DATA, "cm3.wzp"), work)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x100", "-Wl,--section-start=.vectors=0", "-Wl,--section-start=.periph=0x40000000",
                        "-Wl,-e,_start", os.path.join(DATA, "cm3.s"), os.path.join(DATA, "periph.c"),
                        "-o", os.path.join(work, "periph-m3.elf")], check=True)
        programs = {"ft2232-arm7": elf, "pro-arm7": elf, "ft2232-cm3": elfM3, "ft2232-arm9": elf}
        size = subprocess.run(["arm-none-eabi-size", "-A", elf], stdout=subprocess.PIPE, check=True).stdout.decode()
        loaded = sum(int(m.group(2)) for m in re.finditer(r"^(\.text|\.data|\.rodata)\S*\s+(\d+)", size, re.M))
        with open(os.path.join(work, "where.js"), "w") as f:
            f.write('Debug.wait(3000);\n'
                    'Debug.echo("stopped " + Debug.stopped());\n'
                    'if (Debug.stopped()) Debug.echo("pc " + TargetInterface.getRegister("pc"));\n'
                    'if (Debug.stopped()) Debug.echo("sp " + TargetInterface.getRegister("sp"));\n'
                    'Debug.quit();\n')

        for rig in ("ft2232-arm7", "pro-arm7", "ft2232-cm3", "ft2232-arm9"):
            status, out, err = dravoload(work, rig, ["-debug", "-break", "main", "-script", "where.js"])
            pc = re.search(r"^pc (\d+)$", out, re.M)
            if status != 0 or "stopped true" not in out or not pc:
                fail("%s: -break main without a reset script: status %d, not stopped: %s%s" % (rig, status, out, err))
            else:
                line = subprocess.run(["arm-none-eabi-addr2line", "-f", "-e", programs[rig], "0x%x" % int(pc.group(1))],
                                      stdout=subprocess.PIPE, check=True).stdout.decode().split()
                if not line or line[0] != "main":
                    fail("%s: stopped at 0x%x, in %s, not in main" % (rig, int(pc.group(1)), line))
                else:
                    print("%s: stopped in main at 0x%x (%s)" % (rig, int(pc.group(1)), line[1]))
                # The classic cores run main in SVC mode on the stack crt0.s set at 0x8000: sp
                # (no mode named) is the current mode's, a little below it.
                sp = re.search(r"^sp (\d+)$", out, re.M)
                if rig != "ft2232-cm3" and (not sp or not 0x7F00 <= int(sp.group(1)) < 0x8000):
                    fail("%s: getRegister(\"sp\") in main gave %s, not SVC's stack below 0x8000" %
                         (rig, hex(int(sp.group(1))) if sp else None))
                elif rig != "ft2232-cm3":
                    print("%s: sp in main 0x%x" % (rig, int(sp.group(1))))
            summary = re.search(r"^Programming completed in ([\d.]+) milliseconds \(([\d.]+) bytes/sec\)", out, re.M)
            if not summary:
                fail("%s: no programming summary: %s" % (rig, out))
                continue
            ms, rate = float(summary.group(1)), float(summary.group(2))
            # The time is printed to 0.1 ms: the rate must fit a time within that rounding.
            fits = (ms - 0.05) * rate / 1000 <= loaded * 1.0001 and loaded <= (ms + 0.05) * rate / 1000 * 1.0001
            if rig == "ft2232-cm3":
                continue
            if ms <= 0 or not fits:
                fail("%s: %d bytes programmed in %s ms at %s bytes/sec" % (rig, loaded, ms, rate))
            else:
                print("%s: %d bytes programmed in %s ms at %s bytes/sec" % (rig, loaded, ms, rate))

        # A debugging session on the ARM11 and the Cortex-A8 (halting debug over the FT2232):
        # stop at main, step over and into, a breakpoint hit twice, variables, memory and the
        # registers at each stop, against the same session on the simulator target with the
        # same core. A register the simulator still shows with its reset fill has not been
        # written since the reset, and is not compared.
        with open(os.path.join(work, "session.js"), "w") as f:
            f.write('function regs() {\n'
                    '    var names = ["r0","r1","r2","r3","r4","r5","r6","r7","r8","r9","r10","r11","r12","sp",'
                    '"lr","pc"];\n'
                    '    var s = "";\n'
                    '    for (var i = 0; i < names.length; ++i) s += " " + names[i] + "=" + '
                    'TargetInterface.getRegister(names[i]);\n'
                    '    return s;\n'
                    '}\n'
                    'Debug.wait(3000);\n'
                    'Debug.echo("stop line " + Debug.getlinenumber() + regs());\n'
                    'Debug.stepover(); Debug.wait(3000);\n'
                    'Debug.echo("stepover line " + Debug.getlinenumber() + regs());\n'
                    'Debug.stepover(); Debug.wait(3000);\n'
                    'Debug.stepinto(); Debug.wait(3000);\n'
                    'Debug.echo("stepinto line " + Debug.getlinenumber() + regs());\n'
                    'Debug.breakexpr("twice"); Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " x=" + Debug.evaluate("x") + " counter=" + '
                    'Debug.evaluate("counter") + regs());\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " x=" + Debug.evaluate("x") + " counter=" + '
                    'TargetInterface.peekUint32(Debug.evaluate("&counter")) + regs());\n'
                    'Debug.quit();\n')

        def stops(text):
            return [line.split() for line in text.splitlines() if line.startswith(("stop ", "step", "break "))]

        for rig in ("ft2232-arm11", "ft2232-a8"):
            args = ["-debug", "-break", "main", "-script", "session.js"]
            status, out, err = dravoload(work, rig, args)
            simStatus, simOut, simErr = dravoload(work, "sim", args, solution=SOLUTIONS[rig])
            ours, theirs = stops(out), stops(simOut)
            if status != 0 or simStatus != 0 or len(theirs) != 5:
                fail("%s: session status %d, simulator %d: %s%s / %s%s" % (rig, status, simStatus, out, err, simOut,
                                                                        simErr))
                continue
            differences = []
            for mine, sims in zip(ours, theirs):
                for a, b in zip(mine, sims):
                    if a != b and not b.endswith("=" + RESET_FILL):
                        differences.append("%s: %s, simulator %s" % (" ".join(sims[:3]), a, b))
            if len(ours) != len(theirs) or differences:
                fail("%s: the session differs from the simulator's: %s\n%s" % (rig, differences, out))
            else:
                print("%s: the session agrees with the simulator's at its %d stops" % (rig, len(ours)))

        # -serve ends at the program's semihosting exit (a SWI) on an ARM7TDMI, which has no
        # vector catch, and on an ARM920T, whose vector catch the probe applies, with the exit's
        # status.
        for rig in ("ft2232-arm7", "pro-arm7", "ft2232-arm9"):
            try:
                status, out, err = dravoload(work, rig, ["-quiet", "-serve", "counter.elf"])
            except subprocess.TimeoutExpired:
                fail("%s: -serve did not end at the program's semihosting exit" % rig)
                continue
            if status != 0 or err.strip():
                fail("%s: -serve: status %d: %s%s" % (rig, status, out, err))
            else:
                print("%s: -serve ended at the semihosting exit, status 0" % rig)
            try:
                status, out, err = dravoload(failing, rig, ["-quiet", "-serve", "counter.elf"])
            except subprocess.TimeoutExpired:
                fail("%s: -serve of the program that exits with an error did not end" % rig)
                continue
            if status != 1:
                fail("%s: -serve of an exit with a run-time error: status %d, not 1: %s%s" % (rig, status, out, err))

        # A core whose system-speed accesses never finish: the download fails with the agent's
        # text, with and without fast memory accesses (where the agent does not wait for each),
        # over the FT2232 (the agent on the host) and the DravoConnect Pro (the agent in the
        # adapter's firmware, whose memory requests carry no status: the debug status read at
        # the end of each operation tells).
        for rig in ("ft2232-arm7", "pro-arm7"):
            for fast in ("Yes", "No"):
                status, out, err = dravoload(work, rig + ":stuck", ["-noverify", "-setprop",
                                                                   "Fast Memory Accesses=" + fast, "counter.elf"])
                if status == 0 or "Programming completed" in out or "system-speed memory access" not in err:
                    fail("%s: stuck bus, fast memory accesses %s: status %d: %s%s" % (rig, fast, status, out, err))
                else:
                    print("%s: stuck bus, fast memory accesses %s: %s" % (rig, fast, err.strip()))

        # A Cortex-M3 download into addresses that answer with bus errors fails as a failed write
        # (not a time-out, not a completion), over SWD and JTAG, with and without fast accesses.
        for port in ("SWD", "JTAG"):
            for fast in ("Yes", "No"):
                status, out, err = dravoload(work, "ft2232-cm3", ["-noverify", "-setprop", "Fast Memory Accesses=" + fast,
                                                                  "periph-m3.elf"], project="periph-" + port)
                if status == 0 or "Programming completed" in out or "Memory write operation failed" not in err:
                    fail("bus error over %s, fast memory accesses %s: status %d: %s%s" % (port, fast, status, out, err))
                else:
                    print("bus error over %s, fast memory accesses %s: %s" % (port, fast, err.strip()))

        # A probe unplugged at the prompt of a stopped session and while the program runs: the
        # user is told which probe went, the session ends, status 1, no hang.
        forever = os.path.join(work, "forever")
        os.makedirs(forever)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x1000", "-Wl,-e,_start", os.path.join(DATA, "crt0.s"),
                        os.path.join(DATA, "forever.c"), "-o", os.path.join(forever, "counter.elf")], check=True)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x100", "-Wl,--section-start=.vectors=0", "-Wl,-e,_start",
                        os.path.join(DATA, "cm3.s"), os.path.join(DATA, "forever.c"),
                        "-o", os.path.join(forever, "counter-m3.elf")], check=True)
        for solution in ("arm7.wzp", "arm9.wzp", "cm3.wzp"):
            shutil.copy(os.path.join(DATA, solution), forever)
        for rig in ("ft2232-arm7", "pro-arm7", "ft2232-cm3", "ft2232-arm9"):
            for running in (False, True):
                when = "while running" if running else "while stopped"
                status, shown = unplugged_session(forever, rig, running)
                told = "The probe %s was disconnected" % PROBES[rig]
                if status != 1 or told not in shown or "Target connection has been lost" not in shown:
                    fail("%s: unplugged %s: status %s, expected '%s' and the lost connection: %s" %
                         (rig, when, status, told, shown))
                else:
                    print("%s: unplugged %s: %s" % (rig, when, " / ".join(
                        l.strip() for l in shown.splitlines() if "probe" in l or "connection" in l)))

        # Probes that fail: a clear error, a failure status, no hang (the run is bounded).
        broken = [
            ("ft2232-arm7:unplugged", "No USB devices"),
            ("pro-arm7:unplugged", "No USB DravoConnects are attached"),
            ("ft2232-arm7:mute=20", "The probe Generic FT2232 Device stopped answering"),
            ("pro-arm7:mute=5", "The probe DravoConnect Pro stopped answering"),
            ("ft2232-arm7:idcode=0", "Cannot identify target"),
            ("ft2232-arm7:idcode=0xffffffff", "Cannot identify target"),
        ]
        for rig, text in broken:
            status, out, err = dravoload(work, rig, ["-debug", "-break", "main", "-script", "where.js"])
            if status == 0 or text not in err or "reset script" in err:
                fail("%s: status %d, expected an error with '%s': %s%s" % (rig, status, text, out, err))
            else:
                print("%s: %s" % (rig, err.strip()))
    finally:
        shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
