#!/usr/bin/env python3
"""Road test: a program run without the debugger over the emulated FT2232 rig's ARM7TDMI board
talks to the user through the Debug Terminal. data/served.c (the debug I/O channel's memory
poll) and data/crt0.s are built by arm-none-eabi-gcc in the work dir. As a user, "Generic
FT2232" connected from the Targets window:

1. Debug > Run Without Debugging: while the program waits for its line the Debug Terminal shows
   its greeting and its question, and the window answers its dumps with the status bar's Stop
   shown;
2. the line typed into the Debug Terminal (a click in it, the keys, Return) reaches the
   program on the board: the run ends by itself with "Program exited with status 5" in the
   status bar and the terminal, which shows the program's answer to the line; the debug starts
   are offered again and the probe stays connected;
3. run again and stopped by the status bar's Stop while it waits: "The program was stopped", no
   box, the starts offered again, the probe still connected;
4. run again and disconnected from the Targets window's row while it waits: the disconnection
   is taken at once with no box, the target ends disconnected, the starts offered again; then
   connected again;
5. run again, and the probe stops answering while the program waits: the window answers while
   the look at the board waits for the probe, then one box says "The probe Generic FT2232
   stopped answering", the run has ended and the target shows disconnected;
6. connected again and run again; the probe stops answering and the status bar's Stop is
   clicked at once: the Stop does not wait out the silent probe's read (10 s) - the same box
   comes while the probe is still silent, within the next dumps the window answers;
7. connected again and run again; the probe stops answering and Disconnect is chosen in the
   Targets window: the target ends disconnected, the run over, while the probe is still silent.

A dump that comes while the program runs is an event the window answered during the run (no
clock is read for that).

    check_ide_probe_run_output_road.py <dravoombrel> <source dir> <work dir>
"""
import time

import rigroad
import road

TYPED = "road user"
TOLD = "The probe Generic FT2232 stopped answering"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ServedRig(r)
ide = rig.start()


def connected(text):
    shown = rigroad.indicator(text or "") or ""
    return "Generic FT2232" in shown




# The window's answers within which a Stop or a Disconnect of a run over the silent probe must
# have ended it: a bound in dumps, each an event the window answered, which take far less than
# the probe's 10 s read however loaded the machine.
ANSWERS = 20


def within_answers(predicate, count=ANSWERS):
    """The first of the next count dumps for which predicate holds, or None."""
    for _ in range(count):
        text = ide.dump(seconds=60)
        if text and predicate(text):
            return text
    return None


def silent_while(what, predicate):
    """predicate(dump) came to hold while the probe stayed silent; the probe answers again
    afterwards either way."""
    shown = within_answers(predicate)
    still_silent = rig.silent()
    rig.mend()
    r.check(shown and still_silent, f"{what}: it waited for the silent probe (not done within {ANSWERS} of "
                                    f"the window's answers): {road.status(ide.last or '')!r}, "
                                    f"boxes {rigroad.boxes(ide.last or '')}")
    return shown or ide.dump()


def disconnect_while_waiting():
    """Disconnect from the Generic FT2232 row's context menu in the Targets window while the
    program waits for its line: the dump that shows the target disconnected, the run over (the
    status bar's Stop gone), or None."""
    ide.activate()
    row = rigroad.target_row(ide.dump())
    if not r.check(row, "the Targets window lists no Generic FT2232"):
        return None
    road.click(*row, button=3)
    items = ide.wait_for("the target's context menu", lambda t: next((m[1] for m in road.popups(t) if m[1]), None), 20)
    item = next((i for i in items or [] if road.plain(i["text"]).startswith("Disconnect")), None)
    if not r.check(item and item["enabled"], f"the context menu has no enabled Disconnect: {items}"):
        ide.close_menus()
        return None
    road.click(*item["at"])
    return ide.wait_for("the target to be disconnected and the run over",
                        lambda t: t if "Disconnected" in (rigroad.indicator(t) or "") and
                        road.status_button(t) is None else None, 60)


if not rigroad.connect_probe(r, ide):
    r.finish()

# 1. The output while the program waits, the window answering.
r.milestone("Run Without Debugging: the program's output")
shown = rig.run("first run")
if shown:
    lines = rig.terminal(shown)
    r.check("Hello from the board" in lines, f"the Debug Terminal shows {lines!r}, not the program's greeting")
    ide.answered_during("the program waiting for its line", rig.waits_for_its_line)
    r.screenshot("program-waits")

    # 2. The line typed into the terminal reaches the program, which ends by itself.
    r.milestone("a line typed into the Debug Terminal")
    if rig.type_line(TYPED):
        message = "Program exited with status 5"
        ended = rig.ended_with("the program's end", message)
        r.screenshot("program-ended")
        if ended:
            lines = rig.terminal(ended)
            r.check(f"hello, {TYPED}" in lines, f"the program's answer to the typed line is not shown: {lines!r}")
            r.check(message in lines, f"the Debug Terminal does not say {message!r}: {lines!r}")
            r.check(not road.shown_boxes(ended), f"boxes after the program's end: {road.shown_boxes(ended)}")
            r.check(not road.in_session(ended), f"a session runs after the program's end: {road.main_title(ended)}")
            r.check(road.starts_offered(ended), "the debug starts not offered again after the program's end")
            r.check(connected(ended), f"the target shows {rigroad.indicator(ended)!r} after the program's end")

# 3. Stopped while it waits.
r.milestone("run again; the status bar's Stop while it waits")
if rig.run("second run"):
    button = road.status_button(ide.last)
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the program runs: {button}"):
        road.click(*button[2])
        done = rig.ended_with("the stopped run to be told", "The program was stopped")
        if done:
            time.sleep(1)
            after = ide.dump()
            r.check(not road.shown_boxes(after), f"boxes after the Stop: {road.shown_boxes(after)}")
            r.check(road.starts_offered(after), "the debug starts not offered again after the Stop")
            r.check(connected(after), f"the target shows {rigroad.indicator(after)!r} after the Stop")

# 4. Disconnected while it waits.
r.milestone("run again; Disconnect in the Targets window while it waits")
if rig.run("third run"):
    done = disconnect_while_waiting()
    r.screenshot("disconnected")
    if done:
        time.sleep(1)
        after = ide.dump()
        r.check(not rigroad.boxes(after), f"boxes after the disconnection: {rigroad.boxes(after)}")
        r.check(road.starts_offered(after), "the debug starts not offered again after the disconnection")
    if not rigroad.connect_probe(r, ide):
        r.finish()

# 5. The probe stops answering while the program waits.
r.milestone("run again; the probe stops answering while the program waits")
if rig.run("fourth run"):
    rig.mute()
    ide.answered_during("the look at the board waiting for the silent probe", rig.run_under_way, count=3)
    lost = rigroad.loss_told_once(r, ide, "a silent probe under the run", TOLD)
    if lost:
        r.check(road.starts_offered(ide.dump()), "the debug starts not offered again after the probe's loss")
rig.mend()

# 6. The status bar's Stop while the look waits for the silent probe.
r.milestone("connected again, run again; the probe stops answering, the status bar's Stop")
if rigroad.connect_probe(r, ide) and rig.run("fifth run"):
    button = road.status_button(ide.last)
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the program runs: {button}"):
        rig.mute()
        road.click(*button[2])
        silent_while("the Stop of the run over the silent probe", lambda t: rigroad.loss_box(t, TOLD))
        r.screenshot("stopped-while-silent")
        lost = rigroad.loss_told_once(r, ide, "the Stop over a silent probe", TOLD)
        if lost:
            r.check(road.starts_offered(ide.dump()), "the debug starts not offered again after the Stop")
rig.mend()

# 7. Disconnect while the look waits for the silent probe.
r.milestone("connected again, run again; the probe stops answering, Disconnect")
if rigroad.connect_probe(r, ide) and rig.run("sixth run"):
    ide.activate()
    row = rigroad.target_row(ide.dump())
    if r.check(row, "the Targets window lists no Generic FT2232"):
        road.click(*row, button=3)
        items = ide.wait_for("the target's context menu",
                             lambda t: next((m[1] for m in road.popups(t) if m[1]), None), 20)
        item = next((i for i in items or [] if road.plain(i["text"]).startswith("Disconnect")), None)
        if r.check(item and item["enabled"], f"the context menu has no enabled Disconnect: {items}"):
            rig.mute()
            road.click(*item["at"])
            done = silent_while("the Disconnect of the run over the silent probe",
                                lambda t: t if "Disconnected" in (rigroad.indicator(t) or "")
                                and road.status_button(t) is None else None)
            r.screenshot("disconnected-while-silent")
            time.sleep(1)
            after = ide.dump()
            r.check(road.starts_offered(after), "the debug starts not offered again after the disconnection")
            # The user asked for the disconnection: at most the probe's silence is told, nothing else.
            others = [b for b in rigroad.boxes(after) if TOLD not in " ".join(b[1])]
            r.check(not others, f"boxes after the disconnection: {others}")
        else:
            ide.close_menus()
rig.mend()

r.finish()
