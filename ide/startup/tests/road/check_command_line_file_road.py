#!/usr/bin/env python3
"""A plain file named on the command line of the real IDE: `dravoombrel main.c` (no solution)
opens main.c in an editor; a second start with the same user folder, `dravoombrel startup.s`,
hands the file over to the running IDE, which opens it, and ends with status 0; a file that does
not exist is said in a box."""
import os
import subprocess

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
startup_s = os.path.join(folder, "startup.s")
user = os.path.join(r.work, "user")

ide = r.start_ide(args=[main_c], user=user)
shown = ide.wait_for("main.c in an editor", lambda t: road.editors(t).get(main_c), 30, fail=False)
r.screenshot("command-line-file")
r.check(shown, f"`dravoombrel {main_c}` shows no editor of it: {sorted(road.editors(ide.last))}, "
               f"messages {road.messages(ide.last)}")

# A later start hands its file to the running IDE.
second = r.start_ide(args=[startup_s], user=user, wait=False)
try:
    status = second.process.wait(timeout=60)
except subprocess.TimeoutExpired:
    status = None
r.check(status == 0, f"the second start did not hand over and end with status 0 (status {status}): "
                     f"{second.errors()[-1000:]}")
handed = ide.wait_for("startup.s in the first IDE's editor", lambda t: road.editors(t).get(startup_s), 30, fail=False)
r.screenshot("handed-over-file")
r.check(handed, f"the file handed over is not open: {sorted(road.editors(ide.last))}")

# A file that does not exist: a box names it.
missing = os.path.join(folder, "missing.c")
third = r.start_ide(args=[missing], user=user, wait=False)
try:
    third.process.wait(timeout=60)
except subprocess.TimeoutExpired:
    pass
told = ide.wait_for("a box naming the missing file",
                    lambda t: [l for l in road.window_lines(t, class_name="OmbrelMessageBox") or [] if "missing.c" in l],
                    30, fail=False)
r.screenshot("missing-file")
r.check(told, "a missing file on the command line gave no message")
if told:
    road.key("Return")
r.finish()
