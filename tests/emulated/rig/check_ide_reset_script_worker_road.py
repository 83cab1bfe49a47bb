#!/usr/bin/env python3
"""Road test: the real IDE over the emulated FT2232 rig with an ARM7TDMI board (data/forever.c)
whose project's reset script talks to the board for a while: it stops the core, writes a mark
into the program's counter (a .bss word the download leaves alone), says it waits (a file it
writes with DWSys), waits with Ombrel.Delay until the test lets it go (a file the test makes),
then reads the counter back over the probe into a file. The script runs on the target worker,
so while it waits on the probe the window answers. As a user:

1. The probe answers: "Generic FT2232" connected, Debug > Start Debugging stops in main; Watch
   1 shows the counter holding the script's mark (read from the board), and the script's own
   read-back wrote the same value. Stop Debugging.
2. While the script waits, the window answers its dumps and the status bar's Stop (the task's
   cancel) ends the script: the user is shown that the target script was stopped, no session
   runs, the target stays connected.
3. While the script waits, Debug > Stop Debugging ends it and the start: no box, no session,
   the target stays connected.
4. While the script waits, the probe goes silent and the script is let go: once it says it
   reads, its read waits on the probe. From then on the window answers its dumps (3 or more), the Debug menu opens with Stop
   Debugging enabled and Step Over not; then one box says "The probe Generic FT2232 stopped
   answering", the session has not started and the target shows disconnected.
5. The same, and Disconnect in the Targets window's context menu: answered at once (the status
   bar says the disconnection waits for the probe's transfer), no box, the target disconnected.

A dump that comes while the script waits is an event the window answered during it (no clock is
read for that).

    check_ide_reset_script_worker_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import subprocess
import time

import rigroad
import road
from rigroad import answer_boxes, boxes, in_session, indicator, target_row, window_title, watched_value

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"
MARK = 0xC0FFEE
STOPPED = "The target script was stopped before it ended."
TASK = "Preparing target for download"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc", "arm-none-eabi-nm"))
rig = rigroad.ForeverRig(r)
elf = os.path.join(rig.project, "forever.elf")
symbols = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True, check=True).stdout
counter = next(int(line.split()[0], 16) for line in symbols.splitlines() if line.split()[-1:] == ["counter"])

waiting = os.path.join(r.work, "script-waits")
go = os.path.join(r.work, "script-go")
reading = os.path.join(r.work, "script-reads")
read_back = os.path.join(r.work, "script-read")
script = (f"TargetInterface.resetAndStop(10); TargetInterface.pokeUint32(0x{counter:x}, 0x{MARK:x}); "
          f"DWSys.writeStringToFile('{waiting}', 'waiting'); "
          f"while (!DWSys.fileExists('{go}')) Ombrel.Delay(20); "
          f"DWSys.writeStringToFile('{reading}', 'reading'); "
          f"DWSys.writeStringToFile('{read_back}', '' + TargetInterface.peekUint32(0x{counter:x}))")
ide = rig.start("worker", script)
connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def start_under_way(text):
    return road.start_under_way(text, boxes)


status_button = road.status_button


def start_to_the_wait(what):
    """Debug > Start Debugging with the script held: the dump once the script says it waits."""
    remove(waiting)
    remove(go)
    ide.activate()
    if not ide.menu("Debug", "Start Debugging"):
        return None
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(waiting):
        text = ide.dump()
        if text and answer_boxes(text):
            time.sleep(0.3)
            continue
        time.sleep(0.2)
    if not r.check(os.path.exists(waiting), f"{what}: the reset script never said it waits"):
        return None
    return ide.dump()


def answered_during(what, count=3):
    """Window dumps answered while the start is under way."""
    return ide.answered_during(f"{what}: the reset script", start_under_way, count)


# 1. The probe answers: the script's write lands on the board.
r.milestone("the probe answers; the reset script writes the mark")
open(go, "w").close()
if not connect_probe():
    r.finish()
stopped = start_in_main()
if r.check(stopped, "the session over the answering probe did not stop in main"):
    seen = ide.debug_window("Watch 1")
    blank = next((at for cells, at in road.rows(seen or "", "Watch 1") if not cells[0]), None)
    if r.check(blank, f"Watch 1 has no blank row: {road.rows(seen or '', 'Watch 1')}"):
        road.click(*blank)
        time.sleep(0.3)
        road.type_text("counter")
        road.key("Return")
        shown = ide.wait_for("Watch 1 to show counter's value",
                             lambda t: t if watched_value(t) is not None else None, 60)
        r.check(shown and watched_value(shown) == MARK,
                f"Watch 1 shows counter {watched_value(shown) if shown else None}, not the script's mark {MARK}")
    read = open(read_back).read() if os.path.exists(read_back) else None
    r.check(read == str(MARK), f"the script read back {read!r} over the probe, not {MARK}")
    r.screenshot("mark-landed")
    ide.activate()
    ide.menu("Debug", "Stop Debugging")
    ide.wait_for("the session to end", lambda t: t if not in_session(t) else None, 30)

# 2. The task's Stop while the script waits.
r.milestone("the script waits; the status bar's Stop")
if start_to_the_wait("stop button"):
    answered_during("stop button")
    button = status_button(ide.dump())
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the script waits: {button}"):
        road.click(*button[2])
        told = ide.wait_for("the stopped script to be told",
                            lambda t: t if STOPPED in road.status(t) or any(STOPPED in " ".join(b[1]) for b in boxes(t))
                            or any(STOPPED in line for line in t.splitlines() if line.startswith("status-"))
                            else None, 60)
        r.screenshot("script-stopped")
        if told:
            cards = {cells[0]: cells[1] if len(cells) > 1 else "" for cells, _ in road.rows(told, "Output")
                     if not cells[0].startswith(" ")}
            r.check(cards.get(TASK, "").startswith("failed"), f"the reset task does not show failed: {cards}")
            r.check(not in_session(told), f"a session runs after the stopped script: {window_title(told)}")
            r.check("Generic FT2232" in (indicator(told) or ""), f"the target shows {indicator(told)!r}")
            if boxes(told):
                road.key("Return")
            r.check(not os.path.exists(read_back) or open(read_back).read() == str(MARK),
                    "the script went on after its Stop")

# 3. Stop Debugging while the script waits.
r.milestone("the script waits; Debug > Stop Debugging")
remove(read_back)
if start_to_the_wait("stop debugging"):
    ide.activate()
    if r.check(ide.menu("Debug", "Stop Debugging"), "Debug > Stop Debugging could not be chosen during the script"):
        done = ide.wait_for("the start to end", lambda t: t if not in_session(t) and status_button(t) is None
                            and "Generic FT2232" in (indicator(t) or "") else None, 60)
        r.screenshot("stop-debugging")
        if done:
            time.sleep(1)
            after = ide.dump()
            r.check(not boxes(after), f"stop debugging: boxes {boxes(after)}")
            r.check(not in_session(after), f"stop debugging: a session runs: {window_title(after)}")
            r.check(not os.path.exists(read_back), "the script went on after Stop Debugging")


def silent_read(what):
    """The script let go with the probe silent: once it says it reads, its read waits on the
    probe (said on disk, so that the window's answers are counted from there on)."""
    remove(reading)
    rig.fail()
    open(go, "w").close()
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(reading):
        time.sleep(0.05)
    return r.check(os.path.exists(reading), f"{what}: the reset script never said it reads")


# 4. The probe goes silent under the script's read.
r.milestone("the script waits; the probe goes silent, the script is let go")
if start_to_the_wait("silent probe") and silent_read("silent probe"):
    if answered_during("silent probe"):
        items = ide.open_menu("Debug")
        enabled = {road.plain(i["text"]).rstrip("."): i["enabled"] for i in items or []}
        r.check(items and enabled.get("Stop Debugging") and not enabled.get("Step Over"),
                f"silent probe: the Debug menu while the script waits: {enabled}")
        ide.close_menus()
        r.screenshot("script-waits-on-probe")
    lost = ide.wait_for("the box that tells the probe stopped answering", loss_box, 90)
    r.screenshot("silent-probe-told")
    if lost:
        check_the_loss(lost, "silent probe")
        ide.click_button(CAPTION, "No")
        ide.wait_for("the box to go", lambda t: t if not boxes(t) else None, 20)
        time.sleep(1)
        r.check(not boxes(ide.dump()), f"silent probe: a second box after the loss: {boxes(ide.last)}")

# 5. Disconnect while the script's read waits on the silent probe.
r.milestone("the script waits on the silent probe; Disconnect")
rig.mend()
if connect_probe() and start_to_the_wait("disconnect") and silent_read("disconnect"):
    if answered_during("disconnect", count=1):
        rigroad.disconnect_from_targets(r, ide, start_under_way)
rig.mend()
r.finish()
