#!/usr/bin/env python3
"""dravoload's console and run loop on real programs, against newlib's semihosting under qemu.

    check_console_with_qemu.py DRAVOLOAD BUILD_DIR SOURCE_DIR

- A program that reads standard input to its end with fgets, getchar or scanf (and then asks
  getchar and scanf once more) is served by `dravoload -serve` with its input from a pipe; the
  bytes it prints equal those of the same source built with newlib's semihosting under
  `qemu-system-arm -semihosting` on the same input: every byte arrives unchanged (tabs, control
  characters, DEL, bytes above 127, a long line in pieces, a last line without its line end)
  and the end of the input is the end of file.
- The words after -serve reach main(argc, argv) through the example's start-up code, and
  main's result is the exit status.
- The same program as a hex file takes the symbols of the project's ELF output; without them
  -serve says that no debug I/O channel can be served (status 1) instead of spinning.
- A program that never stops: without -serve the loader says that it runs until it stops and
  how to end it; Ctrl-C (SIGINT) stops it with status 130, under -serve too.
- A debugging session on a program that never stops: Debug.go() and the start return while it
  runs, Debug.wait(ms) gives 0 after ms, Debug.breaknow() stops it (a wait then returns at once,
  with 0: no breakpoint stopped it), Ctrl-C at the prompt stops
  it; Debug.showexceptions() prints the target's vector catch on Cortex-M3 and ARM7TDMI.
- Every bundled example solution runs with `dravoload -target sim ... -serve` and ends with its
  status, the semihosting exit of hello-cm3 and hello-arm7 included.
A missing tool fails the check.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

from oracle_checks import fail, failures, need, verdict

DRAVOLOAD, BUILD, SOURCE = sys.argv[1:4]
DRAVOBUILD = os.path.join(BUILD, "bin", "dravobuild")
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")
DATA = os.path.join(SOURCE, "loader", "tests", "data", "console")
EXAMPLES = os.path.join(SOURCE, "examples")

INPUTS = {
    "fgets": b"fgets\na\tb\xe9c\x01d\x7f!\r\nlonger line than fifteen\n\nlast",
    "getchar": b"getchar\nx\xff\t\n",
    "scanf": b"scanf\n1\n-2\n",
}


def run(args, cwd, stdin=b"", timeout=60):
    """The finished process; one that hangs is killed and reads as status -999."""
    env = dict(os.environ, QEMU_AUDIO_DRV="none")
    try:
        return subprocess.run(args, cwd=cwd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, env=env)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(args, -999, e.stdout or b"", e.stderr or b"")


def build(work, solution):
    built = run([DRAVOBUILD, "-config", "THUMB Debug", solution], work, timeout=300)
    if built.returncode != 0:
        fail("dravobuild %s: %s%s" % (solution, built.stdout.decode(), built.stderr.decode()))
        return False
    return True


def served(work, *extra, stdin=b""):
    return run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "console.wzp", "-project", "console", "-config",
                "THUMB Debug", *extra], work, stdin=stdin)


def program_output(stdout):
    """The output before the lines of the arguments, which only the served build prints."""
    return stdout.split(b"argc ")[0]


def check_input(work):
    elf = os.path.join(work, "semihosted.elf")
    built = run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-nostartfiles",
                 "--specs=rdimon.specs", "-Wl,--wrap=main", "-T", os.path.join(E2E, "m3.ld"),
                 os.path.join(E2E, "startup.s"), os.path.join(DATA, "semihost.c"), os.path.join(DATA, "console.c"),
                 "-o", elf], work)
    if built.returncode != 0:
        fail("semihosting build failed: %s" % built.stderr.decode())
        return
    for mode, data in INPUTS.items():
        r = served(work, "-serve", stdin=data)
        q = run(["qemu-system-arm", "-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "none",
                 "-semihosting-config", "enable=on,target=native", "-kernel", elf], work, stdin=data, timeout=60)
        if q.returncode != 1 or b"then getchar -1, scanf -1" not in q.stdout:
            fail("%s: qemu gives %r (status %d)" % (mode, q.stdout, q.returncode))
        if program_output(r.stdout) != q.stdout or r.returncode != q.returncode:
            fail("%s: dravoload gives %r (status %d), qemu semihosting %r (status %d)\n%s"
                 % (mode, r.stdout, r.returncode, q.stdout, q.returncode, r.stderr.decode()))


def check_arguments(work):
    r = served(work, "-serve", "one", "two words", "", stdin=b"scanf\n")
    expected = (b"argc 4\nargv:\nargv: 6f 6e 65\nargv: 74 77 6f 20 77 6f 72 64 73\nargv:\nargv[4] null\n")
    if not r.stdout.endswith(expected) or r.returncode != 4:
        fail("arguments: %r status %d, expected ...%r and status 4" % (r.stdout, r.returncode, expected))


def check_symbols(work):
    hexfile = os.path.join("THUMB Debug", "console.hex")
    r = served(work, hexfile, "-serve", stdin=b"scanf\n5\n")
    if b"scanf 5\n" not in r.stdout or r.returncode != 1:
        fail("-serve on the hex file with the project's ELF: %r status %d %r" % (r.stdout, r.returncode, r.stderr))
    elf = os.path.join(work, "THUMB Debug", "console.elf")
    os.rename(elf, elf + ".away")
    try:
        r = served(work, hexfile, "-serve", stdin=b"scanf\n")
    finally:
        os.rename(elf + ".away", elf)
    if r.returncode != 1 or b"no debug I/O channel can be served" not in r.stderr:
        fail("-serve without symbols: status %d %r" % (r.returncode, r.stderr))


def catches_interrupt(p):
    """Waits until the process has its own SIGINT handler (its caught signals, /proc's SigCgt):
    the loader takes Ctrl-C from just before it runs the program, however long its start takes
    on this machine. False when the process ended or never caught it."""
    deadline = time.monotonic() + 120
    while p.poll() is None and time.monotonic() < deadline:
        try:
            with open(f"/proc/{p.pid}/status", encoding="ascii") as f:
                for line in f:
                    if line.startswith("SigCgt:") and int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)):
                        return True
        except OSError:
            pass
        time.sleep(0.01)
    return False


def first_line(p, seconds):
    """The first line the process writes to its standard output (b"" when it ends or the bound,
    which only stops a hang, passes first)."""
    line = b""
    deadline = time.monotonic() + seconds
    while not line.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([p.stdout], [], [], 1)
        if ready:
            byte = os.read(p.stdout.fileno(), 1)
            if not byte:
                break
            line += byte
    return line


def interrupted(args, cwd):
    p = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    catches_interrupt(p)
    p.send_signal(signal.SIGINT)
    try:
        out, err = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        return -999, out, err
    return p.returncode, out, err


def check_interrupt(work):
    base = [DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "console.wzp", "-project", "console", "-config",
            "THUMB Debug"]
    # Without -serve nobody answers the program's first read: it runs until it is stopped.
    status, out, err = interrupted(base, work)
    if status != 130 or b"runs the program until it stops" not in err or b"Ctrl-C" not in err:
        fail("run without -serve, then Ctrl-C: status %d %r %r" % (status, out, err))
    # Served, the program waits for a line that never comes (standard input stays open).
    status, out, err = interrupted(base + ["-serve"], work)
    if status != 130:
        fail("-serve, then Ctrl-C: status %d %r %r" % (status, out, err))
    # On a terminal: Ctrl-C typed (the terminal's interrupt character) ends the run with 130 and
    # the terminal's line editing and echo are back.
    master, slave = pty.openpty()
    p = subprocess.Popen(base + ["-serve"], cwd=work, stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    catches_interrupt(p)
    os.write(master, b"\x03")
    try:
        out, err = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    attributes = termios.tcgetattr(slave)
    os.close(slave)
    os.close(master)
    if p.returncode != 130 or not (attributes[3] & termios.ICANON) or not (attributes[3] & termios.ECHO):
        fail("Ctrl-C on a terminal: status %d, line editing %s, echo %s %r"
             % (p.returncode, bool(attributes[3] & termios.ICANON), bool(attributes[3] & termios.ECHO), err))


LOOP_SESSION = b"""running true
wait 0
waited long enough true
still running true
22:\t            ++spins;
wait 0
returned with the stop true
stopped true
wait when stopped 0, at once true
go returned, running true
22:\t            ++spins;
stopped again true
Reset enabled
MemManage enabled
UsageFault_Coprocessor enabled
UsageFault_CheckingError enabled
UsageFault_StateError enabled
BusFault enabled
ExceptionEntryReturnFault enabled
HardFault disabled
"""


def check_debug_session(work):
    shutil.copy(os.path.join(DATA, "loop.js"), work)
    r = served(work, "-debug", "-script", "loop.js", "-serve", "loop")
    if r.stdout != LOOP_SESSION or r.returncode != 0:
        fail("debugging a program that never stops: status %d\n%s\nexpected\n%s%s"
             % (r.returncode, r.stdout.decode(), LOOP_SESSION.decode(), r.stderr.decode()))
    # Ctrl-C at the prompt of the running program stops it; the session goes on.
    p = subprocess.Popen([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "console.wzp", "-project", "console",
                          "-config", "THUMB Debug", "-debug", "-serve", "loop"], cwd=work, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    catches_interrupt(p)
    p.send_signal(signal.SIGINT)
    # The stop shows as the line where the program was: the prompt's next command comes after it.
    where = first_line(p, 120)
    try:
        out, err = p.communicate(b"Debug.echo('stopped ' + Debug.stopped())\nDebug.quit()\n", timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    out = where + out
    # Where it stops is where the program was: in the loop, or still in its start-up code when
    # the interrupt came as soon as the loader could take it.
    if p.returncode != 0 or not re.fullmatch(rb"\d+:\t[^\n]*\nstopped true\n", out):
        fail("Ctrl-C in a debugging session: status %d %r %r" % (p.returncode, out, err))


def check_examples(root):
    cases = [
        ("hello-serve", "hello-serve.wzp", ["-serve", "a b"], 0,
         b"Hello from the simulated Cortex-M3\nargument 1: \"a b\"\n"),
        ("hello-cm3", "hello-cm3.wzp", ["-serve"], 0, b""),
        ("hello-arm7", "hello-arm7.wzp", ["-serve"], 0, b""),
    ]
    for name, solution, extra, status, begins in cases:
        work = os.path.join(root, name)
        shutil.copytree(os.path.join(EXAMPLES, name), work)
        if not build(work, solution):
            continue
        r = run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", solution, "-project", "hello", "-config",
                 "THUMB Debug", *extra], work, timeout=60)
        if r.returncode != status or not r.stdout.startswith(begins):
            fail("example %s: status %d %r %r" % (name, r.returncode, r.stdout, r.stderr))
    # On the ARM7TDMI the exceptions shown are the target's vector catch, not the defaults.
    work = os.path.join(root, "hello-arm7")
    if os.path.isdir(work):
        with open(os.path.join(work, "x.js"), "w") as f:
            f.write('Debug.enableexception("IRQ", true); Debug.enableexception("D_Abort", false); '
                    'Debug.showexceptions(); Debug.quit();')
        r = run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "hello-arm7.wzp", "-project", "hello",
                 "-config", "THUMB Debug", "-debug", "-script", "x.js"], work)
        expected = (b"Reset disabled\nUndef enabled\nSWI disabled\nP_Abort enabled\nD_Abort disabled\n"
                    b"IRQ enabled\nFIQ disabled\n")
        if r.stdout != expected or r.returncode != 0:
            fail("ARM7TDMI exceptions: status %d %r, expected %r" % (r.returncode, r.stdout, expected))
    # A failing check of hello-cm3 ends with the semihosting exit's status 1.
    work = os.path.join(root, "hello-cm3")
    if os.path.isdir(work):
        with open(os.path.join(work, "main.c")) as f:
            text = f.read()
        with open(os.path.join(work, "main.c"), "w") as f:
            f.write("#define FAIL\n" + text)
        if build(work, "hello-cm3.wzp"):
            r = run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "hello-cm3.wzp", "-project", "hello",
                     "-config", "THUMB Debug", "-serve"], work, timeout=60)
            if r.returncode != 1:
                fail("hello-cm3 built with FAIL: status %d %r" % (r.returncode, r.stderr))


def main():
    if not all([need("arm-none-eabi-gcc"), need("qemu-system-arm")]):
        return 1
    root = tempfile.mkdtemp()
    try:
        work = os.path.join(root, "console")
        os.makedirs(work)
        shutil.copy(os.path.join(DATA, "console.c"), work)
        shutil.copy(os.path.join(DATA, "console.wzp"), work)
        shutil.copy(os.path.join(EXAMPLES, "hello-serve", "startup.s"), work)
        if build(work, "console.wzp"):
            check_input(work)
            check_arguments(work)
            check_symbols(work)
            check_interrupt(work)
            check_debug_session(work)
        check_examples(os.path.join(root, "examples"))
    finally:
        shutil.rmtree(root)
    return verdict()


sys.exit(main())
