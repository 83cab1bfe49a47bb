#!/usr/bin/env python3
"""Setup as a user runs it, on a virtual X display with a window manager: keys and clicks by
xdotool install the product from a staged medium into a temporary prefix, remove it again with
the installed uninstall program, and cancel a run. The trees are compared with diff -r and cmp;
the exit statuses are those of the completion page (0) and of Cancel (1). A second Setup started
meanwhile ends with 1 and says that Setup is already running.

Usage: setup_end_to_end.py <Setup program>"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

FOLDERS = ["bin", "targets", "include", "lib", "html", "samples", "tutorial", "dtl", "source", "gcc"]
TITLE = "DravoWorks for ARM 2.2 Setup"


def xdotool(*args, check=True):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=60)
    if check and r.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
    return r.stdout.strip()


# No step waits a fixed time: each waits for what the display shows (a window, which window is
# active, a change of the page's picture), up to this bound, which only a hung Setup reaches.
HANG = 120


def wait_for(condition, what, timeout=HANG):
    """condition()'s first true value, polled until `timeout` s have passed."""
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            screenshot("stuck-" + what.replace(" ", "-"))
            raise RuntimeError(what + " did not happen")
        time.sleep(0.05)


def setup_windows():
    out = xdotool("search", "--onlyvisible", "--name", TITLE, check=False)
    return out.split()


def active():
    return xdotool("getactivewindow", check=False)


def window():
    """The Setup window, once it is shown and active (keys go to the active window)."""
    win = wait_for(lambda: (setup_windows() or [None])[0], "the Setup window appearing")
    wait_for(lambda: active() == win, "the Setup window becoming active")
    return win


def dialog(win):
    """The message box Setup opens over its window, once it is active."""
    return wait_for(lambda: active() if active() in setup_windows() and active() != win else None,
                    "Setup's message box becoming active")


def picture(win, region=None):
    """A digest of what the window shows, or of the (x, y, width, height) part of it."""
    r = subprocess.run(["xwd", "-silent", "-id", win], capture_output=True, timeout=60)
    if r.returncode != 0 or len(r.stdout) < 100:
        return None
    dump = r.stdout
    fields = struct.unpack(">25I", dump[:100])
    header_size, width, height, bits, line, colours = fields[0], fields[4], fields[5], fields[11], fields[12], fields[19]
    pixels = dump[header_size + 12 * colours:]
    x, y, w, h = region or (0, 0, width, height)
    step = bits // 8
    rows = [pixels[row * line + x * step:row * line + (x + w) * step] for row in range(y, min(y + h, height))]
    return hashlib.sha1(b"".join(rows)).hexdigest()


# The parts of the window that tell a step has taken effect. A button pressed by its mnemonic
# is drawn down at once and clicked a moment later, so the whole picture changes before the
# click has: a new page shows in its heading, the accepted licence in the Next button.
HEADING = (0, 0, 400, 45)
NEXT_BUTTON = (300, 318, 90, 30)


def changes(win, what, action, region=None):
    """Runs action() and waits until the window (or the part of it) shows something else."""
    before = picture(win, region)
    action()
    wait_for(lambda: picture(win, region) not in (before, None), what)


def key(*keys):
    for k in keys:
        xdotool("key", "--clearmodifiers", k)


def click(win, x, y):
    xdotool("mousemove", "--window", win, str(x), str(y))
    xdotool("click", "1")


def screenshot(name):
    """The screen as a PNG beside the test's build files, to be looked at after a failure."""
    folder = os.environ.get("DRAVO_SETUP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(f"xwd -root -silent | convert xwd:- png:{os.path.join(folder, name)}.png", shell=True)


def wait_exit(process, what, timeout=120):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        screenshot("stuck-" + what.replace(" ", "-"))
        process.kill()
        raise RuntimeError(f"Setup did not end after {what}")


def finish(process, what, ready):
    """Presses Finish once the pass is done (ready() is true), again while Setup still runs:
    the last page can come later than the key."""
    wait_for(lambda: ready() or process.poll() is not None, what + " being done", 300)
    deadline = time.time() + HANG
    while process.poll() is None and time.time() < deadline:
        key("alt+f")
        try:
            return process.wait(timeout=1)
        except subprocess.TimeoutExpired:
            pass
    return wait_exit(process, what, 30)


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def main():
    setup = sys.argv[1]
    work = tempfile.mkdtemp(prefix="dravo-setup-")
    try:
        medium = os.path.join(work, "medium")
        prefix = os.path.join(work, "prefix")
        snapshot = os.path.join(work, "snapshot")
        dest = os.path.join(prefix, "dravoworks")
        for i, folder in enumerate(FOLDERS):
            for j in range(3):
                path = os.path.join(medium, folder, f"sub{j}", f"file {j}.txt")
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(os.urandom(100 + 37 * i + j))
        shutil.copy2(setup, os.path.join(medium, "Setup"))
        os.makedirs(os.path.join(prefix, "other"))
        with open(os.path.join(prefix, "other", "keep.txt"), "w") as f:
            f.write("the user's\n")
        subprocess.run(["cp", "-a", prefix, snapshot], check=True)
        system = os.path.join(work, "system")
        os.makedirs(os.path.join(system, "usr", "share", "applications"))
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), DRAVO_SETUP_SYSTEM_ROOT=system)

        # Without a display: one line and status 1, not an abort.
        headless = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        alone = subprocess.run([os.path.join(medium, "Setup")], env=headless, timeout=60, capture_output=True, text=True)
        if alone.returncode != 1 or "Setup: no display could be opened (DISPLAY is not set)" not in alone.stderr:
            fail(f"Setup without a display ended with {alone.returncode} ({alone.stderr!r})")

        # Cancel on the welcome page, confirmed: status 1, nothing written.
        p = subprocess.Popen([os.path.join(medium, "Setup")], env=env)
        win = window()
        # A second start brings the first to the front and ends at once with 1, saying why,
        # without installing anything; the first runs on.
        second = subprocess.run([os.path.join(medium, "Setup")], env=env, timeout=60, capture_output=True, text=True)
        if second.returncode != 1:
            fail(f"a second Setup ended with {second.returncode}, not 1")
        if "Setup: DravoWorks for ARM 2.2 Setup is already running" not in second.stderr:
            fail(f"a second Setup did not say that Setup is already running ({second.stderr!r})")
        if p.poll() is not None:
            fail("the first Setup ended when a second one started")
        wait_for(lambda: active() == win, "the first Setup coming to the front")
        key("alt+c")
        dialog(win)
        key("alt+y")
        if wait_exit(p, "Cancel") != 1:
            fail(f"Setup ended with {p.returncode} after Cancel, not 1")
        if os.path.exists(dest):
            fail("Cancel left an installation behind")

        # Install.
        p = subprocess.Popen([os.path.join(medium, "Setup")], env=env)
        win = window()
        changes(win, "the licence page", lambda: key("Return"), HEADING)      # Welcome
        # Accept the licence (Next becomes enabled); its "not" shares Next's mnemonic: click Next.
        changes(win, "the licence accepted", lambda: key("alt+a"), NEXT_BUTTON)
        changes(win, "the destination page", lambda: click(win, 346, 334), HEADING)
        # The destination field: the page's only line edit, at the foot of the page.
        click(win, 230, 271)
        changes(win, "the destination selected", lambda: key("ctrl+a"))
        changes(win, "the destination typed", lambda: xdotool("type", "--delay", "20", dest))
        changes(win, "the page before the installation", lambda: key("alt+n"), HEADING)
        key("alt+i")             # Start Installation
        record = os.path.join(dest, "bin", "IConf.xml")
        if finish(p, "Finish", lambda: os.path.exists(record)) != 0:   # Installation Complete
            fail(f"Setup ended with {p.returncode} after the installation, not 0")
        for folder in FOLDERS:
            r = subprocess.run(["diff", "-r", "-x", "uninstall", "-x", "IConf.xml",
                                os.path.join(medium, folder), os.path.join(dest, folder)])
            if r.returncode != 0:
                fail(f"{folder} differs from the medium")
        if subprocess.run(["cmp", os.path.join(medium, "Setup"), os.path.join(dest, "bin", "uninstall")]).returncode:
            fail("the uninstall program is not the installer")
        if subprocess.run(["xmllint", "--noout", os.path.join(dest, "bin", "IConf.xml")]).returncode:
            fail("the installation record is not well-formed")

        # Remove with the installed copy.
        p = subprocess.Popen([os.path.join(dest, "bin", "uninstall")], env=env)
        window()
        key("alt+r")             # Start Removal
        if finish(p, "the removal", lambda: not os.path.exists(record)) != 0:   # Uninstall Complete
            fail(f"the uninstall program ended with {p.returncode}, not 0")
        r = subprocess.run(["diff", "-r", snapshot, prefix])
        if r.returncode != 0:
            fail("the prefix after removal differs from the prefix before installation")
        print("ok")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
