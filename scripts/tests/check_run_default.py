#!/usr/bin/env python3
"""make run's script (scripts/run-default) as a new user meets it, run twice on one copy of the
example so that the second run finds the first one's copy and the user's edit in it.

    check_run_default.py headless <build dir> <work dir>
        DISPLAY and WAYLAND_DISPLAY unset: the product's programs on the example. The build
        compiles and links, dravodump's header names the entry point arm-none-eabi-readelf
        reads, main's disassembly is there, dravoload -serve prints the primes below 50 (computed
        here), the target's host file holds what it wrote, and the run ends with status 0.
    check_run_default.py display <build dir> <work dir>
        On the virtual display of with-window-manager.sh: the IDE opens the copy (its title and
        its Project Explorer, read from the window dump), the copy and the user's edit in it stay
        after the IDE ends.
"""
import os
import shutil
import subprocess
import sys
import time

mode, build, work = sys.argv[1:4]
script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run-default")
copy = os.path.join(work, "hello-serve")
failures = []


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    failures.append(message)


def environment(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if mode == "display":
        env["DISPLAY"] = os.environ["DISPLAY"]
    env["DRAVO_RUN_FOLDER"] = copy
    env.update(extra)
    return env


def said_copy(output, kept):
    words = "kept from an earlier run, with your edits" if kept else "made now from examples/hello-serve"
    return f"run: your copy of the example: {copy} ({words}" in output


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

if mode == "headless":
    primes = " ".join(str(n) for n in range(2, 50) if all(n % d for d in range(2, n)))
    edit = "/* the user's own line */\n"
    for run in (1, 2):
        try:
            result = subprocess.run(["bash", script, build], env=environment(), capture_output=True, text=True,
                                    timeout=240)
        except subprocess.TimeoutExpired:
            fail(f"run {run} did not end within 240 s")
            break
        out = result.stdout
        if result.returncode != 0:
            fail(f"run {run} ended with status {result.returncode}: {result.stderr[-2000:]}")
        if not said_copy(out, kept=run == 2):
            fail(f"run {run} did not say where the copy is: {out[:300]!r}")
        if "no usable display" not in out:
            fail(f"run {run} did not say that it runs without a display")
        for test_tool in ("lftool", "armdis", "simrun"):
            if test_tool in out:
                fail(f"run {run} still runs the test tool {test_tool}")
        if "Compiling main.c" not in out or "Linking hello.elf" not in out:
            fail(f"run {run}: dravobuild did not compile main.c and link hello.elf")
        elf = os.path.join(copy, "THUMB Debug", "hello.elf")
        if os.path.exists(elf):
            header = subprocess.run(["arm-none-eabi-readelf", "-h", elf], capture_output=True, text=True).stdout
            entry = next((int(line.split()[-1], 16) for line in header.splitlines() if "Entry point" in line), None)
            if entry is None or f"e_entry     : 0x{entry:X}\n" not in out:
                fail(f"run {run}: dravodump's header does not give readelf's entry point {entry!r}")
        else:
            fail(f"run {run}: no {elf}")
        main = out.split("\nmain:\n", 1)[1].split("\n\n", 1)[0] if "\nmain:\n" in out else ""
        if not main.lstrip().startswith("push") or "bl printf" not in main:
            fail(f"run {run}: main's disassembly is missing: {main[:200]!r}")
        if f"primes below 50: {primes}\n" not in out or "read back from the host: 1234 written" not in out:
            fail(f"run {run}: dravoload -serve did not show the program's output")
        if "run: hello-serve exited with status 0" not in out:
            fail(f"run {run} did not report the program's status 0")
        with open(os.path.join(copy, "hello-serve.txt")) as f:
            if f.read() != "1234 written by the target\n":
                fail(f"run {run}: the target's host file does not hold what it wrote")
        if run == 1:
            with open(os.path.join(copy, "main.c"), "a") as f:
                f.write(edit)
    with open(os.path.join(copy, "main.c")) as f:
        if not f.read().endswith(edit):
            fail("the user's edit to the copy was lost")
else:
    dump_file = os.path.join(work, "ide.dump")

    def windows():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "DravoOmbrel for ARM"],
                             capture_output=True, text=True).stdout
        return out.split()

    def dump():
        if os.path.exists(dump_file):
            os.remove(dump_file)
        open(dump_file + ".request", "w").close()
        deadline = time.time() + 10
        while time.time() < deadline:
            if os.path.exists(dump_file):
                with open(dump_file, encoding="utf-8") as f:
                    text = f.read()
                if text.endswith("end\n"):
                    return text
            time.sleep(0.05)
        return ""

    user = os.path.join(work, "user")
    for run in (1, 2):
        # No check for updates or packages: the test reaches no server.
        ide = subprocess.Popen(["bash", script, build, "-set-setting", "Environment/Internet/Check Updates=No",
                                "-set-setting", "Environment/Internet/Check Packages=No"], env=environment(
            DRAVOOMBREL_WINDOW_DUMP=dump_file, DRAVOWORKS_ROOT_USER_DIR=user), stdout=subprocess.PIPE, text=True)
        window = None
        deadline = time.time() + 60
        while time.time() < deadline and window is None and ide.poll() is None:
            found = windows()
            window = found[0] if found else None
            time.sleep(0.2)
        if window is None:
            fail(f"run {run}: the IDE showed no window")
            ide.kill()
            break
        deadline = time.time() + 30
        text = ""
        while time.time() < deadline and "Solution 'hello-serve'" not in text:
            text = dump()
            time.sleep(0.2)
        if "Solution 'hello-serve'" not in text:
            fail(f"run {run}: the IDE does not show the example solution")
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout
        if not name.startswith("hello-serve"):
            fail(f"run {run}: the IDE's title is {name!r}")
        subprocess.run(["import", "-window", "root", os.path.join(work, f"run-{run}.png")], check=False)
        for _ in range(10):
            subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], check=False, timeout=20)
            try:
                ide.wait(timeout=3)
                break
            except subprocess.TimeoutExpired:
                pass
        if ide.poll() is None:
            ide.kill()
            fail(f"run {run}: the IDE did not end after its window was closed")
        out = ide.stdout.read()
        if ide.returncode != 0:
            fail(f"run {run}: make run ended with status {ide.returncode}")
        if not said_copy(out, kept=run == 2) or "opening the IDE on " + copy + "/hello-serve.wzp" not in out:
            fail(f"run {run} did not say which copy the IDE opens: {out!r}")
        if not os.path.isfile(os.path.join(copy, "hello-serve.wzp")):
            fail(f"run {run}: the copy was not kept after the IDE ended")
        elif run == 1:
            with open(os.path.join(copy, "main.c"), "a") as f:
                f.write("/* the user's own line */\n")
    with open(os.path.join(copy, "main.c")) as f:
        if not f.read().endswith("/* the user's own line */\n"):
            fail("the user's edit to the copy was lost")

if failures:
    sys.exit(1)
print(f"check_run_default.py {mode}: all checks passed")
