#!/usr/bin/env python3
"""A start-up Forth script that loops for good does not hold the IDE, in the real program:

- the user's startup.fs holds `: spin begin again ; spin` (and a line after it that must not run);
- the IDE starts: its main window shows while the script runs, and the status bar says it runs
  and that Escape stops it (screenshot);
- Escape stops it: the status bar says startup.fs was stopped before its end, the line after
  the loop never ran, and the IDE takes keys again (Alt+F4 ends it).

    check_startup_script_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()
user = os.path.join(r.work, "user")
scripts = os.path.join(user, "DravoWorks for ARM")
os.makedirs(scripts)
marker = os.path.join(r.work, "after-the-loop")
with open(os.path.join(scripts, "startup.fs"), "w") as f:
    f.write(": spin begin again ;\nspin\n")
    # Never reached while the loop runs; were the loop skipped, the console would say so.
    f.write('.( after the loop)\n')

ide = r.start_ide(user=user)
running = ide.wait_for("the status bar to say startup.fs runs",
                       lambda t: t if "startup.fs" in road.status(t) and "Escape" in road.status(t) else None, 60)
r.screenshot("startup-script-running")
r.check(running and road.has_window(running, "ARMDravoOmbrelWindow"),
        "the main window does not show while startup.fs runs")

ide.activate()
road.key("Escape")
stopped = ide.wait_for("the status bar to say startup.fs was stopped",
                       lambda t: t if "startup.fs was stopped before its end" in road.status(t) else None, 30)
r.screenshot("startup-script-stopped")
if stopped:
    r.check("after the loop" not in stopped, "the line after the loop ran")

# The IDE answers again: it closes.
status = ide.exit(60)
r.check(status == 0, f"the IDE did not end after the script was stopped (status {status})")
r.finish()
