#!/usr/bin/env python3
"""dravoload -debug ends when the program exits, with its status, as gdb on qemu sees the same ELF end.

    check_exit_with_gdb.py DRAVOLOAD BUILD_DIR SOURCE_DIR

The bundled examples hello-arm7 (its semihosting SWI, svc 0x123456, whose vector is `b .`) and
hello-cm3 (bkpt 0xab), built by dravobuild as they are, built with FAIL (status 1), and
hello-arm7 with an SWI handler of its own that main calls twice before it exits (the catch of
the semihosting exit lets the program's own SWIs through). Each is debugged on the simulator:
stopped by -break at main (hello-arm7 also at exit_with, the start-up code's label that main
returns to, and the variant with its own handler at that handler), with `Debug.go()` typed at
each stop, and once started with nothing typed and no breakpoint. The
session must end by itself within the time limit (a hang fails) with the line "Program exited
with status N" and the loader's status N, after stopping at the lines gdb stops at;
gdb-multiarch on qemu-system-arm with semihosting runs the same ELF file, stopped alike, to its
"[Inferior 1 (process 1) exited normally]" or "exited with code NN", which gives N. A missing
tool fails the check.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from oracle_checks import fail, failures, need, verdict

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]
DRAVOBUILD = os.path.join(BUILD, "bin", "dravobuild")
EXAMPLES = os.path.join(SOURCE, "examples")
TIME_LIMIT = 60

MACHINES = {"hello-arm7": ["-M", "versatilepb", "-cpu", "ti925t"], "hello-cm3": ["-M", "lm3s6965evb"]}

# hello-arm7 with an SWI handler of its own at the SWI vector, counting its calls.
OWN_SWI_VECTORS = """    .rept 7
    b .
    .endr
"""
OWN_SWI_VECTORS_NEW = """    b .
    ldr pc, =own_swi
    .rept 5
    b .
    .endr
"""
OWN_SWI_HANDLER = """
    .text
own_swi:
    stmfd sp!, {r0, r1}
    ldr r0, =swi_count
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    ldmfd sp!, {r0, r1}
    movs pc, lr
"""
OWN_SWI_MAIN = ("    return bad ? 1 : 0;", """    __asm volatile("svc 1" ::: "memory");
    __asm volatile("svc 2" ::: "memory");
    if (swi_count != 2)
        bad |= 128;
    return bad ? 1 : 0;""")


def prepare(root, case, example, variant):
    work = os.path.join(root, case)
    shutil.copytree(os.path.join(EXAMPLES, example), work)
    main_c = os.path.join(work, "main.c")
    text = open(main_c).read()
    if variant == "fail":
        text = "#define FAIL\n" + text
    elif variant == "own-swi":
        text = text.replace("int main(void)", "volatile unsigned swi_count;\n\nint main(void)")
        assert OWN_SWI_MAIN[0] in text
        text = text.replace(*OWN_SWI_MAIN)
        startup = os.path.join(work, "startup.s")
        s = open(startup).read()
        assert OWN_SWI_VECTORS in s
        with open(startup, "w") as f:
            f.write(s.replace(OWN_SWI_VECTORS, OWN_SWI_VECTORS_NEW) + OWN_SWI_HANDLER)
    with open(main_c, "w") as f:
        f.write(text)
    built = subprocess.run([DRAVOBUILD, "-config", "THUMB Debug", example + ".wzp"], cwd=work,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if built.returncode != 0:
        fail("%s: dravobuild: %s" % (case, built.stdout.decode(errors="replace")))
        return None
    return work


def gdb_run(case, work, machine, symbol):
    """gdb on qemu over the ELF file, stopped at symbol (if any) and continued until the program
    ends: the lines of its stops and the exit status it reports (None when it reports none)."""
    elf = os.path.join(work, "THUMB Debug", "hello.elf")
    # qemu ends with the status the program gives its semihosting exit, the one its stub sends gdb;
    # the shell keeps it for when the stub drops the pipe before gdb has read the exit.
    status_file = os.path.join(work, "qemu-status")
    if os.path.exists(status_file):
        os.remove(status_file)
    target = ("target remote | sh -c \"timeout -s KILL %d qemu-system-arm %s -nographic -monitor none -serial none "
              "-semihosting-config enable=on,target=native -S -gdb stdio -kernel '%s'; echo \\$? > '%s'\""
              % (TIME_LIMIT, " ".join(machine), elf, status_file))
    # -break plants a temporary breakpoint, as tbreak does.
    commands = ["set pagination off", target] + (["tbreak " + symbol] if symbol else []) + ["continue"] * 4
    args = ["gdb-multiarch", "-q", "-batch", "-nx"]
    for c in commands:
        args += ["-ex", c]
    # qemu's stub over a pipe sometimes drops the connection as the program ends, before gdb
    # has read the exit (a loaded machine): it is asked again, up to three times, and then
    # qemu's own status tells the exit.
    for attempt in range(3):
        try:
            g = subprocess.run(args + [elf], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=TIME_LIMIT, env=dict(os.environ, QEMU_AUDIO_DRV="none"))
        except subprocess.TimeoutExpired:
            fail("%s: gdb on qemu did not see the program end within %d s" % (case, TIME_LIMIT))
            return None, None
        out = g.stdout.decode(errors="replace")
        if "Remote communication error" not in out or "[Inferior 1 (process 1) exited" in out:
            break
    stops = [int(n) for n in re.findall(r"^Temporary breakpoint 1, .* at \S+:(\d+)$", out, re.M)]
    if "[Inferior 1 (process 1) exited normally]" in out:
        return stops, 0
    m = re.search(r"\[Inferior 1 \(process 1\) exited with code (\d+)\]", out)
    if not m and "Remote communication error" in out:
        for _ in range(50):  # the shell writes it as qemu ends, around when gdb sees the pipe drop
            if os.path.exists(status_file) and open(status_file).read().endswith("\n"):
                break
            time.sleep(0.1)
        status = int(open(status_file).read().strip() or "-1") if os.path.exists(status_file) else -1
        if 0 <= status < 128:  # not killed by the time limit
            return stops, status
    if not m:
        fail("%s: gdb reports no exit:\n%s" % (case, out))
        return None, None
    return stops, int(m.group(1), 8)  # gdb writes the code in octal


def check_session(case, work, example, symbol, stops, expected):
    """The session stopped at symbol (if any), continued by Debug.go() typed at each stop."""
    args = [DRAVOLOAD, "-quiet", "-target", "sim", "-solution", example + ".wzp", "-project", "hello", "-config",
            "THUMB Debug", "-debug"]
    args += ["-break", symbol] if symbol else []
    typed = b"Debug.go()\n" * 4 if symbol else b""
    how = "stopped at %s, then Debug.go()" % symbol if symbol else "started with nothing typed"
    try:
        r = subprocess.run(args, cwd=work, input=typed, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired as e:
        fail("%s, %s: the session did not end within %d s (output %r)" % (case, how, TIME_LIMIT, e.stdout))
        return
    out = r.stdout.decode(errors="replace")
    lines = out.splitlines()
    said = "Program exited with status %d" % expected
    if r.returncode != expected or not lines or lines[-1] != said:
        fail("%s, %s: status %d, last line %r; expected status %d and %r\n%s%s"
             % (case, how, r.returncode, lines[-1] if lines else "", expected, said, out,
                r.stderr.decode(errors="replace")))
    ours = [int(n) for n in re.findall(r"^(\d+):\t", out, re.M)]
    if ours != stops:
        fail("%s, %s: stops at lines %s, gdb %s\n%s" % (case, how, ours, stops, out))


def main():
    if not all([need("arm-none-eabi-gcc"), need("gdb-multiarch"), need("qemu-system-arm")]):
        return 1
    root = tempfile.mkdtemp(prefix="dravoload-exit-")
    try:
        # case, example, variant, the status the program means, where its sessions stop
        cases = [
            # exit_with, an assembler label without a type or size, is where main returns to.
            ("arm7", "hello-arm7", None, 0, ["main", "exit_with"]),
            ("arm7-fail", "hello-arm7", "fail", 1, ["main"]),
            # own_swi, a label without a type, is the handler the SWI vector leads to: the catch
            # of the semihosting exit at the vector must not cost the stop there.
            ("arm7-own-swi", "hello-arm7", "own-swi", 0, ["main", "own_swi"]),
            ("cm3", "hello-cm3", None, 0, ["main"]),
            ("cm3-fail", "hello-cm3", "fail", 1, ["main"]),
        ]
        for case, example, variant, meant, symbols in cases:
            work = prepare(root, case, example, variant)
            if not work:
                continue
            for symbol in symbols + [None]:
                stops, theirs = gdb_run(case, work, MACHINES[example], symbol)
                if theirs is None:
                    continue
                if theirs != meant:
                    fail("%s: gdb on qemu sees status %d, the program means %d" % (case, theirs, meant))
                if len(stops) != (1 if symbol else 0):
                    fail("%s: gdb stops at %s %d times" % (case, symbol, len(stops)))
                check_session(case, work, example, symbol, stops, theirs)
    finally:
        shutil.rmtree(root)
    return verdict()


sys.exit(main())
