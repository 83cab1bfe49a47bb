#!/usr/bin/env python3
"""Road test: a program run without the debugger over the emulated FT2232 rig's ARM7TDMI board
ends by the semihosting SWI, which the core takes as an exception. data/exits.c and data/crt0.s
are built by arm-none-eabi-gcc in the work dir; the program says a line through the debug I/O
channel, takes a SWI of its own (its handler returns to it), says a second line and exits by
SWI 0x123456 with status 7. As a user, "Generic FT2232" connected from the Targets window:

Debug > Run Without Debugging: the run ends by itself with "Program exited with status 7" in the
status bar and the Debug Terminal, which shows both lines (the program's own SWI did not end it);
no box, the debug starts offered again and the probe still connected. Run again: the same end.

    check_ide_probe_swi_exit_road.py <dravoombrel> <source dir> <work dir>
"""
import time

import rigroad
import road

TOLD = "Program exited with status 7"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ServedRig(r, source="exits.c")
ide = rig.start("exits")


def ended(text):
    return text if road.status_button(text) is None and road.status(text) == TOLD else None


def run(what):
    """Debug > Run Without Debugging (the question of the externally built project answered No):
    the dump that shows the run's end told, or None."""
    ide.activate()
    if not ide.menu("Debug", "Run Without Debugging"):
        return None
    deadline = time.time() + 90
    while time.time() < deadline:
        text = ide.dump()
        if text and rigroad.answer_boxes(text):
            time.sleep(0.3)
            continue
        if text and (ended(text) or road.shown_boxes(text)):
            break
        time.sleep(0.2)
    done = ide.wait_for(f"{what}: {TOLD!r} in the status bar", ended, 1)
    r.screenshot(what.replace(" ", "-"))
    if not done:
        return None
    lines = rig.terminal(done)
    r.check("Leaving by the semihosting exit" in lines and "after a SWI of its own" in lines,
            f"{what}: the Debug Terminal does not show both of the program's lines: {lines!r}")
    r.check(TOLD in lines, f"{what}: the Debug Terminal does not say {TOLD!r}: {lines!r}")
    r.check(not road.shown_boxes(done), f"{what}: boxes after the program's end: {road.shown_boxes(done)}")
    r.check(road.starts_offered(done), f"{what}: the debug starts not offered again after the program's end")
    r.check("Generic FT2232" in (rigroad.indicator(done) or ""),
            f"{what}: the target shows {rigroad.indicator(done)!r} after the program's end")
    return done


if not rigroad.connect_probe(r, ide):
    r.finish()

r.milestone("Run Without Debugging: the program ends by the semihosting SWI")
if run("first run"):
    r.milestone("run again")
    run("second run")
r.finish()
