#!/usr/bin/env python3
"""Road test: a Watch window set to update while the program runs, in the real IDE over the
emulated FT2232 rig (an ARM7TDMI board), reads the running target on the target worker.

data/forever.c (a loop that adds twice(1) to the global counter) is built by arm-none-eabi-gcc
in the work dir. As a user:
1. "Generic FT2232" is connected from the Targets window, Debug > Start Debugging stops in main
   and "counter" is typed into Watch 1's blank row; Watch 1's update box is set to "Twice a
   Second".
2. F5: while the window says the program runs, Watch 1 shows counter growing (three different
   values, each larger than the one before, all even: the program adds 2 at a time).
3. The probe goes silent (the rig's mute-on file: every read waits its whole time-out of 10 s
   and fails) while the program runs: the window answers its dumps again and again while the
   watch's look and the poll wait for the probe; then one box says "The probe Generic FT2232
   stopped answering", the session has ended and the target shows disconnected.

Each dump answered while the probe is silent is an event the window's thread answered then (no
clock is read for that).

    check_ide_probe_watch_running_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"
WATCH = "Watch 1"
COMBO = "watch-window-update-frequency-combo:flat"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("running")
from rigroad import boxes, in_session, indicator, watched_value, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def running(text):
    return "(Running)" in window_title(text) and not boxes(text)


def combo(text):
    m = re.search(r"^combo " + re.escape(COMBO) + r" \| (.*) @(-?\d+),(-?\d+)$", text or "", re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


def list_rows(text):
    return {m.group(1): (int(m.group(2)), int(m.group(3)))
            for m in re.finditer(r"^  listrow (.*) \| \d+ @(-?\d+),(-?\d+)$", text or "", re.M)}


# 1. Stopped in main, counter watched, the watch set to update twice a second.
first = rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
box = combo(first)
if not r.check(first and box, f"no counter value or no update box in Watch 1: {box}"):
    r.finish()
road.click(*box[1])
items = ide.wait_for("the update box's list", lambda t: list_rows(t) or None, 10) or {}
if r.check("Twice a Second" in items, f"the update box lists {sorted(items)}"):
    road.click(*items["Twice a Second"])
r.check(ide.wait_for("the update box to say Twice a Second",
                     lambda t: t if (combo(t) or ("",))[0] == "Twice a Second" else None, 10),
        f"the update box says {(combo(ide.last) or ('?',))[0]!r}")

# 2. The program runs: Watch 1 follows counter.
r.milestone("F5: Watch 1 while the program runs")
ide.activate()
road.key("F5")
seen = []
deadline = time.time() + 90
while len(seen) < 3 and time.time() < deadline:
    text = ide.dump(seconds=30)
    if not text or not running(text):
        if text and boxes(text):
            break
        continue
    value = watched_value(text)
    if value is not None and (not seen or value != seen[-1]):
        seen.append(value)
    time.sleep(0.3)
r.screenshot("running")
r.check(len(seen) >= 3 and all(b > a for a, b in zip(seen, seen[1:])) and all(v % 2 == 0 for v in seen),
        f"Watch 1 showed counter {seen} while the program ran (wanted three growing even values); "
        f"the window showed {window_title(ide.last)!r}")

# 3. The probe goes silent while the program runs: the window answers while the watch's look
# and the poll wait; then the loss is told once.
r.milestone("the probe goes silent while the program runs")
rig.fail()
answered = 0
deadline = time.time() + 60
while answered < 3 and time.time() < deadline:
    text = ide.dump(seconds=60)
    if not text or not running(text):
        break
    answered += 1
r.check(answered >= 3, f"the window answered {answered} dump(s) while the probe was silent under a running watch "
                       f"(wanted 3); it showed {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
r.screenshot("running-silent")
lost = ide.wait_for("the box that tells the probe stopped answering", loss_box, 90)
if lost:
    r.check(len(boxes(lost)) == 1, f"boxes besides the probe's silence: {boxes(lost)}")
    r.check(not in_session(lost), f"the session goes on: {window_title(lost)}")
    r.check("Disconnected" in (indicator(lost) or ""), f"the target indicator says {indicator(lost)!r}")
    ide.click_button(CAPTION, "No")
rig.mend()
r.finish()
