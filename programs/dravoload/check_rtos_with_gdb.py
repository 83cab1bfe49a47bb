#!/usr/bin/env python3
"""The preemptive kernel program as a project: dravoload -serve and -debug on the simulator target,
against gdb-multiarch on qemu-system-arm.

    check_rtos_with_gdb.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The kernel program of arm/isa/tests/data/rtos (five tasks switched by SysTick and PendSV on
their own process stacks, a queue, a mutex, a software timer) is built by dravobuild from
loader/tests/data/rtos/rtos.wzp, whose project names the core type only (no architecture: the
core names it). Under `dravoload -serve` the program prints its result buffer and exits 0; the
buffer must equal what the same ELF file holds under qemu when it reaches `finished`. The
script session.js under `dravoload -debug` stops at a line breakpoint in the consumer task,
prints a local, lists the task's call stack and steps over twice: the stop's line, the value,
each call stack (functions and lines, down to the task's entry) and each step's line must be
gdb's on qemu (session.gdb); then the program runs on to its end. The project's threads script
threads.js, run under `dravoload -debug` by threads-listing.js at the same stop, lists every task
with its priority, state and saved stack pointer, and each task that is not running with the
registers saved on its stack: all must equal what gdb reads of the kernel's task table and of
those stacks on qemu. A missing tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DRAVOLOAD, BUILD, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
RTOS = os.path.join(SOURCE, "arm", "isa", "tests", "data", "rtos")
LINK = os.path.join(SOURCE, "arm", "isa", "tests", "data", "cortexm", "link.ld")
DATA = os.path.join(SOURCE, "loader", "tests", "data", "rtos")
# -icount: qemu's clock (and so the kernel's tick) follows the instructions run, not the host's
# time, as the simulator's does; without it a loaded machine moves the task switches.
QEMU = ("target remote | exec timeout -s KILL 600 qemu-system-arm -M lm3s6965evb -nographic -monitor none "
        "-serial none -icount shift=0 -S -gdb stdio -kernel \"%s\"")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(args, cwd, timeout=120):
    return subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, env=dict(os.environ, QEMU_AUDIO_DRV="none"))


def gdb(work, elf, commands):
    script = os.path.join(work, "commands.gdb")
    with open(script, "w") as f:
        f.write("set pagination off\nset confirm off\n" + (QEMU % elf) + "\n" + commands)
    return run(["gdb-multiarch", "-q", "-batch", "-nx", "-x", script, elf], work).stdout.decode()


def frames_ours(text):
    return [(f, int(l)) for f, l in re.findall(r"^\d+\) (?:\S+ )?(\w+)\(.*\)\t.*:(\d+)$", text, re.M)]


def frames_gdb(text):
    return [(f, int(l)) for f, l in re.findall(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(\w+) \(.*\) at .*:(\d+)$", text, re.M)]


def check_threads(work, elf, common, line):
    listed = run(common + ["-debug", "-break", "app_main", "-script", "threads-listing.js"], work)
    ours = listed.stdout.decode()
    if listed.returncode != 0:
        fail("threads listing: exit status %d: %s\n%s" % (listed.returncode, listed.stderr.decode(), ours))
    rows = re.findall(r"^thread task (\d+) \| (\d+) \| (\w+) \| (0x[0-9a-f]+) \| id (\d+)$", ours, re.M)
    registers = {int(i): [int(w) for w in words.split()] for i, words in re.findall(r"^registers (\d+) (.*)$", ours, re.M)}
    commands = ["break app.c:%d" % line, "continue", 'printf "count %u current %u\\n", taskCount, current']
    for i in range(8):
        commands += ['printf "task %d %%u %%u %%u %%u\\n", tasks[%d].priority, tasks[%d].state, tasks[%d].sp, &tasks[%d]'
                     % (i, i, i, i, i),
                     'printf "saved %d"' % i] + ['printf " %%u", ((unsigned *)tasks[%d].sp)[%d]' % (i, k)
                                                  for k in range(17)] + ['printf "\\n"']
    theirs = gdb(work, elf, "\n".join(commands + ["kill", "quit"]) + "\n")
    m = re.search(r"^count (\d+) current (\d+)$", theirs, re.M)
    if not m:
        fail("gdb did not read the task table:\n" + theirs)
        return
    count, current = int(m.group(1)), int(m.group(2))
    tasks = {int(i): [int(v) for v in (p, st, sp, addr)]
             for i, p, st, sp, addr in re.findall(r"^task (\d+) (\d+) (\d+) (\d+) (\d+)$", theirs, re.M)}
    saved = {int(i): [int(w) for w in words.split()] for i, words in re.findall(r"^saved (\d+) (.*)$", theirs, re.M)}
    states = ["ready", "delayed", "blocked", "done"]
    expected_rows = []
    expected_registers = {}
    for i in range(count):
        priority, state, sp, address = tasks[i]
        running = address == current
        expected_rows.append((str(i), str(priority), "executing" if running else states[state], "0x%08x" % sp,
                              str(0 if running else i + 1)))
        if not running:
            w = saved[i]
            expected_registers[i + 1] = w[8:12] + w[0:8] + [w[12], sp + 64 + ((w[15] >> 9) & 1) * 4, w[13], w[14],
                                                            w[15]]
    print("threads: %d tasks listed, %d with saved registers" % (len(rows), len(registers)))
    if count < 2 or rows != expected_rows:
        fail("threads: ours %s, gdb's task table %s\n%s" % (rows, expected_rows, ours))
    if registers != expected_registers:
        fail("threads' saved registers: ours %s, gdb %s" % (registers, expected_registers))


def main():
    for tool in ("arm-none-eabi-gcc", "gdb-multiarch", "qemu-system-arm"):
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="dravoload-rtos-")
    try:
        for name in ("app.c", "kernel.c", "kernel.h", "port_cm3.c"):
            shutil.copy(os.path.join(RTOS, name), work)
        shutil.copy(LINK, work)
        for name in ("report.c", "rtos.wzp"):
            shutil.copy(os.path.join(DATA, name), work)
        solution = open(os.path.join(work, "rtos.wzp")).read()
        if "arm_architecture" in solution or 'arm_core_type="Cortex-M3"' not in solution:
            fail("rtos.wzp must name the core type Cortex-M3 and no architecture")
        line = next(i + 1 for i, text in enumerate(open(os.path.join(RTOS, "app.c"))) if "sum += v;" in text)
        shutil.copy(os.path.join(DATA, "threads.js"), work)
        for name in ("session.js", "session.gdb", "threads-listing.js"):
            text = open(os.path.join(DATA, name)).read().replace("@LINE@", str(line))
            with open(os.path.join(work, name), "w") as f:
                f.write(text)

        built = run([os.path.join(BUILD, "bin", "dravobuild"), "-config", "THUMB Debug", "rtos.wzp"], work)
        if built.returncode != 0:
            fail("dravobuild: " + built.stdout.decode() + built.stderr.decode())
            return 1
        elf = os.path.join(work, "THUMB Debug", "rtos.elf")
        common = [DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "rtos.wzp", "-project", "rtos",
                  "-config", "THUMB Debug"]

        # The result under qemu: the buffer when the supervisor reaches finished.
        qemu = gdb(work, elf, "break finished\ncontinue\nprint/d result\nkill\nquit\n")
        m = re.search(r"^\$1 = \{(.*)\}$", qemu, re.M)
        if not m:
            fail("gdb printed no result buffer:\n" + qemu)
            return 1
        expected = "result " + " ".join(v.strip() for v in m.group(1).split(",")[:7])

        served = run(common + ["-serve"], work)
        out = served.stdout.decode()
        if out.strip() != expected:
            fail("-serve printed %r, qemu's buffer %r" % (out, expected))
        if served.returncode != 0:
            fail("-serve exit status %d: %s" % (served.returncode, served.stderr.decode()))

        session = run(common + ["-debug", "-break", "app_main", "-script", "session.js"], work)
        ours = session.stdout.decode()
        if session.returncode != 0:
            fail("-debug exit status %d: %s\n%s" % (session.returncode, session.stderr.decode(), ours))
        if expected not in ours:
            fail("-debug: the program did not run on to its result:\n" + ours)
        theirs = gdb(work, elf, open(os.path.join(work, "session.gdb")).read())

        hit = re.search(r"^hit 1 at line (\d+)$", ours, re.M)
        stop = re.search(r"^Breakpoint 1, consumer \(\) at .*:(\d+)$", theirs, re.M)
        if not hit or not stop or hit.group(1) != stop.group(1) or int(hit.group(1)) != line:
            fail("stop: ours %s, gdb %s (line %d)\n%s\n%s" % (hit and hit.group(1), stop and stop.group(1), line,
                                                              ours, theirs))
        value = re.search(r"^v/d\n(.*)$", ours, re.M)
        their_value = re.search(r"^\$1 = (.*)$", theirs, re.M)
        if not value or not their_value or value.group(1).strip() != their_value.group(1).strip():
            fail("v: ours %r, gdb %r" % (value and value.group(1), their_value and their_value.group(1)))

        # Each call stack: ours after "where", gdb's after each bt (gdb goes on to an unnamed
        # frame, the task's initial return address, where ours ends).
        our_stacks = [frames_ours(block) for block in re.split(r"^where$", ours, flags=re.M)[1:]]
        their_stacks = [frames_gdb(block) for block in re.split(r"^(?=#0 )", theirs, flags=re.M)[1:]]
        if len(our_stacks) != 3 or our_stacks != their_stacks:
            fail("call stacks: ours %s, gdb %s" % (our_stacks, their_stacks))
        elif our_stacks[0][0][0] != "consumer":
            fail("the stop's frame is not the consumer task's: %s" % our_stacks[0])

        our_steps = re.findall(r"^stepped to line (\d+)$", ours, re.M)
        # The source lines gdb shows after its stop's own: one per next.
        after = theirs[stop.end():] if stop else ""
        their_steps = [l for l, _ in re.findall(r"^(\d+)\t(.*)$", after, re.M)][1:]
        if our_steps != their_steps or len(our_steps) != 2:
            fail("steps: ours %s, gdb %s" % (our_steps, their_steps))

        check_threads(work, elf, common, line)
    finally:
        shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
