#!/usr/bin/env python3
"""Breakpoints against the hardware's comparators, through the real dravoload over the emulated
probes, each session against the same session on the simulator target with the same core.

    check_breakpoint_units_on_rigs.py DRAVOLOAD RIG_LIBRARY SOURCE_DIR

1. One user breakpoint plus step over, into and out, a run to the breakpoint and a step from it
   on every classic rig (generic FT2232 and DravoConnect Pro with an ARM7TDMI, the FT2232 with an
   ARM920T): the hidden breakpoint that catches the program's semihosting exit at the SWI vector
   must leave the step its unit. Lines and registers at each stop equal the simulator's, and the
   program's exit is still caught at the end (status 0, "Program exited").
2. More line breakpoints than the core has comparators, on every core kind (ARM7TDMI over both
   probes, ARM920T, Cortex-M3, ARM1136, Cortex-A8; the simulator with the ARM7TDMI, where all
   are planted): each refused one says "no hardware breakpoint left: N in use" and is listed as
   not planted by Debug.showbreak; the session goes on (no crash), its run stops at the next
   planted line, and after Debug.deletebreak the program runs to its exit, which is caught (the
   Cortex-M3's start-up has no exit).
3. A bare file name in Debug.breakline finds the program's one file of that name; where two
   match, the error names both.
4. Code and vectors in flash, two user breakpoints on the ARM7TDMI's two units (both probes):
   both are planted, the exit's catch giving its unit up, and dravoload says once that the
   program's exit will not be caught while they take both units; the runs stop where the
   simulator's do, and once one is deleted the catch takes its unit again: the exit is caught.
A missing tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DRAVOLOAD, RIG, SOURCE = sys.argv[1:4]
DATA = os.path.join(SOURCE, "tests", "emulated", "rig", "data")
RESET_FILL = str(0xCDCDCDCD)
failures = []

# rig -> (target kind, solution, core of the simulator's solution)
RIGS = {
    "ft2232-arm7": ("generic_ft2232", "arm7.wzp", "v4T ARM7TDMI"),
    "pro-arm7": ("usb", "arm7.wzp", "v4T ARM7TDMI"),
    "ft2232-arm9": ("generic_ft2232", "arm9.wzp", "v4T ARM920T"),
    "ft2232-cm3": ("generic_ft2232", "cm3.wzp", None),
    "ft2232-arm11": ("generic_ft2232", "arm11.wzp", None),
    "ft2232-a8": ("generic_ft2232", "cortex-a8.wzp", None),
}


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def dravoload(work, rig, solution, args):
    first = os.environ.get("DRAVO_RIG_PRELOAD_FIRST", "")
    if rig == "sim":
        env, target = dict(os.environ), "sim"
    else:
        env = dict(os.environ, LD_PRELOAD=(first + " " + RIG).strip(), DRAVO_EMULATED_RIG=rig)
        target = RIGS[rig][0]
    r = subprocess.run([DRAVOLOAD, "-target", target, "-solution", solution, "-project", "board", "-config", "Debug"]
                       + args, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
    return r.returncode, r.stdout.decode().replace("\r", "\n"), r.stderr.decode()


def simulator_solution(work, name, core):
    architecture, core_type = core.split()
    with open(os.path.join(work, name), "w") as f:
        f.write('<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name="sim" target="8" version="2">\n'
                '  <configuration Name="Debug"/>\n  <project Name="board">\n'
                '    <configuration Name="Common" project_type="Externally Built Executable" '
                'external_build_file_name="counter.elf" arm_architecture="%s" arm_core_type="%s" '
                'arm_simulator_memory_simulation_filename="$(OmbrelDir)/plugins/libarmsimmemory.so" '
                'arm_simulator_memory_simulation_parameter="RAM 0x00000000 0x100000"/>\n'
                '    <configuration Name="Debug"/>\n  </project>\n</solution>\n' % (architecture, core_type))


REGS = ('function regs() {\n'
        '    var names = ["r0","r1","r2","r3","r4","r11","r13","r14","pc"];\n'
        '    var s = "";\n'
        '    for (var i = 0; i < names.length; ++i) s += " " + names[i] + "=" + '
        'TargetInterface.getRegister(names[i]);\n'
        '    return s;\n'
        '}\n')


def stops(text):
    return [line.split() for line in text.splitlines() if line.startswith(("stop ", "step", "break "))]


def compare(rig, out, sim_out, expected):
    ours, theirs = stops(out), stops(sim_out)
    if len(theirs) != expected:
        fail("%s: the simulator's session has %d stops, not %d: %s" % (rig, len(theirs), expected, sim_out))
        return False
    differences = []
    for mine, sims in zip(ours, theirs):
        for a, b in zip(mine, sims):
            if a != b and not b.endswith("=" + RESET_FILL):
                differences.append("%s: %s, simulator %s" % (" ".join(sims[:3]), a, b))
    if len(ours) != len(theirs) or differences:
        fail("%s: the session differs from the simulator's: %s\n%s" % (rig, differences, out))
        return False
    return True


def main():
    for tool in ("arm-none-eabi-gcc",):
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="breakpoint-units-")
    try:
        # The classic cores' program, and one with many lines for the second part, each in a
        # folder of its own (the solutions name counter.elf).
        many = os.path.join(work, "many")
        os.makedirs(many)
        with open(os.path.join(many, "counter.c"), "w") as f:
            f.write("volatile int counter;\n"
                    "int main(void)\n"
                    "{\n"
                    + "".join("    counter += %d;\n" % (i + 1) for i in range(12)) +
                    "    return counter == 78 ? 0 : 1;\n"
                    "}\n")
        for folder, source in ((work, os.path.join(DATA, "counter.c")), (many, os.path.join(many, "counter.c"))):
            subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib",
                            "-Wl,-Ttext=0x1000", "-Wl,-e,_start", os.path.join(DATA, "crt0.s"), source,
                            "-o", os.path.join(folder, "counter.elf")], check=True)
            for solution in ("arm7.wzp", "arm9.wzp", "arm11.wzp", "cortex-a8.wzp"):
                shutil.copy(os.path.join(DATA, solution), folder)
            simulator_solution(folder, "sim-arm7.wzp", "v4T ARM7TDMI")
            simulator_solution(folder, "sim-arm9.wzp", "v4T ARM920T")
        m3 = os.path.join(many, "m3")
        os.makedirs(m3)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-nostdlib",
                        "-Wl,-Ttext=0x100", "-Wl,--section-start=.vectors=0", "-Wl,-e,_start",
                        os.path.join(DATA, "cm3.s"), os.path.join(many, "counter.c"), "-o",
                        os.path.join(m3, "counter-m3.elf")], check=True)
        shutil.copy(os.path.join(DATA, "cm3.wzp"), m3)

        # 1. One user breakpoint and the three steps on the classic rigs.
        with open(os.path.join(work, "steps.js"), "w") as f:
            f.write(REGS +
                    'Debug.wait(3000);\n'
                    'Debug.echo("stop line " + Debug.getlinenumber() + regs());\n'
                    'Debug.breakline("counter.c", 6);\n'
                    'Debug.stepover(); Debug.wait(3000);\n'
                    'Debug.echo("stepover line " + Debug.getlinenumber() + regs());\n'
                    'Debug.stepinto(); Debug.wait(3000);\n'
                    'Debug.echo("stepinto line " + Debug.getlinenumber() + regs());\n'
                    'Debug.stepout(); Debug.wait(3000);\n'
                    'Debug.echo("stepout line " + Debug.getlinenumber() + regs());\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " counter=" + Debug.evaluate("counter") '
                    '+ regs());\n'
                    'Debug.stepover(); Debug.wait(3000);\n'
                    'Debug.echo("stepover line " + Debug.getlinenumber() + regs());\n'
                    'Debug.deletebreak(0);\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.quit();\n')
        args = ["-debug", "-break", "main", "-script", "steps.js"]
        for rig in ("ft2232-arm7", "pro-arm7", "ft2232-arm9"):
            sim = "sim-arm9.wzp" if rig == "ft2232-arm9" else "sim-arm7.wzp"
            status, out, err = dravoload(work, rig, RIGS[rig][1], args)
            sim_status, sim_out, sim_err = dravoload(work, "sim", sim, args)
            if status != 0 or sim_status != 0 or "Cannot single step" in out + err:
                fail("%s: status %d (simulator %d): %s%s / %s%s" % (rig, status, sim_status, out, err, sim_out, sim_err))
                continue
            if "Program exited with status 0" not in out:
                fail("%s: the program's exit was not caught after the steps: %s%s" % (rig, out, err))
                continue
            if compare(rig, out, sim_out, 6):
                print("%s: a breakpoint and steps over, into and out agree with the simulator at 6 stops; "
                      "the exit is caught" % rig)

        # 2. More breakpoints than comparators: lines 4 to 15 of the many-line program.
        with open(os.path.join(many, "units.js"), "w") as f:
            f.write('Debug.wait(3000);\n'
                    'for (var line = 4; line <= 15; ++line) Debug.breakline("counter.c", line);\n'
                    'Debug.showbreak();\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " counter=" + Debug.evaluate("counter"));\n'
                    'Debug.deletebreak(0);\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.quit();\n')
        shutil.copy(os.path.join(many, "units.js"), m3)
        args = ["-debug", "-break", "main", "-script", "units.js"]
        for rig in ("ft2232-arm7", "pro-arm7", "ft2232-arm9", "ft2232-cm3", "ft2232-arm11", "ft2232-a8", "sim"):
            folder = m3 if rig == "ft2232-cm3" else many
            solution = "sim-arm7.wzp" if rig == "sim" else RIGS[rig][1]
            try:
                status, out, err = dravoload(folder, rig, solution, args)
            except subprocess.TimeoutExpired:
                fail("%s: the session with more breakpoints than units did not end" % rig)
                continue
            listed = re.findall(r"^(\d+)\) \S*counter\.c:(\d+) (.*)$", out, re.M)
            refused = [m for m in listed if m[2].startswith("not planted: ")]
            texts = set(m[2] for m in refused)
            shown = len(set(m[0] for m in listed))
            problems = []
            # The Cortex-M3's start-up (data/cm3.s) neither zeroes the counter nor exits.
            if status != 0 or (rig != "ft2232-cm3" and "Program exited with status 0" not in out):
                problems.append("status %d, the exit not caught" % status)
            if shown != 12:
                problems.append("%d breakpoints listed, not 12" % shown)
            if rig == "sim":
                if refused:
                    problems.append("the simulator refused %s" % refused)
            elif not refused or not all(re.fullmatch(r"not planted: no hardware breakpoint left: \d+ in use", t)
                                        for t in texts):
                problems.append("no refusal, or one without its reason: %s" % texts)
            # The stop at main is at line 4 (its first statement): the run goes on to line 5.
            if not re.search(r"^break line 5 counter=%s$" % (r"\d+" if rig == "ft2232-cm3" else "1"), out, re.M):
                problems.append("the run did not stop at line 5")
            if problems:
                fail("%s: %s:\n%s%s" % (rig, "; ".join(problems), out, err))
            else:
                print("%s: %d of 12 breakpoints refused (%s), the session went on to the exit"
                      % (rig, len(set(m[0] for m in refused)), ", ".join(sorted(texts)) or "none"))

        # 3. A bare file name in Debug.breakline is the program's one file of that name (as gdb's
        # "break counter.c:6"); where two files end with it, the error names both and a longer
        # part of the path picks one.
        two = os.path.join(work, "two")
        os.makedirs(os.path.join(two, "src", "lib"))
        with open(os.path.join(two, "src", "lib", "counter.c"), "w") as f:
            f.write("int twice(int x)\n{\n    return 2 * x;\n}\n")
        shutil.copy(os.path.join(DATA, "counter.c"), os.path.join(two, "src", "counter.c"))
        with open(os.path.join(two, "src", "counter.c")) as f:
            main_only = f.read().replace("int twice(int x) { return 2 * x; }", "int twice(int x);")
        with open(os.path.join(two, "src", "counter.c"), "w") as f:
            f.write(main_only)
        subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib", "-Wl,-Ttext=0x1000",
                        "-Wl,-e,_start", os.path.join(DATA, "crt0.s"), os.path.join("src", "counter.c"),
                        os.path.join("src", "lib", "counter.c"), "-o", "counter.elf"], cwd=two, check=True)
        simulator_solution(two, "sim-arm7.wzp", "v4T ARM7TDMI")
        with open(os.path.join(two, "names.js"), "w") as f:
            f.write('Debug.wait(3000);\n'
                    'try { Debug.breakline("counter.c", 3); } catch (e) { Debug.echo("error " + e); }\n'
                    'Debug.echo("lib " + Debug.breakline("lib/counter.c", 3));\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " in " + Debug.evaluate("x"));\n'
                    'Debug.quit();\n')
        status, out, err = dravoload(two, "sim", "sim-arm7.wzp", ["-debug", "-break", "main", "-script", "names.js"])
        text = out + err
        if not re.search(r'"counter\.c" names 2 source files of the program: \S*/src/counter\.c, \S*/src/lib/counter\.c',
                         text) or not re.search(r"^lib \d+$", out, re.M) or not re.search(r"^break line 3 in 0$", out, re.M):
            fail("bare file names: status %d: %s" % (status, text))
        else:
            print("bare file names: two files named counter.c are both named in the error; lib/counter.c breaks")

        # 4. Two user breakpoints take both units of the ARM7TDMI: the user's win over the exit's
        # catch, which says so once and comes back when a unit is free.
        with open(os.path.join(work, "two.js"), "w") as f:
            f.write('Debug.wait(3000);\n'
                    'var six = Debug.breakline("counter.c", 6);\n'
                    'var seven = Debug.breakline("counter.c", 7);\n'
                    'Debug.showbreak(0);\n'
                    'for (var i = 0; i < 2; ++i) {\n'
                    '    Debug.go(); Debug.wait(3000);\n'
                    '    Debug.echo("break line " + Debug.getlinenumber() + " counter=" + Debug.evaluate("counter"));\n'
                    '}\n'
                    'Debug.deletebreak(six);\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.echo("break line " + Debug.getlinenumber() + " counter=" + Debug.evaluate("counter"));\n'
                    'Debug.deletebreak(seven);\n'
                    'Debug.go(); Debug.wait(3000);\n'
                    'Debug.quit();\n')
        warning = "The program's exit will not be caught while breakpoints take both hardware breakpoints"
        args = ["-debug", "-break", "main", "-script", "two.js"]
        sim_status, sim_out, sim_err = dravoload(work, "sim", "sim-arm7.wzp", args)
        sim_stops = re.findall(r"^break line .*$", sim_out, re.M)
        if sim_stops != ["break line 6 counter=0", "break line 6 counter=0", "break line 7 counter=20"] \
                or warning in sim_out + sim_err:
            fail("two breakpoints on the simulator: status %d: %s%s" % (sim_status, sim_out, sim_err))
        for rig in ("ft2232-arm7", "pro-arm7"):
            status, out, err = dravoload(work, rig, "arm7.wzp", args)
            problems = []
            told = (out + err).count(warning)
            if told != 1:
                problems.append("the warning that the exit will not be caught is given %d times, not once" % told)
            if "not planted" in out:
                problems.append("a user's breakpoint was not planted")
            if re.findall(r"^break line .*$", out, re.M) != sim_stops:
                problems.append("the stops differ from the simulator's %s" % sim_stops)
            exited = re.search(r"Program exited with status \d+", out)
            sim_exited = re.search(r"Program exited with status \d+", sim_out)
            if not exited or not sim_exited or exited.group(0) != sim_exited.group(0):
                problems.append("the exit was not caught as on the simulator (%s)" %
                                (sim_exited.group(0) if sim_exited else "the simulator's neither"))
            if problems:
                fail("%s: two breakpoints on two units: %s:\n%s%s" % (rig, "; ".join(problems), out, err))
            else:
                print("%s: two breakpoints planted on the two units, the warning given once, the stops equal "
                      "the simulator's, the exit caught once a unit was free (%s)" % (rig, exited.group(0)))
    finally:
        shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
