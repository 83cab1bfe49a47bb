#!/usr/bin/env python3
"""Road test: what the debug views write to the target of the real IDE over the emulated FT2232
rig (an ARM7TDMI board) waits on the target worker, never on the window's thread.

data/forever.c (a loop that adds twice(1) to the global counter) is built by arm-none-eabi-gcc
in the work dir. As a user:
1. "Generic FT2232" is connected from the Targets window, Debug > Start Debugging stops in main
   and "counter" is typed into Watch 1's blank row.
2. Watch 1's value cell is edited to 1000: Watch 1 shows 1000 and Show In Memory gives Memory 1
   the bytes E8 03 00 00, read back from the board after the write.
3. The first byte is edited in Memory 1 to 10: Watch 1 shows 0x310 (784), and F11 until it
   changes gives 786: the program itself added to what was written.
4. The probe goes silent (the rig's mute-on file: every read waits its whole time-out of 10 s
   and fails) and Watch 1's value is edited again: while the write waits for the probe the
   window answers its dumps again and again (the session still stopped, no box). Then one box
   says "The probe Generic FT2232 stopped answering", the session has ended and the target
   shows disconnected.
5. Connected again and stopped in main, F9 on line 3 (twice's body) sets a breakpoint; the probe
   goes silent and F9 takes it out: the mark goes at once, the window answers its dumps while
   the worker takes it out of the core and reads the views again, then the loss is told once.
6. Connected again and stopped in main, F9 on line 3 and F9 again, then F5: the program runs on
   (three dumps say it runs), though twice is called on every pass of the loop.

Each dump answered while the write is out is an event the window's thread answered during it
(no clock is read for that).

    check_ide_probe_writes_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"
WATCH = "Watch 1"
MEMORY = "Memory 1"
COUNTER = "0x00002078"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("writes")
from rigroad import boxes, in_session, indicator, watched, watched_value, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def stopped(text):
    return "(Stopped)" in window_title(text) and not boxes(text)


def memory_bytes(text, address):
    """The byte cells of Memory 1's row at address and where the row is, or (None, None)."""
    found = next(((c, at) for c, at in road.rows(text or "", MEMORY) if c and c[0] == address), None)
    if not found:
        return None, None
    cells, at = found
    return [int(b, 16) for b in cells[1:] if re.fullmatch(r"[0-9A-Fa-f]{2}", b)], at


def editing(text):
    """Whether a cell's editor has the keyboard (not the list itself)."""
    focus = next((l for l in (text or "").splitlines() if l.startswith("focus ")), "")
    return "LineEdit" in focus


def edit_watch(text, row_at, value):
    """Opens the editor of the row's value by a click in the Value column, types value over what
    it shows and ends the edit with Return."""
    cols = road.columns(text, WATCH)
    if not row_at or len(cols) < 2:
        return False
    # A refresh of the rows meanwhile (the views' reads coming in) closes the editor: the click
    # is made again until the editor has the keyboard.
    for _ in range(4):
        road.click(cols[0]["edge"][0] + max(4, cols[1]["width"] // 2), row_at[1])
        time.sleep(0.5)
        if editing(ide.dump()):
            break
    road.key("ctrl+a")
    road.type_text(value)
    road.key("Return")
    return True


def edit_memory(text, row_at, value):
    """Double-clicks the row's first value cell (the list has no header: the cell is just right of
    the address column, whose centre is the row's place and whose left edge the dock's), types
    value over it and ends the edit with Return."""
    place = next((l for l in road.section(text, MEMORY) if l.startswith("  place @")), "")
    m = re.match(r"  place @(-?\d+),", place)
    if not row_at or not m:
        return False
    x = 2 * row_at[0] - int(m.group(1)) + 14
    for _ in range(4):
        road.click(x, row_at[1], repeat=2)
        time.sleep(0.5)
        if editing(ide.dump()):
            break
    road.key("ctrl+a")
    road.type_text(value)
    road.key("Return")
    return True


def answered_while_out(what):
    return rigroad.answered_while_silent(r, ide, what, stopped)


def the_loss(what):
    return rigroad.loss_told_once(r, ide, what, TOLD, CAPTION)


# 1. Stopped in main, counter watched.
first = rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
if not first:
    r.finish()

# 2. Watch 1's value edited: the board holds it (Memory 1 reads it back).
r.milestone(f"counter is {watched_value(first)}; Watch 1's value edited to 1000")
edit_watch(first, watched(first)[1], "1000")
text = ide.wait_for("Watch 1 to show 1000", lambda t: t if stopped(t) and watched_value(t) == 1000 else None, 60)
r.screenshot("watch-written")
r.check(text, f"Watch 1 shows counter {watched_value(ide.last)} after it was edited to 1000")
tool = road.tools(ide.last, WATCH).get("ToolButton-DebugLocateMemory")
shown = None
if r.check(tool, "Watch 1 has no Show In Memory tool"):
    # The row is chosen by a click on its name (which opens the name's editor: Escape closes it).
    road.click(*watched(ide.last)[1])
    time.sleep(0.3)
    road.key("Escape")
    road.click(*tool[2])
    shown = ide.wait_for("Memory 1 to show counter's bytes", lambda t: t if memory_bytes(t, COUNTER)[0] else None, 30)
    r.screenshot("memory")
    if shown:
        got = memory_bytes(shown, COUNTER)[0][:4]
        r.check(got == [0xE8, 0x03, 0, 0], f"Memory 1 reads back counter's bytes {got} after Watch 1 wrote 1000")

# 3. Memory 1's first byte of counter edited: Watch 1 and the program see it.
if shown:
    r.milestone("Memory 1: counter's first byte edited to 10")
    edit_memory(shown, memory_bytes(shown, COUNTER)[1], "10")
    text = ide.wait_for("Watch 1 to show 0x310", lambda t: t if stopped(t) and watched_value(t) == 0x310 else None, 60)
    r.screenshot("memory-written")
    r.check(text, f"Watch 1 shows counter {watched_value(ide.last)} after Memory 1 wrote 10 over its first byte "
                  f"(Memory 1 shows {memory_bytes(ide.last, COUNTER)[0]})")
    after = watched_value(ide.last)
    for _ in range(6):
        ide.activate()
        road.key("F11")
        text = ide.wait_for("the step to end with the watch read",
                            lambda t: t if stopped(t) and watched_value(t) is not None
                            and not road.commands(t).get("Debug.Break", ("", False))[1] else None, 60)
        if not text or watched_value(text) != 0x310:
            break
    after = watched_value(ide.last)
    r.check(after == 0x310 + 2, f"Watch 1 shows counter {after} after the steps; the program adds 2 to 784")

# 4. The probe goes silent and Watch 1's value is edited: the window answers while the write
# waits; then the loss is told once.
r.milestone("the probe goes silent; Watch 1's value edited to 5")
text = ide.dump()
cells, at = watched(text)
if r.check(stopped(text) and at, f"not stopped with counter watched: {window_title(text)!r} {cells}"):
    rig.fail()
    edit_watch(text, at, "5")
    answered_while_out("watch write")
    r.screenshot("watch-write-under-way")
    the_loss("watch-write")
rig.mend()


def toggle_on_twice():
    """F9 on line 3 (twice's body) of forever.c: the caret put there by the keys."""
    if not rigroad.toggle_on(ide, 3):
        return None
    return ide.wait_for("the breakpoint mark to change", lambda t: t, 5)


def marks(text):
    return (rigroad.forever_editor(text or "") or {}).get("breakpoints")


# 5. A new session; a breakpoint on twice's line, then the probe goes silent and F9 takes it out
# of the core: the mark goes at once and the window answers while the worker takes it out and
# reads the views again; then the loss is told once.
r.milestone("a new session: a breakpoint on line 3, the probe silent, F9 takes it out")
if connect_probe() and r.check(start_in_main(), "the second session did not stop in main"):
    toggle_on_twice()
    set_ = ide.wait_for("the mark on line 3", lambda t: t if marks(t) == [3] else None, 10)
    if r.check(set_, f"F9 on line 3 left the marks {marks(ide.last)}"):
        rig.fail()
        road.key("F9")
        answered_while_out("breakpoint clear")
        r.check(marks(ide.last) == [], f"the marks while the breakpoint is taken out: {marks(ide.last)}")
        r.screenshot("breakpoint-clear-under-way")
        the_loss("breakpoint-clear")
rig.mend()

# 6. Over the answering probe: the breakpoint set and taken out again while stopped, then F5:
# the program runs on through twice (called on every pass of the loop) without stopping.
r.milestone("the probe answers: a breakpoint set and taken out on line 3, then F5")
if connect_probe() and r.check(start_in_main(), "the third session did not stop in main"):
    toggle_on_twice()
    ide.wait_for("the mark on line 3", lambda t: t if marks(t) == [3] else None, 10)
    road.key("F9")
    cleared = ide.wait_for("the mark to go", lambda t: t if marks(t) == [] and "(Stopped)" in window_title(t) else None,
                           30)
    if r.check(cleared, f"F9 again left the marks {marks(ide.last)}"):
        ide.activate()
        road.key("F5")
        ide.wait_for("the program to run", lambda t: t if "(Running)" in window_title(t) else None, 30)
        running = 0
        for _ in range(3):
            text = ide.dump(seconds=30)
            if text and "(Running)" in window_title(text) and not boxes(text):
                running += 1
            time.sleep(1)
        r.check(running == 3, f"after the breakpoint was taken out the program stopped: {window_title(ide.last)!r}, "
                              f"the editor's execution line {(rigroad.forever_editor(ide.last) or {}).get('execution')}")
        r.screenshot("running-without-the-breakpoint")
r.finish()
