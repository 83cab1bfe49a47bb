#!/usr/bin/env python3
"""Road test: the real IDE over the emulated FT2232 rig with an ARM7TDMI board whose probe stops
answering (the rig's mute-on file: while it exists every read of the probe waits its whole
time-out of 10 s and fails, as a silent chip's does).

data/forever.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir; the project's
reset script stops the core. As a user:
1. "Generic FT2232" is connected from the Targets window and Debug > Start Debugging stops in
   main. The probe goes silent and F10 (step over) is pressed. While the step waits for the
   probe the window answers: its window dump comes again and again showing the step still
   under way (Running, no box), and the Debug menu opens with Break and Stop Debugging enabled.
   Then one box says "The probe Generic FT2232 stopped answering"; the session has ended and
   the target shows disconnected.
2. The probe answers again, is connected, the session started again and F5 lets the program
   run; the probe goes silent and Debug > Break is chosen while the poll of the running
   program waits: the menu answers, then the same box comes while the probe is still silent
   (the Break does not wait out the poll's read).
3. Again stopped in main, the probe silent and F10 pressed: Disconnect in the Targets window's
   tool bar is answered at once (the status bar says the disconnection waits for the probe's
   transfer, or that it is made), the step's failure is not shown, and the target ends
   disconnected.
3b. Again stopped in main, the probe silent and F10 pressed: Debug > Stop Debugging does not wait
   out the step's read of the silent probe (10 s): the session ends and the box that says the
   probe stopped answering comes while the probe is still silent, within the next dumps the
   window answers.

4. A second IDE on a board project without a reset script (the target's own reset stops the
   core): the probe is connected, goes silent, and Debug > Start Debugging is chosen. While
   the reset and the download wait for the probe the window answers its dumps, Step Over is
   disabled and Stop Debugging enabled; then the same box comes and the session has ended.

5. The probe answers again and is connected; Debug > Run Without Debugging downloads and starts
   the program on the target worker: the download's task completes, no box comes, and the
   target stays connected (the session is not started).

6. Debug > Start Debugging stops in main over the answering probe, and Debug > Restart runs the
   program again from its start on the target worker: the session runs on (the title says
   Running) with no box.

The window dump is answered by the window's own thread: each dump that comes while the step is
under way is an event the window answered during it (no clock is read for that).

    check_ide_probe_mute_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("arm7")


def mute():
    rig.fail()


def unmute():
    rig.mend()


from rigroad import answer_boxes, boxes, forever_editor, in_session, indicator, target_row, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)



def under_way(text):
    """The operation is still out: the session runs and no box tells of its end."""
    return "(Running)" in window_title(text) and not boxes(text)


def answered_during(what, count=3):
    """Window dumps answered while the operation is under way (each one a turn of the window's
    event loop); the count reached, or fewer when the operation ended first."""
    answered = 0
    deadline = time.time() + 60
    while answered < count and time.time() < deadline:
        text = ide.dump(seconds=60)
        if not text or not under_way(text):
            break
        answered += 1
    r.check(answered >= count, f"{what}: the window answered {answered} dump(s) while the probe was silent "
                               f"(wanted {count}); it showed {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
    return answered >= count


def debug_menu_answers(what):
    """The Debug menu opens while the operation is out, Break and Stop Debugging enabled."""
    items = ide.open_menu("Debug")
    if not r.check(items, f"{what}: the Debug menu did not open"):
        return None
    enabled = {road.plain(i["text"]).rstrip("."): i["enabled"] for i in items}
    r.check(enabled.get("Break") and enabled.get("Stop Debugging"),
            f"{what}: Break / Stop Debugging are not both enabled: {enabled}")
    r.check(not enabled.get("Step Over", False), f"{what}: Step Over is enabled while the step is out")
    return items


def check_silence_told(what):
    lost = ide.wait_for(f"{what}: the box that tells the probe stopped answering", loss_box, 90)
    r.screenshot(what.replace(" ", "-"))
    if not lost:
        return
    shown = boxes(lost)
    r.check(len(shown) == 1, f"{what}: boxes besides the probe's silence: {shown}")
    r.check(not in_session(lost), f"{what}: the session goes on: {window_title(lost)}")
    r.check("Disconnected" in (indicator(lost) or ""), f"{what}: the target indicator says {indicator(lost)!r}")
    ide.click_button(CAPTION, "No")
    ide.wait_for(f"{what}: the box to go", lambda t: t if not boxes(t) else None, 20)


def told_while_silent(what):
    """The box that tells the probe stopped answering comes while the probe is still silent,
    within the next 20 dumps the window answers: what the user asked for did not wait out the
    read under way (10 s). A bound in the window's answers, not in seconds: dumps take far less."""
    told = None
    for _ in range(20):
        text = ide.dump(seconds=60)
        if text and loss_box(text):
            told = text
            break
    still_silent = os.path.exists(rig.switch)
    r.check(told and still_silent, f"{what} waited for the silent probe (no loss told within 20 of the window's "
                                   f"answers): {window_title(ide.last)!r}, boxes {boxes(ide.last)}")


def stopped_in_main():
    unmute()
    if not connect_probe():
        return False
    return bool(r.check(start_in_main(), "the session did not stop in main"))


# 1. F10 while the probe is silent.
if not stopped_in_main():
    r.finish()
r.milestone("stopped in main; the probe goes silent, F10")
mute()
ide.activate()
road.key("F10")
if answered_during("step over"):
    if debug_menu_answers("step over"):
        ide.close_menus()
    r.screenshot("step-under-way")
check_silence_told("step over")

# 2. Running, the probe silent, Debug > Break.
r.milestone("running; the probe goes silent, Debug > Break")
if stopped_in_main():
    ide.activate()
    road.key("F5")
    if ide.wait_for("the program to run", lambda t: t if "(Running)" in window_title(t) else None, 30):
        mute()
        # The next poll of the running program waits on the silent probe.
        time.sleep(0.5)
        answered_during("running", count=2)
        r.check(ide.menu("Debug", "Break"), "Debug > Break could not be chosen while the probe was silent")
        told_while_silent("Break")
        check_silence_told("break while running")

# 3. Disconnect while the step waits.
r.milestone("stopped in main; the probe goes silent, F10, Disconnect")
if stopped_in_main():
    mute()
    ide.activate()
    road.key("F10")
    if answered_during("step before disconnect", count=1):
        rigroad.disconnect_from_targets(r, ide, under_way)
unmute()

# 3b. Stop Debugging while the step waits.
r.milestone("stopped in main; the probe goes silent, F10, Debug > Stop Debugging")
if stopped_in_main():
    mute()
    ide.activate()
    road.key("F10")
    if answered_during("step before Stop Debugging", count=1) and ide.menu("Debug", "Stop Debugging"):
        told_while_silent("Stop Debugging")
        unmute()
        check_silence_told("stop debugging")
unmute()

# 4. Start Debugging while the probe is silent (no reset script: the reset is the target's own).
r.milestone("a second IDE; the probe goes silent, Start Debugging")
ide.kill()
ide = rig.start("plain", None)


def start_under_way(text):
    """The start is still out: no box, Step Over not offered, Stop Debugging offered."""
    shown = road.commands(text)
    return not boxes(text) and not shown.get("Debug.StepOver", ("", True))[1]


if connect_probe():
    mute()
    ide.activate()
    if ide.menu("Debug", "Start Debugging"):
        answered = 0
        deadline = time.time() + 60
        while answered < 3 and time.time() < deadline:
            text = ide.dump(seconds=60)
            if text and answer_boxes(text):
                time.sleep(0.3)
                continue
            if not text or boxes(text):
                break
            if start_under_way(text):
                answered += 1
            time.sleep(0.05)
        r.check(answered >= 3, f"start: the window answered {answered} dump(s) while the probe was silent; "
                               f"it showed {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
        items = ide.open_menu("Debug")
        enabled = {road.plain(i["text"]).rstrip("."): i["enabled"] for i in items or []}
        r.check(items and enabled.get("Stop Debugging") and not enabled.get("Step Over"),
                f"start: the Debug menu while the start waits: {enabled}")
        ide.close_menus()
        r.screenshot("start-under-way")
        check_silence_told("start debugging")

# 5. Run Without Debugging with the probe answering.
r.milestone("the probe answers; Run Without Debugging")
unmute()
if connect_probe():
    ide.activate()
    if ide.menu("Debug", "Run Without Debugging"):
        answer_boxes(ide.wait_for("the question of the out-of-date project or none", lambda t: t, 10) or "")
        ran = ide.wait_for("the download to complete",
                           lambda t: t if any(c[0].startswith("Downloading") and "Completed" in " ".join(c)
                                              for c, _ in road.rows(t, "Output")) and not boxes(t) else None, 60)
        r.screenshot("run-without-debugging")
        if ran:
            time.sleep(1)
            after = ide.dump()
            r.check(not boxes(after), f"run without debugging: boxes {boxes(after)}")
            r.check("Generic FT2232" in (indicator(after) or ""), f"run without debugging: the target shows "
                                                                    f"{indicator(after)!r}")
            r.check(not in_session(after), f"run without debugging started a session: {window_title(after)}")

# 6. Restart over the probe.
r.milestone("the probe answers; Start Debugging, Restart")
if r.check(start_in_main(), "the session over the answering probe did not stop in main"):
    if ide.menu("Debug", "Restart"):
        again = ide.wait_for("the restarted program to run",
                             lambda t: t if "(Running)" in window_title(t) and not boxes(t) else None, 60)
        r.screenshot("restarted")
        if again:
            time.sleep(1)
            r.check(not boxes(ide.dump()) and in_session(ide.last),
                    f"after Restart: {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
r.finish()
