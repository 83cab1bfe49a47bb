#!/usr/bin/env python3
"""Road test: the Targets window's Reset of the emulated FT2232 rig's ARM7TDMI board while a
program runs there without the debugger, and after. data/served.c (the debug I/O channel's
memory poll: it asks for a line and exits with 5 for "road user", else 6) and data/crt0.s are
built by arm-none-eabi-gcc in the work dir; the project's reset script stops the core, reads the
board's word at 0x1000 (the program's first instruction) and writes it into a file. As a user,
the Targets window brought forward by its menu item and "Generic FT2232" connected there:

1. Debug > Run Without Debugging; while the program waits for its line, the row's context menu
   Reset is refused ("The target is busy...") and the reset script does not run; the run goes
   on: a line typed into the Debug Terminal reaches the program, which ends with "Program exited
   with status 6";
2. then the Targets window's Reset button resets the board: the reset ends by itself with no
   box, the probe stays connected, and the script's read is the program's first word as
   arm-none-eabi-objcopy makes the image of served.elf;
3. run again; File > Close Solution while the program waits is refused ("You cannot close a
   solution while the target is busy...") and the run goes on; then the main window closed
   (Alt+F4) while the program waits: the exit ends the run and the IDE ends with status 0.

    check_ide_probe_targets_reset_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import struct
import subprocess
import time

import rigroad
import road

BUSY = "The target is busy"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc", "arm-none-eabi-objcopy"))
rig = rigroad.ServedRig(r)
read_back = os.path.join(r.work, "reset-read")
ide = rig.start(reset_script=f"TargetInterface.resetAndStop(10); "
                             f"DWSys.writeStringToFile('{read_back}', '' + TargetInterface.peekUint32(0x1000));")
elf = os.path.join(rig.project, "served.elf")
image = os.path.join(r.work, "served.bin")
objcopy = subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, image], capture_output=True, text=True)
r.check(objcopy.returncode == 0, f"arm-none-eabi-objcopy: {objcopy.stderr}")
with open(image, "rb") as f:
    first_word = struct.unpack("<I", f.read(4))[0]


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def told(text, message):
    return any(message in line for line in (text or "").splitlines()
               if line.startswith(("status", "label ", "message ")))


def connected(text):
    return "Generic FT2232" in (rigroad.indicator(text or "") or "")


def context_reset(what):
    """The Generic FT2232 row's context menu, Reset clicked: true when it was."""
    row = rigroad.target_row(ide.dump())
    if not r.check(row, f"{what}: the Targets window lists no Generic FT2232"):
        return False
    road.click(*row, button=3)
    item = ide.wait_for(f"{what}: the row's context menu",
                        lambda t: next((i for _, menu in road.popups(t) for i in menu if i["text"] == "Reset"), None),
                        10)
    if not item or not r.check(item["enabled"], f"{what}: the context menu's Reset is disabled"):
        ide.close_menus()
        return False
    road.click(*item["at"])
    return True


ide.activate()
r.check(ide.open_window("Targets"), "the Targets window could not be brought forward by its menu item")
if not rigroad.connect_probe(r, ide):
    r.finish()

# 1. While the program runs, the Targets window's Reset is refused and the run goes on.
r.milestone("the program runs; the Targets window's Reset")
if rig.run("the run"):
    remove(read_back)
    if context_reset("during the run"):
        refused = ide.wait_for("the Reset to be refused", lambda t: t if told(t, BUSY) else None, 20)
        r.screenshot("reset-refused")
        if refused:
            if road.shown_boxes(refused):
                road.key("Return")
                ide.wait_for("the refusal's box to go", lambda t: t if not road.shown_boxes(t) else None, 20)
            r.check(rig.waits_for_its_line(ide.dump()), "the run did not go on waiting for its line after the "
                                                        "refused Reset")
            r.check(not os.path.exists(read_back), "the refused Reset ran the reset script")
    r.milestone("a line typed into the Debug Terminal after the refused Reset")
    if rig.type_line("someone"):
        ended = rig.ended_with("the program's end after the refused Reset", "Program exited with status 6")
        if ended:
            r.check("hello, someone" in rig.terminal(ended),
                    f"the program's answer is not in the terminal: {rig.terminal(ended)!r}")

# 2. After the run, the Targets window's Reset button resets the board.
r.milestone("the run over; the Targets window's Reset button")
remove(read_back)
ide.activate()
button = road.tools(ide.dump(), "Targets").get("ToolButton-TargetResetConnected")
if r.check(button and button[1], f"the Targets window shows no enabled Reset button: {button}"):
    road.click(*button[2])
    done = ide.wait_for("the reset's end", lambda t: t if road.status_button(t) is None and
                        os.path.exists(read_back) else None, 60)
    r.screenshot("reset-done")
    if done:
        time.sleep(1)
        after = ide.dump()
        r.check(not road.shown_boxes(after), f"boxes after the Reset: {road.shown_boxes(after)}")
        r.check(connected(after), f"the target shows {rigroad.indicator(after)!r} after the Reset")
        with open(read_back) as f:
            read = f.read().strip()
        r.check(read == str(first_word), f"the reset script read {read!r} at 0x1000, objcopy's image starts with "
                                         f"{first_word}")

# 3. File > Close Solution while a run waits for its line: refused, the run goes on; then the
# main window closed during the run: the exit ends it and the IDE ends.
BUSY_CLOSE = "You cannot close a solution while the target is busy"
r.milestone("run again; File > Close Solution, then the main window closed, while the program waits")
if rig.run("the last run"):
    ide.activate()
    if r.check(ide.menu("File", "Close Solution"), "File > Close Solution could not be chosen during the run"):
        refused = ide.wait_for("the close to be refused", lambda t: t if BUSY_CLOSE in road.box_text(t) else None, 30)
        r.screenshot("close-refused")
        if refused:
            road.key("Return")
            ide.wait_for("the refusal's box to go", lambda t: t if not road.shown_boxes(t) else None, 20)
            after = ide.dump()
            r.check(rig.waits_for_its_line(after), "the run did not go on after the refused close")
            r.check("served" in road.main_title(after), f"the solution is not open: {road.main_title(after)!r}")
    status = ide.exit(seconds=60)
    r.check(status == 0, f"the IDE closed during the run ended with {status!r}: {ide.errors()[-2000:]}")
r.finish()
