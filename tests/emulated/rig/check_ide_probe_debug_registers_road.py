#!/usr/bin/env python3
"""Road test: the EmbeddedICE Registers window and a breakpoint set while the program runs, in
the real IDE over the emulated FT2232 rig (an ARM7TDMI board): their reads and writes of the
probe are made by the target worker, never by the window's thread.

data/forever.c (a loop that adds twice(1) to the global counter) is built by arm-none-eabi-gcc
in the work dir. The board's core has an ETM. The rig writes down every probe transfer the IDE's
main thread (the window's) makes while the test watches. As a user:
1. "Generic FT2232" is connected from the Targets window and Debug > Start Debugging stops in
   main. Watched from here: View > Tool Windows > EmbeddedICE Registers, never opened before,
   shows the board's registers (Debug Status with DBGACK set: the core is halted); Watchpoint
   1's Address Value edited to 0x1234 shows 0x00001234 read back from the board. The window's
   thread made no transfer meanwhile.
2. The probe goes silent (the rig's mute-on file: every read waits its whole time-out of 10 s
   and fails) and the window's Refresh reads the registers again: the window answers its dumps
   again and again (still stopped, no box) while the worker waits; then one box says "The probe
   Generic FT2232 stopped answering" and the target shows disconnected.
3. Connected again and stopped in main, the probe goes silent and Watchpoint 1's Address Value
   is edited: the same, for the write.
4. Connected again and stopped in main, View > Tool Windows > ETM Registers, never opened before,
   shows the board's ETM (its configuration code); the window's thread made no transfer. The
   probe goes silent and the window's Refresh: the same as in 2.
5. Connected again and stopped in main, F5 runs the program; watched from here, F9 on line 3
   (twice's body) while it runs: the program stops there, and the window's thread made no
   transfer (the breakpoint went in by the worker, after the poll it was busy with).
6. F9 on line 3 takes the breakpoint out, F5 again, the probe goes silent, and F9 on line 7 while
   it runs: the window answers its dumps
   while the breakpoint waits for the worker, then one box tells of the loss.

Each dump answered while an operation is out is an event the window's thread answered during
it (no clock is read for that).

    check_ide_probe_debug_registers_road.py <dravoombrel> <source dir> <work dir>
"""
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"
ICE = "EmbeddedICE Registers"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r, window_log=True, etm=True)
ide = rig.start("debugregisters")
from rigroad import boxes, in_session, indicator, window_title

connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def stopped(text):
    return "(Stopped)" in window_title(text) and not boxes(text)


def register(text, name, window=ICE):
    """The cells of the window's row of the register name and its place, or (None, None)."""
    return next(((c, at) for c, at in road.rows(text or "", window) if c and c[0] == name), (None, None))


def value(text, name, window=ICE):
    cells, _ = register(text, name, window)
    if not cells or len(cells) < 2 or not re.fullmatch(r"0x[0-9A-Fa-f]+", cells[1]):
        return None
    return int(cells[1], 16)


def editing(text):
    focus = next((l for l in (text or "").splitlines() if l.startswith("focus ")), "")
    return "LineEdit" in focus


def edit_register(text, name, typed):
    """A click in the row's value column opens its editor; typed replaces what it shows."""
    cells, at = register(text, name)
    cols = road.columns(text, ICE)
    if not at or len(cols) < 2:
        return r.check(False, f"the {ICE} window shows no {name} row to edit: {road.rows(text, ICE)[:6]}")
    for _ in range(4):
        road.click(cols[0]["edge"][0] + max(4, cols[1]["width"] // 2), at[1])
        time.sleep(0.5)
        if editing(ide.dump()):
            break
    road.key("ctrl+a")
    road.type_text(typed)
    road.key("Return")
    return True


def ice_in_front(window=ICE):
    """The dump with the window shown: brought to the front of its group by its menu item when
    another window of the group is in front (the Output comes forward with the session's
    messages)."""
    text = ide.dump()
    if road.section(text, window):
        return text
    ide.menu("View", "Tool Windows", window)
    return ide.wait_for(f"the {window} window", lambda t: t if road.section(t, window) else None, 20)


def ice_shows(what, predicate, seconds=30, window=ICE):
    """The dump once the window shows what predicate wants, or None."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        text = ice_in_front(window)
        if text and predicate(text):
            return text
        time.sleep(0.5)
    r.check(False, f"timed out waiting for {what}: the {window} window shows {road.rows(ide.last, window)[:8]}")
    return None


def open_ice(window=ICE, groups=("Debug Registers", "Watchpoint 1"), rows=("Address Value", "Debug Status")):
    """The window shown with its registers' rows (the groups opened by the user)."""
    shown = ice_in_front(window)
    if not r.check(shown, f"the {window} window did not show"):
        return None
    # The groups open by a click on their expander (the rows' keys): Right on each.
    for _ in range(3):
        text = ice_in_front(window)
        if all(register(text, row, window)[1] for row in rows):
            return text
        for at in [at for cells, at in road.rows(text, window) if cells and cells[0] in groups]:
            road.click(*at)
            road.key("Right")
        time.sleep(0.5)
    return ice_in_front(window)


def answered_while_out(what, state="(Stopped)"):
    return rigroad.answered_while_silent(r, ide, what, lambda t: state in window_title(t) and not boxes(t))


def the_loss(what):
    return rigroad.loss_told_once(r, ide, what, TOLD, CAPTION)


def window_thread_quiet(what):
    made = rig.window_thread_transfers()
    r.check(not made, f"{what}: the window's thread made {len(made)} probe transfer(s) itself "
                      f"(first {made[:4]})")


def refresh_silent(at, what):
    """The probe goes silent and the window's Refresh (its context menu on the row at `at`) reads
    again: the window answers while the reads wait, then the loss is told once."""
    rig.fail()
    road.click(*at, button=3)
    menu = ide.wait_for(f"the {what} window's context menu",
                        lambda t: next((items for name, items in road.popups(t)
                                        if any(road.plain(i["text"]) == "Refresh" for i in items)), None), 10)
    item = next((i for i in menu or [] if road.plain(i["text"]) == "Refresh"), None)
    if r.check(item, f"the {what} window's context menu has no Refresh"):
        road.click(*item["at"])
        answered_while_out(f"{what} refresh")
        r.screenshot(f"{what}-refresh-under-way")
        the_loss(f"{what}-refresh")


# 1. Stopped in main; the ICE window opened for the first time shows the board's registers, and
# an edit is read back from it; the window's thread makes no transfer.
if not connect_probe() or not r.check(start_in_main(), "the session did not stop in main"):
    r.finish()
r.milestone(f"stopped in main; {ICE} opened")
rig.watch_window_thread()
text = open_ice()
text = ice_shows(f"the {ICE} window's values",
                 lambda t: value(t, "Debug Status") is not None and value(t, "Address Value") is not None)
r.screenshot("ice-window")
if text:
    status = value(text, "Debug Status")
    r.check(status & 0x9 == 0x9, f"Debug Status shows {status:#x}: DBGACK and nMREQ of the halted core are not set")
    edit_register(text, "Address Value", "0x1234")
    text = ice_shows("Address Value to show 0x00001234", lambda t: stopped(t) and value(t, "Address Value") == 0x1234)
    r.screenshot("ice-written")
    r.check(text, f"after the edit Address Value shows {register(ide.last, 'Address Value')[0]}")
window_thread_quiet("the ICE window's reads and write")

# 2. The probe silent, Refresh: the window answers while the reads wait, then the loss once.
r.milestone("the probe goes silent; the ICE window's Refresh")
text = ice_in_front()
cells, at = register(text, "Debug Status")
if r.check(stopped(text) and at, f"not stopped with the ICE rows: {window_title(text)!r} {cells}"):
    refresh_silent(at, "ice")
rig.mend()

# 3. Again: the probe silent and a register edited.
r.milestone("a new session: the probe silent, Address Value edited")
if connect_probe() and r.check(start_in_main(), "the second session did not stop in main"):
    # The rows are made anew for the new connection: the groups are opened again.
    open_ice()
    text = ice_shows(f"the {ICE} window's values", lambda t: value(t, "Address Value") is not None)
    if text:
        rig.fail()
        edit_register(text, "Address Value", "0x5678")
        answered_while_out("ICE write")
        r.screenshot("ice-write-under-way")
        the_loss("ice-write")
rig.mend()

# 3b. The ETM Registers window, never opened before: the ETM's registers read from the board
# (its configuration code), the window's thread making no transfer; then the probe silent and
# its Refresh: the same as for the ICE window.
ETM = "ETM Registers"
r.milestone(f"a new session: {ETM} opened, then the probe silent and its Refresh")
if connect_probe() and r.check(start_in_main(), "the ETM session did not stop in main"):
    rig.watch_window_thread()
    open_ice(ETM, ("ETM Trace",), ("ETM Configuration Code",))
    text = ice_shows(f"the {ETM} window's configuration code",
                     lambda t: value(t, "ETM Configuration Code", ETM) is not None, window=ETM)
    r.screenshot("etm-window")
    if text:
        code = value(text, "ETM Configuration Code", ETM)
        r.check(code == 0x80800001, f"the ETM Configuration Code shows {code:#x}, the board's is 0x80800001")
    window_thread_quiet("the ETM window's reads")
    cells, at = register(ice_in_front(ETM), "ETM Configuration Code", ETM)
    if r.check(at, f"the {ETM} window shows no configuration code row"):
        refresh_silent(at, "etm")
rig.mend()


def marks(text):
    return (rigroad.forever_editor(text or "") or {}).get("breakpoints")


def running(text):
    return text if "(Running)" in window_title(text) and not boxes(text) else None


# 4. Running; F9 on line 3: the program stops there, the breakpoint set by the worker.
r.milestone("a new session: F5, then F9 on line 3 while the program runs")
if connect_probe() and r.check(start_in_main(), "the third session did not stop in main"):
    ide.activate()
    road.key("F5")
    if ide.wait_for("the program to run", running, 30):
        rig.watch_window_thread()
        rigroad.toggle_on(ide, 3)
        hit = ide.wait_for("the stop on line 3", lambda t: t if "(Stopped)" in window_title(t)
                           and (rigroad.forever_editor(t) or {}).get("execution") == 3 else None, 60)
        r.screenshot("breakpoint-hit")
        r.check(hit, f"F9 on line 3 while running: the marks {marks(ide.last)}, {window_title(ide.last)!r}, "
                     f"execution line {(rigroad.forever_editor(ide.last) or {}).get('execution')}")
        r.check(marks(ide.last) == [3], f"the marks after the stop: {marks(ide.last)}")
        window_thread_quiet("the breakpoint set while the program ran")

        # 5. Running again, the probe silent, F9 on line 7.
        r.milestone("line 3's breakpoint taken out; F5, the probe silent, F9 on line 7 while the program runs")
        rigroad.toggle_on(ide, 3)
        ide.wait_for("line 3's mark to go", lambda t: t if marks(t) == [] else None, 20)
        ide.activate()
        road.key("F5")
        if ide.wait_for("the program to run again", running, 30):
            rig.fail()
            rigroad.toggle_on(ide, 7)
            answered_while_out("breakpoint set while running", "(Running)")
            r.screenshot("breakpoint-set-under-way")
            the_loss("breakpoint-set")
rig.mend()
r.finish()
