#!/usr/bin/env python3
"""Road test: the Targets window's Reset of the connected ARM Simulator runs on the target
worker, so a reset script that loops leaves the window answering and stoppable, and a Reset
while the target's worker runs a program is refused. A copy of the hello-cm3 example whose main
counts for ever and whose project has a reset script that reads the word at address 0 from the
simulator, says it waits, loops (nothing that lets the window's events in) until the test lets
it go (a file the test makes), then writes the word it read into a file. As a user, built (F7),
the ARM Simulator connected from the Targets window and the Targets window brought forward by
its menu item:

1. Debug > Target > Download Active Project with the script let go: while the program runs, the
   ARM Simulator row's context menu Reset is refused ("The target is busy...") and the run goes
   on; the status bar's Stop ends it.
2. The script held, the row's context menu Reset: while the script loops the window answers its
   dumps with the status bar's Stop shown; the Stop ends the script ("The target script was
   stopped before it ended."), the simulator still connected, and the script did not go on.
3. The script let go, the Targets window's Reset button: the reset ends by itself (the Stop
   goes, no box), and the script's read is the program's initial stack pointer, the first word of
   the image arm-none-eabi-objcopy makes of hello.elf.

A dump that comes while the script loops is an event the window answered during it (no clock is
read for that).

    check_targets_window_reset_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import struct
import subprocess
import time

import road

STOPPED = "The target script was stopped before it ended."
BUSY = "The target is busy"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-objcopy"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
waiting = os.path.join(r.work, "script-waits")
go = os.path.join(r.work, "script-go")
read_back = os.path.join(r.work, "script-read")
script = (f"var word = TargetInterface.peekUint32(0); "
          f"DWSys.writeStringToFile('{waiting}', 'waiting'); "
          f"while (!DWSys.fileExists('{go}')) {{}} "
          f"DWSys.writeStringToFile('{read_back}', '' + word);")
r.set_common_setting(solution, "target_reset_script", script)
with open(os.path.join(folder, "main.c"), "w", encoding="utf-8") as f:
    f.write("""int main(void)
{
    volatile unsigned counted = 0;
    for (;;)
        ++counted;
}
""")


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def told(text, message):
    return any(message in line for line in (text or "").splitlines()
               if line.startswith(("status", "label ", "message ")))


def under_way(text):
    """The target's operation is out: the status bar's Stop shows and no box."""
    return road.status_button(text) is not None and not road.shown_boxes(text)


def simulator_row(text):
    return next((at for cells, at in road.rows(text or "", "Targets") if cells and cells[0] == "ARM Simulator"), None)


def context_reset(what):
    """The ARM Simulator row's context menu, Reset clicked: true when it was."""
    row = simulator_row(ide.dump())
    if not r.check(row, f"{what}: the Targets window lists no ARM Simulator"):
        return False
    road.click(*row, button=3)
    items = ide.wait_for(f"{what}: the row's context menu",
                         lambda t: next((i for _, menu in road.popups(t) for i in menu if i["text"] == "Reset"), None),
                         10)
    if not items:
        ide.close_menus()
        return False
    if not r.check(items["enabled"], f"{what}: the context menu's Reset is disabled"):
        ide.close_menus()
        return False
    road.click(*items["at"])
    return True


def wait_until_gone(what, seconds=60):
    return ide.wait_for(what, lambda t: t if road.status_button(t) is None else None, seconds)


ide = r.start_ide(solution)
built = ide.build(elf)
ide.connect_simulator(built)
image = os.path.join(r.work, "hello.bin")
objcopy = subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, image], capture_output=True, text=True)
r.check(objcopy.returncode == 0, f"arm-none-eabi-objcopy: {objcopy.stderr}")
with open(image, "rb") as f:
    initial_sp = struct.unpack("<I", f.read(4))[0]

ide.activate()
r.check(ide.open_window("Targets"), "the Targets window could not be brought forward by its menu item")
ide.wait_for("the Targets window", lambda t: t if simulator_row(t) else None, 20)

# 1. While the program runs, the Targets window's Reset is refused.
r.milestone("the program runs; the Targets window's Reset")
open(go, "w").close()
ide.activate()
if ide.menu("Debug", "Target", "Download Active Project") and \
        ide.wait_for("the run to start", lambda t: t if under_way(t) else None, 60):
    remove(read_back)
    if context_reset("during the run"):
        refused = ide.wait_for("the Reset to be refused", lambda t: t if told(t, BUSY) else None, 20)
        r.screenshot("reset-refused")
        if refused:
            if road.shown_boxes(refused):
                road.key("Return")
            r.check(under_way(ide.dump()), "the run did not go on after the refused Reset")
            r.check(not os.path.exists(read_back), "the refused Reset ran the reset script")
    button = road.status_button(ide.dump())
    if r.check(button and button[1], f"no enabled Stop while the program runs: {button}"):
        road.click(*button[2])
        wait_until_gone("the run to end")

# 2. The script held: the window answers while it loops; the status bar's Stop ends it.
r.milestone("the reset script loops; the status bar's Stop")
remove(waiting, go, read_back)
if context_reset("held"):
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(waiting):
        time.sleep(0.1)
    if r.check(os.path.exists(waiting), "the Targets window's Reset never ran the reset script") and \
            ide.answered_during("the Targets window's Reset, its script looping", under_way):
        r.screenshot("reset-script-loops")
        button = road.status_button(ide.last)
        if r.check(button and button[1], f"no enabled Stop while the reset script loops: {button}"):
            road.click(*button[2])
            stopped = ide.wait_for("the stopped script to be told",
                                   lambda t: t if told(t, STOPPED) and road.status_button(t) is None else None, 60)
            r.screenshot("reset-script-stopped")
            if stopped:
                shown = road.target_indicator(stopped) or ""
                r.check(shown and "Disconnected" not in shown, f"the target shows {shown!r} after the stopped script")
                if road.shown_boxes(stopped):
                    road.key("Return")
                r.check(not os.path.exists(read_back), "the script went on after its Stop")

# 3. Let go: the Reset button of the Targets window; the reset ends and the script read the
# downloaded program's first word.
r.milestone("the reset script let go; the Targets window's Reset button")
remove(read_back)
open(go, "w").close()
ide.activate()
button = road.tools(ide.dump(), "Targets").get("ToolButton-TargetResetConnected")
if r.check(button and button[1], f"the Targets window shows no enabled Reset button: {button}"):
    road.click(*button[2])
    done = ide.wait_for("the Reset to end", lambda t: t if road.status_button(t) is None and os.path.exists(read_back)
                        else None, 60)
    r.screenshot("reset-done")
    if done:
        time.sleep(1)
        after = ide.dump()
        r.check(not road.shown_boxes(after), f"boxes after the Reset: {road.shown_boxes(after)}")
        read = open(read_back).read()
        r.check(read == str(initial_sp), f"the reset script read {read!r} at address 0, not the image's first word "
                                         f"{initial_sp}")
        shown = road.target_indicator(after) or ""
        r.check(shown and "Disconnected" not in shown, f"the target shows {shown!r} after the Reset")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
