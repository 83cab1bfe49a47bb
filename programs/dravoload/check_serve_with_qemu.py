#!/usr/bin/env python3
"""dravoload -serve end to end on the simulator target, against the same program under qemu.

    check_serve_with_qemu.py DRAVOLOAD BUILD_DIR SOURCE_DIR

For a Cortex-M3 and an ARM7TDMI program (printf, scanf from standard input, a host file
written and one read back, the clock, exit(n + 1)) built by dravobuild with the target runtime
libraries: the output of `dravoload -serve` is the expected text, the line on standard input
reaches scanf, the file is written, and the exit status is the program's (7). The same source
built with newlib's semihosting runs under `qemu-system-arm -semihosting` with the same input:
its output and exit status must be equal. Then the download options on the Cortex-M3 program:
the progress lines without -quiet (through a pipe and on a terminal made by `script -qc`),
-noverify, -nodownload, -verbose, typed input on a terminal, and the program's arguments. The
bundled example served from its ELF file, its flat binary and an objcopy hex file alike.
A missing tool fails the check.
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
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")
DATA = os.path.join(SOURCE, "loader", "tests", "data", "serve")
EXPECTED = open(os.path.join(DATA, "expected.txt"), "rb").read()


def run(args, cwd, stdin=b"6\n", timeout=120):
    env = dict(os.environ, QEMU_AUDIO_DRV="none")
    return subprocess.run(args, cwd=cwd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, env=env)


def prepare(work, solution, startup):
    os.makedirs(work)
    for name in ("main.c", startup, "m3.ld"):
        shutil.copy(os.path.join(E2E, name), work)
    shutil.copy(os.path.join(DATA, solution), work)
    with open(os.path.join(work, "in.txt"), "w") as f:
        f.write("first line\n")
    built = run([DRAVOBUILD, "-config", "THUMB Debug", solution], work)
    if built.returncode != 0:
        fail("dravobuild %s: %s%s" % (solution, built.stdout.decode(), built.stderr.decode()))
        return False
    return True


def loader_args(solution, *extra):
    return [DRAVOLOAD, "-target", "sim", "-solution", solution, "-project", "io", "-config", "THUMB Debug",
            *extra]


def check_served(name, work, solution):
    r = run(loader_args(solution, "-quiet", "-serve"), work)
    if r.returncode != 7:
        fail("%s: exit status %d, expected 7\n%s" % (name, r.returncode, r.stderr.decode()))
    if r.stdout != EXPECTED:
        fail("%s: output %r, expected %r" % (name, r.stdout, EXPECTED))
    with open(os.path.join(work, "out.txt"), "rb") as f:
        if f.read() != b"data\n":
            fail("%s: out.txt is not the program's data" % name)
    return r


def check_qemu(name, work, served, cflags, startup, ldscript, machine):
    elf = os.path.join(work, "semihosted.elf")
    built = run(["arm-none-eabi-gcc", *cflags, "-O1", "-g", "-nostartfiles", "--specs=rdimon.specs",
                 "-Wl,--wrap=main", "-T", ldscript, os.path.join(E2E, startup), os.path.join(DATA, "semihost.c"),
                 os.path.join(E2E, "main.c"), "-o", elf], work)
    if built.returncode != 0:
        fail("%s: semihosting build failed: %s" % (name, built.stderr.decode()))
        return
    os.remove(os.path.join(work, "out.txt"))
    q = run(["qemu-system-arm", *machine, "-nographic", "-monitor", "none", "-serial", "none",
             "-semihosting-config", "enable=on,target=native", "-kernel", elf], work, timeout=60)
    if q.stdout != served.stdout or q.returncode != served.returncode:
        fail("%s: qemu semihosting gives %r (status %d), dravoload %r (status %d)\n%s"
             % (name, q.stdout, q.returncode, served.stdout, served.returncode, q.stderr.decode()))
    path = os.path.join(work, "out.txt")
    if not os.path.exists(path) or open(path, "rb").read() != b"data\n":
        fail("%s: qemu's out.txt differs" % name)


# The time and rate of a progress summary vary from run to run.
def normalise(text):
    text = re.sub(rb"completed in [0-9.]+ (milli)?seconds( \([0-9.]+ bytes/sec\))?", b"completed in T", text)
    return text


def check_options(work):
    bar = lambda title: b"\r" + title + b" ["
    r = run(loader_args("cm3.wzp", "-serve"), work)
    out = normalise(r.stdout)
    clear = b"\r" + b" " * 79 + b"\r"
    for title in (b"Programming", b"Verifying"):
        if bar(title) not in out or clear + title + b" completed in T\n" not in out:
            fail("progress of %s missing: %r" % (title, out[:400]))
    if not out.endswith(EXPECTED) or r.returncode != 7:
        fail("-serve with progress: %r status %d" % (out[-200:], r.returncode))
    if b"100% " not in out:
        fail("progress never reached 100%%: %r" % out[:400])

    r = run(loader_args("cm3.wzp", "-noverify", "-serve"), work)
    if b"Verifying" in r.stdout or b"Programming" not in r.stdout:
        fail("-noverify: %r" % r.stdout[:300])

    # Without a download the simulator's flash stays erased: the verification finds it.
    r = run(loader_args("cm3.wzp", "-nodownload", "-quiet", "-serve"), work)
    if r.returncode != 1 or not re.match(rb"error: Verification of .*io\.elf has failed\n\n$", r.stderr) \
            or b"Programming" in r.stdout:
        fail("-nodownload: status %d %r %r" % (r.returncode, r.stdout[:300], r.stderr))

    r = run(loader_args("cm3.wzp", "-verbose", "-quiet", "-serve"), work)
    if r.stdout != EXPECTED:
        fail("-verbose with -quiet prints more than the program: %r" % r.stdout[:300])

    # On a terminal: the same progress line, the typed line echoed, the program's output.
    if need("script"):
        command = " ".join("'%s'" % a for a in loader_args("cm3.wzp", "-serve"))
        t = subprocess.run(["script", "-qec", command, "/dev/null"], cwd=work, input=b"6\n",
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        tty = normalise(t.stdout).replace(b"\r\n", b"\n")
        if t.returncode != 7 or bar(b"Programming") not in tty or b"read 6\n" not in tty:
            fail("on a terminal: status %d %r" % (t.returncode, tty[-400:]))

    # Waiting for a line that has not been typed, and stopped at the prompt of a debugging
    # session, the loader sleeps on standard input instead of spinning.
    # However long the start takes on this machine: the output before the read is waited for,
    # then the loader must come to rest (three spells of half a second in a row in each of
    # which it takes less than a fifth of a processor); one that spins never does.
    def cpu_seconds(pid):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    for what, extra in (("waiting for input", ["-serve"]), ("stopped at the prompt", ["-debug", "-break", "main"])):
        p = subprocess.Popen(loader_args("cm3.wzp", "-quiet", *extra), cwd=work, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 120
        # Output is buffered while the program runs, but what it printed before it asked for a
        # line is shown while it waits.
        if what == "waiting for input":
            first = EXPECTED.split(b"\n")[0] + b"\n"
            os.set_blocking(p.stdout.fileno(), False)
            shown = b""
            while len(shown) < len(first) and p.poll() is None and time.monotonic() < deadline:
                shown += p.stdout.read() or b""
                time.sleep(0.01)
            shown += p.stdout.read() or b""
            os.set_blocking(p.stdout.fileno(), True)
            if shown != first:
                fail("%s: the output before the read is not shown: %r" % (what, shown))
        rate, resting = None, 0
        while p.poll() is None and time.monotonic() < deadline and resting < 3:
            before, at = cpu_seconds(p.pid), time.monotonic()
            time.sleep(0.5)
            rate = (cpu_seconds(p.pid) - before) / (time.monotonic() - at)
            resting = resting + 1 if rate < 0.2 else 0
        p.stdin.write(b"6\n" if what == "waiting for input" else b"Debug.quit()\n")
        p.stdin.close()
        p.wait(timeout=60)
        print("%s: at rest, %.2f s of CPU a second" % (what, rate if rate is not None else -1))
        if resting < 3:
            fail("%s: the loader never came to rest (%s s of CPU a second)" % (what, rate))
        if what == "waiting for input" and p.returncode != 7:
            fail("%s: status %d" % (what, p.returncode))

    # Words after -serve are the program's arguments; the program ignores them.
    r = run(loader_args("cm3.wzp", "-quiet", "-serve", "one", "two"), work)
    if r.returncode != 7 or r.stdout != EXPECTED:
        fail("program arguments: %r status %d" % (r.stdout, r.returncode))


# The bundled example that `make run` serves.
def check_example(root):
    work = os.path.join(root, "hello-serve")
    shutil.copytree(os.path.join(SOURCE, "examples", "hello-serve"), work)
    os.makedirs(os.path.join(root, "hello-cm3"))
    shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s"), os.path.join(root, "hello-cm3"))
    built = run([DRAVOBUILD, "-config", "THUMB Debug", "hello-serve.wzp"], work)
    if built.returncode != 0:
        fail("hello-serve build: %s%s" % (built.stdout.decode(), built.stderr.decode()))
        return
    r = run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "hello-serve.wzp", "-project", "hello", "-config",
             "THUMB Debug", "-serve"], work, stdin=b"")
    expected = (b"Hello from the simulated Cortex-M3\n"
                b"primes below 50: 2 3 5 7 11 13 17 19 23 29 31 37 41 43 47\n"
                b"read back from the host: 1234 written\n")
    if r.returncode != 0 or r.stdout != expected:
        fail("hello-serve: status %d %r %r" % (r.returncode, r.stdout, r.stderr))
    # The same program as its ELF file, as the flat binary the link writes (placed at the vector
    # table by -loadaddress: it starts as a reset does) and as the Intel hex file objcopy writes
    # of the ELF file: the same output, arguments and status.
    out = os.path.join(work, "THUMB Debug")
    hexfile = os.path.join(out, "hello.hex")
    made = run(["arm-none-eabi-objcopy", "-O", "ihex", os.path.join(out, "hello.elf"), hexfile], work)
    if made.returncode != 0:
        fail("objcopy -O ihex: %s" % made.stderr.decode())
        return
    with_args = expected.replace(b"\nprimes", b"\nargument 1: \"one two\"\nprimes")
    for label, files in (("ELF", [os.path.join(out, "hello.elf")]),
                         ("flat binary", ["-loadaddress", "0", os.path.join(out, "hello.bin")]),
                         ("hex", [hexfile])):
        r = run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "hello-serve.wzp", "-project", "hello",
                 "-config", "THUMB Debug", *files, "-serve", "one two"], work, stdin=b"")
        if r.returncode != 0 or r.stdout != with_args:
            fail("hello-serve %s: status %d %r %r" % (label, r.returncode, r.stdout, r.stderr))


def main():
    tools = all([need("arm-none-eabi-gcc"), need("qemu-system-arm")])
    if not tools:
        return 1
    root = tempfile.mkdtemp()
    try:
        cases = [
            ("Cortex-M3", "cm3.wzp", "startup.s", ["-mcpu=cortex-m3", "-mthumb"], os.path.join(E2E, "m3.ld"),
             ["-M", "lm3s6965evb"]),
            ("ARM7TDMI", "arm7.wzp", "startup_arm7.s", ["-mcpu=arm7tdmi", "-mthumb", "-mthumb-interwork"],
             os.path.join(DATA, "qemu_arm7.ld"), ["-M", "versatilepb", "-cpu", "arm926"]),
        ]
        for name, solution, startup, cflags, ldscript, machine in cases:
            work = os.path.join(root, name)
            if not prepare(work, solution, startup):
                continue
            served = check_served(name, work, solution)
            check_qemu(name, work, served, cflags, startup, ldscript, machine)
            if name == "Cortex-M3":
                check_options(work)
        check_example(os.path.join(root, "example"))
    finally:
        shutil.rmtree(root)
    return verdict()


sys.exit(main())
