#!/usr/bin/env python3
"""Road test: the debug views of the real IDE over the emulated FT2232 rig (an ARM7TDMI board)
read the target on the target worker, never on the window's thread.

data/forever.c (a loop that adds twice(1) to the global counter) is built by arm-none-eabi-gcc
in the work dir. As a user:
1. "Generic FT2232" is connected from the Targets window, Debug > Start Debugging stops in main
   and "counter" is typed into Watch 1's blank row: the row shows a number.
2. F11 steps into the loop's lines until the watched value changes: it has grown by exactly 2
   (one pass of counter += twice(1)): what the view shows was read at the new stop, not kept
   from the old one.
3. Show In Memory on the watched row: Memory 1 shows counter's four bytes, the value Watch 1
   shows. The probe goes silent (the rig's mute-on file: every read waits its whole time-out
   of 10 s and fails) and Memory 1's Move Down By Size asks for bytes never read at this stop:
   while the worker waits for the probe, the window answers its dumps again and again (the
   session still stopped, no box, Watch 1 still showing the value read before). Then one box says "The probe Generic FT2232 stopped answering", the session
   has ended and the target shows disconnected.
4. The probe answers again and is connected; Debug > Target > Verify Active Project says
   "Verifier has found no errors." (the program the session downloaded). The probe goes silent
   and Verify Active Project is chosen again: the window answers its dumps while the
   comparison waits for the probe, then the same box comes and the target shows disconnected.

Each dump answered while the read is out is an event the window's thread answered during it
(no clock is read for that).

    check_ide_probe_views_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"
WATCH = "Watch 1"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("views")
from rigroad import boxes, forever_editor, in_session, indicator, watched, watched_value, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def stopped(text):
    return "(Stopped)" in window_title(text) and not boxes(text)


# 1. Stopped in main, counter watched.
first = rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
r.screenshot("watched")
if not first:
    r.finish()
before = watched_value(first)

# 2. Steps until the value changes: it grew by one pass of the loop.
r.milestone(f"counter is {before}; F11 until it changes")
after = before
for _ in range(6):
    ide.activate()
    road.key("F11")
    # The step's end: the session stopped again with the watch read at the new stop.
    text = ide.wait_for("the step to end with the watch read",
                        lambda t: t if stopped(t) and watched_value(t) is not None and "(Stopped)" in window_title(t)
                        and not road.commands(t).get("Debug.Break", ("", False))[1] else None, 60)
    if not text:
        break
    after = watched_value(text)
    if after != before:
        break
r.check(after == before + 2, f"Watch 1 shows counter {after} after the steps; it was {before} and one pass adds 2")
r.screenshot("stepped")

# 3. Show In Memory on the watched row: Memory 1 shows the same bytes. Then the probe goes
# silent and Memory 1 moves on to bytes not read at this stop.
r.milestone("Show In Memory on counter")
text = ide.dump()
row = next((at for cells, at in road.rows(text, WATCH) if cells and cells[0] == "counter"), None)
tool = road.tools(text, WATCH).get("ToolButton-DebugLocateMemory")


def memory_bytes(text, address):
    """The byte cells of Memory 1's row at address (as the row's first cell shows it), or None."""
    cells = next((c for c, _ in road.rows(text or "", "Memory 1") if c and c[0] == address), None)
    return [int(b, 16) for b in cells[1:] if re.fullmatch(r"[0-9A-Fa-f]{2}", b)] if cells else None


def memory_tool(text, caption):
    for line in road.section(text or "", "Memory 1"):
        m = re.match(r"  tool \S* \| (.*) \| enabled @(-?\d+),(-?\d+)$", line)
        if m and road.plain(m.group(1)) == caption:
            return int(m.group(2)), int(m.group(3))
    return None


move = None
if r.check(row and tool and after is not None, f"no counter row or Show In Memory tool: {row} {tool}"):
    road.click(*row)
    time.sleep(0.3)
    road.click(*tool[2])
    shown = ide.wait_for("Memory 1 to show counter's bytes",
                         lambda t: t if memory_bytes(t, "0x00002078") else None, 30)
    r.screenshot("memory")
    if shown:
        got = memory_bytes(shown, "0x00002078")[:4]
        r.check(got == list((after & 0xFFFFFFFF).to_bytes(4, "little")),
                f"Memory 1 shows counter's bytes {got}; Watch 1 shows {after}")
        move = memory_tool(shown, "Move Down By Size")

r.milestone("the probe goes silent; Memory 1 moves down")
if r.check(move, "Memory 1 shows no Move Down By Size tool"):
    rig.fail()
    road.click(*move)
    answered = 0
    deadline = time.time() + 60
    while answered < 3 and time.time() < deadline:
        text = ide.dump(seconds=60)
        if not text or not stopped(text):
            break
        answered += 1
        # What was read before stays in view while the new read is out.
        r.check(watched_value(text) == after, f"Watch 1 shows {watched(text)[0]} while the memory read is out")
    r.check(answered >= 3, f"the window answered {answered} dump(s) while the memory read waited for the silent "
                           f"probe (wanted 3); it showed {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
    r.screenshot("memory-read-under-way")
    lost = ide.wait_for("the box that tells the probe stopped answering", loss_box, 90)
    r.screenshot("memory-read-silent")
    if lost:
        shown = boxes(lost)
        r.check(len(shown) == 1, f"boxes besides the probe's silence: {shown}")
        r.check(not in_session(lost), f"the session goes on: {window_title(lost)}")
        r.check("Disconnected" in (indicator(lost) or ""), f"the target indicator says {indicator(lost)!r}")
        ide.click_button(CAPTION, "No")
        ide.wait_for("the box to go", lambda t: t if not boxes(t) else None, 20)

# 4. Verify on the target worker: over the answering probe it finds the program the session
# downloaded; over the silent probe the window answers while the comparison waits.
r.milestone("the probe answers; Debug > Target > Verify Active Project")
rig.mend()
if connect_probe() and ide.menu("Debug", "Target", "Verify Active Project"):
    rigroad.answer_boxes(ide.wait_for("the question of the out-of-date project or none", lambda t: t, 10) or "")
    verified = ide.wait_for("the verify's verdict",
                            lambda t: t if any("Verifier has found" in " ".join(labels) for _, labels in boxes(t))
                            else None, 90)
    r.screenshot("verified")
    if verified:
        r.check(any("Verifier has found no errors." in " ".join(labels) for _, labels in boxes(verified)),
                f"the verify of the downloaded program: {boxes(verified)}")
        ide.click_button("Target System", "OK")
        ide.wait_for("the verdict to go", lambda t: t if not boxes(t) else None, 20)

r.milestone("the probe goes silent; Verify Active Project")
rig.fail()
if ide.menu("Debug", "Target", "Verify Active Project"):
    answered = 0
    deadline = time.time() + 60
    while answered < 3 and time.time() < deadline:
        text = ide.dump(seconds=60)
        if text and rigroad.answer_boxes(text):
            time.sleep(0.3)
            continue
        if not text or boxes(text):
            break
        answered += 1
    r.check(answered >= 3, f"verify: the window answered {answered} dump(s) while the probe was silent (wanted 3); "
                           f"boxes {boxes(ide.last)}")
    r.screenshot("verify-under-way")
    lost = ide.wait_for("verify: the box that tells the probe stopped answering", loss_box, 90)
    if lost:
        r.check(len(boxes(lost)) == 1, f"verify: boxes besides the probe's silence: {boxes(lost)}")
        r.check("Disconnected" in (indicator(lost) or ""), f"verify: the target indicator says {indicator(lost)!r}")
        ide.click_button(CAPTION, "No")
rig.mend()
r.finish()
