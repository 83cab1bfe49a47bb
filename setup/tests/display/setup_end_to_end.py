#!/usr/bin/env python3
"""Setup as a user runs it, on a virtual X display with a window manager: keys and clicks by
xdotool install the product from a staged medium into a temporary prefix, remove it again with
the installed uninstall program, and cancel a run. The trees are compared with diff -r and cmp;
the exit statuses are those of the completion page (0) and of Cancel (1). A second Setup started
meanwhile ends with 1 and says that Setup is already running.

Usage: setup_end_to_end.py <Setup program>"""
import os
import shutil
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


def window():
    deadline = time.time() + 60
    while time.time() < deadline:
        out = xdotool("search", "--onlyvisible", "--name", TITLE, check=False)
        if out:
            return out.split()[0]
        time.sleep(0.1)
    raise RuntimeError("the Setup window did not appear")


def key(*keys):
    for k in keys:
        xdotool("key", "--clearmodifiers", k)
        time.sleep(0.4)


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
    on a busy machine the last page can come later than the key."""
    deadline = time.time() + 300
    while not ready() and time.time() < deadline and process.poll() is None:
        time.sleep(0.2)
    for _ in range(20):
        if process.poll() is not None:
            return process.returncode
        key("alt+f")
        try:
            return process.wait(timeout=3)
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
        window()
        time.sleep(0.5)
        # A second start brings the first to the front and ends at once with 1, saying why,
        # without installing anything; the first runs on.
        second = subprocess.run([os.path.join(medium, "Setup")], env=env, timeout=60, capture_output=True, text=True)
        if second.returncode != 1:
            fail(f"a second Setup ended with {second.returncode}, not 1")
        if "Setup: DravoWorks for ARM 2.2 Setup is already running" not in second.stderr:
            fail(f"a second Setup did not say that Setup is already running ({second.stderr!r})")
        if p.poll() is not None:
            fail("the first Setup ended when a second one started")
        key("alt+c")
        time.sleep(0.5)
        key("alt+y")
        if wait_exit(p, "Cancel") != 1:
            fail(f"Setup ended with {p.returncode} after Cancel, not 1")
        if os.path.exists(dest):
            fail("Cancel left an installation behind")

        # Install.
        p = subprocess.Popen([os.path.join(medium, "Setup")], env=env)
        win = window()
        time.sleep(0.5)
        key("Return")            # Welcome
        key("alt+a")             # accept the licence; its "not" shares Next's mnemonic: click Next
        xdotool("mousemove", "--window", win, "346", "334")
        xdotool("click", "1")
        time.sleep(0.4)
        # The destination field: the page's only line edit, at the foot of the page.
        xdotool("mousemove", "--window", win, "230", "271")
        xdotool("click", "1")
        time.sleep(0.3)
        key("ctrl+a")
        xdotool("type", "--delay", "20", dest)
        time.sleep(0.3)
        key("alt+n")             # destination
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
        time.sleep(1)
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
