#!/usr/bin/env python3
"""Road test: the real IDE over the emulated FT2232 rig with an ARM7TDMI board, whose probe the
test unplugs as a user pulls the cable (the rig's unplug-on file: while it exists the probe is
off the bus) and plugs in again (the file removed).

data/forever.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir; the project's
reset script stops the core. As a user:
1. A double click on "Generic FT2232" in the Targets window connects it; Debug > Start Debugging
   stops in main. The probe is unplugged at the stop and F10 (step over) is pressed: one box
   says "The probe Generic FT2232 was disconnected" and offers to connect again, no box shows
   the step's own failure ("Cannot single step", "write failed"), the session has ended (the
   title says neither Stopped nor Running, no execution line), the target indicator says
   Disconnected, and the task list shows the loss. "No" closes the box; nothing else comes.
2. The probe is plugged in again and connected from the Targets window; the session is started
   again and F5 lets the program run; the probe is unplugged while it runs: the same box comes
   (no "write failed"), the session ends, the target shows disconnected. The probe is plugged in
   and "Yes" connects it again (the status bar says so, the indicator names the core).

    check_ide_unplug_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 was disconnected"
CAPTION = "Target Connection"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r, "unplug-on")
ide = rig.start("arm7")


def unplug():
    rig.fail()


def plug_in():
    rig.mend()


from rigroad import answer_boxes, boxes, forever_editor, in_session, indicator, target_row, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)



# 1. Unplugged at a stop, then F10.
if not connect_probe():
    r.finish()
r.check("Generic FT2232" in (indicator(ide.dump()) or ""), f"the indicator after the connect: {indicator(ide.last)!r}")
stopped = start_in_main()
if r.check(stopped, "the session did not stop in main"):
    unplug()
    ide.activate()
    road.key("F10")
    lost = ide.wait_for("the box that tells the probe went", loss_box, 60)
    r.screenshot("unplugged-at-stop")
    if lost:
        check_the_loss(lost, "unplugged at a stop")
        if ide.click_button(CAPTION, "No"):
            after = ide.wait_for("the box to go", lambda t: t if not boxes(t) else None, 10)
            time.sleep(1)
            after = ide.dump()
            r.check(after and not boxes(after), f"another box came after No: {boxes(after)}")
            r.check(after and "Disconnected" in (indicator(after) or ""),
                    f"the target after No: {indicator(after or '')!r}")
            r.screenshot("after-no")

# 2. Plugged in again, connected, run, unplugged while running; "Yes" connects again.
plug_in()
if connect_probe():
    stopped = start_in_main()
    if r.check(stopped, "the second session did not stop in main"):
        ide.activate()
        road.key("F5")
        running = ide.wait_for("the program to run", lambda t: t if "(Running)" in window_title(t) else None, 30)
        if running:
            unplug()
            lost = ide.wait_for("the box that tells the probe went while running", loss_box, 60)
            r.screenshot("unplugged-while-running")
            if lost:
                check_the_loss(lost, "unplugged while running")
                plug_in()
                if ide.click_button(CAPTION, "Yes"):
                    again = ide.wait_for("the probe to connect again",
                                         lambda t: t if 'Connected target interface "Generic FT2232"' in road.status(t)
                                         and not boxes(t) else None, 60)
                    r.check(again and "Generic FT2232" in (indicator(again) or ""),
                            f"the indicator after connecting again: {indicator(again or '')!r}")
                    r.screenshot("connected-again")

r.finish()
