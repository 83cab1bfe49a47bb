#!/usr/bin/env python3
"""The IDE program on a virtual X display with a window manager (run by with-window-manager.sh):
it starts and shows its main window, a second start hands its solution to the first over the
private instance socket and ends with status 0 (the first then shows the solution), a start
without a file only raises the first, a command-line error is shown and ends with status 1, and
the window closes with status 0. Screenshots of the states go into the work directory.

    check_program.py <dravoombrel> <source dir> <work dir>
"""
import os
import shutil
import stat
import subprocess
import sys
import time

program, source, work = sys.argv[1:4]
failures = []


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    failures.append(message)


def windows(name):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                         capture_output=True, text=True).stdout
    return [w for w in out.split() if w]


def wait_window(name, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = windows(name)
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(work, name + ".png")], check=False)


for tool in ("xdotool", "import"):
    if shutil.which(tool) is None:
        print(f"check_program.py: {tool} is missing (scripts/install-deps)", file=sys.stderr)
        sys.exit(1)

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
user = os.path.join(work, "user")
example = os.path.join(work, "hello-cm3")
shutil.copytree(os.path.join(source, "examples", "hello-cm3"), example)
solution = os.path.join(example, "hello-cm3.wzp")
options = ["-rootuserdir", user, "-set-setting", "Environment/Splash Screen=0",
           "-set-setting", "Environment/Internet/Check Updates=No"]

# A command-line error: the box names the fault, and the status says so.
bad = subprocess.Popen([program, "-x"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
box = wait_window("Command Line Error")
if box is None:
    fail("no Command Line Error box")
    bad.kill()
else:
    screenshot("command-line-error")
    subprocess.run(["xdotool", "windowactivate", "--sync", box], check=False)
    subprocess.run(["xdotool", "key", "--window", box, "Return"], check=False)
try:
    _, err = bad.communicate(timeout=20)
    if bad.returncode != 1:
        fail(f"a command-line error ended with status {bad.returncode}, not 1")
    if "dravoombrel: error: unrecognised option -x" not in err:
        fail(f"the error line is missing from standard error: {err!r}")
except subprocess.TimeoutExpired:
    bad.kill()
    fail("the command-line error box did not close")

first = subprocess.Popen([program] + options)
main = wait_window("DravoOmbrel for ARM")
if main is None:
    fail("the IDE showed no main window")
else:
    time.sleep(0.5)
    screenshot("started")
    directory = os.path.join(os.environ["XDG_RUNTIME_DIR"], "dravoombrel")
    mode = stat.S_IMODE(os.stat(directory).st_mode)
    if mode != 0o700:
        fail(f"the instance socket's directory has mode {mode:o}, not 700")

    # The second start hands over its solution and ends.
    started = time.time()
    second = subprocess.run([program] + options + [solution], timeout=30)
    if second.returncode != 0:
        fail(f"the second start ended with status {second.returncode}")
    if time.time() - started > 15:
        fail("the second start took longer than 15 s")
    deadline = time.time() + 20
    while time.time() < deadline and not title(main).startswith("hello-cm3"):
        time.sleep(0.1)
    if not title(main).startswith("hello-cm3"):
        fail(f"the running IDE did not open the handed-over solution (title {title(main)!r})")
    if len(windows("DravoOmbrel for ARM")) != 1:
        fail("the second start showed a window of its own")
    time.sleep(0.5)
    screenshot("solution-handed-over")

    third = subprocess.run([program] + options, timeout=30)
    if third.returncode != 0:
        fail(f"a start without a file ended with status {third.returncode}")
    if first.poll() is not None:
        fail("the running IDE ended when a later start raised it")

    # File > Exit.
    subprocess.run(["xdotool", "windowactivate", "--sync", main], check=False)
    subprocess.run(["xdotool", "key", "--window", main, "alt+F4"], check=False)
try:
    status = first.wait(timeout=30)
    if status != 0:
        fail(f"the IDE ended with status {status}")
except subprocess.TimeoutExpired:
    first.kill()
    fail("the IDE did not end after its window was closed")

if failures:
    sys.exit(1)
print("check_program.py: all checks passed")
