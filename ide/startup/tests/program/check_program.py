#!/usr/bin/env python3
"""The IDE program on a virtual X display with a window manager (run by with-window-manager.sh):
it starts and shows its main window, a second start hands its solution to the first over the
private instance socket, says so on standard error and ends with status 0 (the first then shows
the solution), a start without a file only raises the first, a start beside an IDE too busy to
answer ends with status 1 saying so and leaves that IDE its socket, a command-line error is shown
and ends with status 1, and the window closes with status 0.

One IDE runs per display and user folder: on a second virtual display, and on the first with
another -rootuserdir or another HOME, a start opens an IDE of its own and leaves the first IDE's
solution alone, and a later start on the second display hands over to the IDE there. Without a
display (DISPLAY unset, or naming a display nobody serves) a start says that no display could be
opened and ends with status 1. Screenshots of the states go into the work directory.

    check_program.py <dravoombrel> <source dir> <work dir>
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import time

program, source, work = sys.argv[1:4]
failures = []


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    failures.append(message)


def on(display):
    """The environment of a program shown on display (None: the test's own)."""
    return dict(os.environ, DISPLAY=display) if display else None


def windows(name, display=None):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                         capture_output=True, text=True, env=on(display)).stdout
    return [w for w in out.split() if w]


def wait_window(name, seconds=30, display=None, besides=()):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = [w for w in windows(name, display) if w not in besides]
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def title(window, display=None):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True,
                          env=on(display)).stdout.strip()


def wait_title(window, start, display=None, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline and not title(window, display).startswith(start):
        time.sleep(0.1)
    return title(window, display).startswith(start)


def screenshot(name, display=None):
    subprocess.run(["import", "-window", "root", os.path.join(work, name + ".png")], check=False,
                   env=on(display))


def close(process, window, what, display=None):
    """Closes an IDE by its window (Alt+F4 to the window manager, again while the IDE still
    runs: on a busy machine the window can take the key before it is ready) and checks that it
    ends with status 0."""
    for _ in range(10):
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, env=on(display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], check=False, env=on(display), timeout=20)
        try:
            status = process.wait(timeout=3)
            if status != 0:
                fail(f"{what} ended with status {status}")
            return
        except subprocess.TimeoutExpired:
            pass
    screenshot("stuck-" + what.replace(" ", "-"), display)
    process.kill()
    fail(f"{what} did not end after its window was closed")


def dump(path):
    """The text picture an IDE started with DRAVOOMBREL_WINDOW_DUMP=path writes of its windows."""
    if os.path.exists(path):
        os.remove(path)
    open(path + ".request", "w").close()
    deadline = time.time() + 10
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if text.endswith("end\n"):
                return text
        time.sleep(0.05)
    return ""


def shows_solution(path, name, seconds=20):
    """The IDE's Project Explorer shows the solution name (its dump names it)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if f"Solution '{name}'" in dump(path):
            return True
        time.sleep(0.2)
    return False


def window_picture(window, name, display=None):
    """A picture of the window without its bottom 60 pixels (the status bar with its clock)."""
    path = os.path.join(work, name + ".png")
    shot = subprocess.run(["import", "-window", window, "png:-"], capture_output=True, env=on(display))
    if shot.returncode != 0:
        fail(f"no picture of the window {window}")
        return None
    subprocess.run(["convert", "png:-", "-gravity", "south", "-chop", "0x60", path], input=shot.stdout, check=False)
    return path if os.path.exists(path) else None


def pixels_differing(a, b):
    """The number of pixels in which two pictures differ (ImageMagick's compare)."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        fail(f"compare gave no pixel count: {result.stderr!r}")
        return -1


def start_display():
    """A second virtual display (Xvfb picks a free number); returns the process and its name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.time() + 20
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        return None, None, None
    display = ":" + number.decode().strip()
    # Its own window manager, as on the first display.
    ready = os.path.join(work, "wm-ready-" + number.decode().strip())
    wm = subprocess.Popen(["openbox", "--startup", f"touch {ready}"], env=on(display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while not os.path.exists(ready) and time.time() < deadline and wm.poll() is None:
        time.sleep(0.05)
    return server, wm, display


for tool in ("xdotool", "import", "convert", "compare", "Xvfb"):
    if shutil.which(tool) is None:
        print(f"check_program.py: {tool} is missing (scripts/install-deps)", file=sys.stderr)
        sys.exit(1)

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
user = os.path.join(work, "user")
example = os.path.join(work, "hello-cm3")
shutil.copytree(os.path.join(source, "examples", "hello-cm3"), example)
solution = os.path.join(example, "hello-cm3.wzp")
other_example = os.path.join(work, "hello-serve")
shutil.copytree(os.path.join(source, "examples", "hello-serve"), other_example)
other_solution = os.path.join(other_example, "hello-serve.wzp")
options = ["-rootuserdir", user, "-set-setting", "Environment/Splash Screen=0",
           "-set-setting", "Environment/Internet/Check Updates=No",
           "-set-setting", "Environment/Internet/Check Packages=No"]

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

first_dump = os.path.join(work, "first.dump")
first_err_path = os.path.join(work, "first.stderr")
first_err = open(first_err_path, "w")
first = subprocess.Popen([program] + options, env=dict(os.environ, DRAVOOMBREL_WINDOW_DUMP=first_dump),
                         stderr=first_err)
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

    # The second start hands over its solution, says so and ends. How long that takes depends on
    # the machine and its load: only what the start does is checked.
    second = subprocess.run([program] + options + [solution], timeout=120, capture_output=True, text=True)
    if second.returncode != 0:
        fail(f"the second start ended with status {second.returncode}")
    said = f"dravoombrel: handed {solution} over to the IDE already running on display {os.environ['DISPLAY']}"
    if said not in second.stderr:
        fail(f"the second start did not say that it handed over ({second.stderr!r})")
    if not wait_title(main, "hello-cm3") or not shows_solution(first_dump, "hello-cm3"):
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

    # A running IDE too busy to answer (stopped here): a later start says so and ends with 1,
    # leaving the IDE its socket; once it runs again, a start hands over to it as before.
    socket_dir = os.path.join(os.environ["XDG_RUNTIME_DIR"], "dravoombrel")
    sockets = {n: os.stat(os.path.join(socket_dir, n)).st_ino for n in os.listdir(socket_dir)
               if stat.S_ISSOCK(os.stat(os.path.join(socket_dir, n)).st_mode)}
    os.kill(first.pid, signal.SIGSTOP)
    try:
        busy = subprocess.run([program] + options + [other_solution], timeout=40, capture_output=True, text=True)
    finally:
        os.kill(first.pid, signal.SIGCONT)
    if busy.returncode != 1 or "did not answer within 5 s" not in busy.stderr:
        fail(f"a start beside a busy IDE ended with status {busy.returncode} ({busy.stderr!r})")
    after = {n: os.stat(os.path.join(socket_dir, n)).st_ino for n in os.listdir(socket_dir)
             if stat.S_ISSOCK(os.stat(os.path.join(socket_dir, n)).st_mode)}
    if after != sockets:
        fail(f"a start beside a busy IDE changed the instance sockets ({sockets} to {after})")
    if len(windows("DravoOmbrel for ARM")) != 1:
        fail("a start beside a busy IDE showed a window of its own")
    # What that start said is what happens: the IDE, running again, drops the hand-off whose
    # sender gave up (and says so) and keeps its solution. A start without a file, answered
    # after it, shows the IDE has read it.
    raised = subprocess.run([program] + options, timeout=30, capture_output=True, text=True)
    if raised.returncode != 0:
        fail(f"a start after the busy spell did not reach the IDE ({raised.returncode}, {raised.stderr!r})")
    dropped = f"a later start gave up waiting before this IDE answered: {other_solution} is not opened"
    said = ""
    deadline = time.time() + 30
    while dropped not in said and time.time() < deadline:
        with open(first_err_path, encoding="utf-8", errors="replace") as f:
            said = f.read()
        time.sleep(0.1)
    if dropped not in said:
        fail(f"the IDE did not say it dropped the hand-off whose sender gave up ({said!r})")
    if shows_solution(first_dump, "hello-serve", 3) or not shows_solution(first_dump, "hello-cm3", 1):
        fail("the IDE opened the solution whose hand-off had timed out")
    again = subprocess.run([program] + options + [solution], timeout=30, capture_output=True, text=True)
    if again.returncode != 0 or "handed" not in again.stderr:
        fail(f"after the busy spell a start did not hand over ({again.returncode}, {again.stderr!r})")

    # Another user folder on the same display, given by -rootuserdir or by another HOME: an IDE
    # of its own opens the other solution, and the first keeps its own.
    for what, args, env in (
            ("-rootuserdir", ["-rootuserdir", os.path.join(work, "user-2")] + options[2:], None),
            ("another HOME", options[2:], {**{k: v for k, v in os.environ.items() if k != "DRAVOWORKS_ROOT_USER_DIR"},
                                           "HOME": os.path.join(work, "home-3")})):
        if env:
            os.makedirs(env["HOME"], exist_ok=True)
        known = windows("DravoOmbrel for ARM")
        other_dump = os.path.join(work, "other.dump")
        other = subprocess.Popen([program] + args + [other_solution], stderr=subprocess.PIPE, text=True,
                                 env=dict(env or os.environ, DRAVOOMBREL_WINDOW_DUMP=other_dump))
        window = wait_window("DravoOmbrel for ARM", besides=known)
        if window is None:
            fail(f"a start with {what} showed no window of its own (status {other.poll()})")
            other.kill()
            continue
        if not wait_title(window, "hello-serve") or not shows_solution(other_dump, "hello-serve"):
            fail(f"the IDE started with {what} did not open its solution (title {title(window)!r})")
        if not title(main).startswith("hello-cm3") or not shows_solution(first_dump, "hello-cm3", 1):
            fail(f"a start with {what} changed the first IDE's solution (title {title(main)!r})")
        time.sleep(0.5)
        screenshot("own-instance-" + what.strip("-").replace(" ", "-"))
        close(other, window, f"the IDE started with {what}")
        if "handed" in other.stderr.read():
            fail(f"a start with {what} said it handed over")

    # A second display with the same user folder: an IDE of its own there, and a later start on
    # that display hands over to it, not to the first display's.
    server, wm, display = start_display()
    if server is None:
        fail("the second virtual display did not start")
    else:
        try:
            there_dump = os.path.join(work, "there.dump")
            there = subprocess.Popen([program] + options + [other_solution],
                                     env=dict(on(display), DRAVOOMBREL_WINDOW_DUMP=there_dump))
            window = wait_window("DravoOmbrel for ARM", display=display)
            if window is None:
                fail(f"a start on display {display} showed no window there (status {there.poll()})")
                there.kill()
            else:
                if not wait_title(window, "hello-serve", display) or not shows_solution(there_dump, "hello-serve"):
                    fail(f"the IDE on display {display} did not open its solution")
                if not title(main).startswith("hello-cm3") or not shows_solution(first_dump, "hello-cm3", 1):
                    fail(f"a start on display {display} changed the first display's IDE ({title(main)!r})")
                time.sleep(0.5)
                before = window_picture(window, "before-hand-over", display)
                later = subprocess.run([program] + options + [solution], env=on(display), timeout=30,
                                       capture_output=True, text=True)
                if later.returncode != 0 or f"over to the IDE already running on display {display}" not in later.stderr:
                    fail(f"a later start on display {display} did not hand over to the IDE there "
                         f"(status {later.returncode}, {later.stderr!r})")
                if not wait_title(window, "hello-cm3", display) or not shows_solution(there_dump, "hello-cm3"):
                    fail(f"the IDE on display {display} did not open the handed-over solution")
                # What the user sees changes too: the window is painted anew, not left showing the
                # solution it had (the status bar's clock left out). The painting is looked for
                # until it shows; the bound only stops a window that is never painted again.
                deadline = time.time() + 60
                after = window_picture(window, "after-hand-over", display)
                while before and after and pixels_differing(before, after) == 0 and time.time() < deadline:
                    time.sleep(0.2)
                    after = window_picture(window, "after-hand-over", display)
                if before and after and pixels_differing(before, after) == 0:
                    fail(f"the IDE on display {display} still shows the window it had before the hand-over")
                time.sleep(0.5)
                screenshot("second-display", display)
                close(there, window, f"the IDE on display {display}", display)
        finally:
            wm.terminate()
            wm.wait(timeout=20)
            server.terminate()
            server.wait(timeout=20)
    if len(windows("DravoOmbrel for ARM")) != 1:
        fail("the first display does not show exactly the first IDE's window")

    # Without a display: a clear line and status 1, at once.
    unused = next(n for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    for what, env, reason in (
            ("DISPLAY unset", {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")},
             "(DISPLAY is not set"),
            (f"DISPLAY=:{unused}", dict(os.environ, DISPLAY=f":{unused}"), f"(the X display :{unused} does not answer")):
        try:
            run = subprocess.run([program] + options + [solution], env=env, timeout=30, capture_output=True, text=True)
            if run.returncode != 1:
                fail(f"with {what} the IDE ended with status {run.returncode}, not 1")
            if f"dravoombrel: no display could be opened {reason}" not in run.stderr:
                fail(f"with {what} the IDE did not say that no display could be opened ({run.stderr!r})")
        except subprocess.TimeoutExpired:
            fail(f"with {what} the IDE did not end within 30 s")
    if not title(main).startswith("hello-cm3"):
        fail(f"a start without a display changed the running IDE ({title(main)!r})")

    # File > Exit.
    close(first, main, "the IDE")
if first.poll() is None:
    first.kill()

if failures:
    sys.exit(1)
print("check_program.py: all checks passed")
