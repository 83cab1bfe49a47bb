#!/usr/bin/env python3
"""Road test: a debug start over the emulated FT2232 rig's ARM7TDMI board when no target is
connected, so that the start connects the target it remembers first, while the probe is silent
(the rig's mute-on file: every read waits its whole time-out and fails) and while it answers.

data/forever.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir. As a user:
1. "Generic FT2232" is connected from the Targets window, then disconnected by its key
   (Ctrl+Alt+D, Debug > Target > Disconnect): the target is remembered, none is connected.
2. The probe is silent and F5 is pressed. While the start's connect waits for the probe the
   window answers: its dump comes again and again, the status bar saying "Connecting...", and
   the Debug menu opens with Stop Debugging and the target's Disconnect enabled and the starts
   disabled. Then one message tells that the probe stopped answering, no box comes, the
   indicator says Disconnected and no session starts.
3. F5 again on the silent probe, and Debug > Target > Disconnect while it connects: the request
   is taken at once, no box comes, the target ends Disconnected and no session starts.
4. The same with Stop Debugging (Shift+F5): the connect is cancelled, no session starts. Then
   Debug > Run Without Debugging: its connect waits the same way, and its failure is told.
5. The probe answers again: F5 connects the target and the session stops in main.
6. The probe goes silent and F10 is pressed: the box tells that the probe stopped answering and
   offers to connect again. Yes: while that connect waits for the silent probe the window
   answers, then the status bar tells the failure and no second box comes.
7. F5 on the silent probe, and the window closed while the start's connect waits: the program
   ends with status 0.

The window dump is answered by the window's own thread: each dump that comes while the connect
is under way is an event the window answered during it (no clock is read for that).

    check_ide_probe_debug_connect_road.py <dravoombrel> <source dir> <work dir>
"""
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
DISCONNECT = "Disconnect Target"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("arm7")

from rigroad import boxes, forever_editor, in_session, indicator, window_title


def connecting(text):
    return 'Connecting target interface "Generic FT2232"' in road.status(text) and not boxes(text)


def disconnected(text):
    done = "Disconnected" in (indicator(text) or "") and not in_session(text) and not connecting(text)
    return text if done and "Disconnecting" not in road.status(text) else None


def no_session_follows(what):
    """A second later: no session, no box, the target disconnected."""
    time.sleep(1)
    text = ide.dump()
    r.check(not boxes(text), f"{what}: boxes after the connect ended: {boxes(text)}")
    r.check(not in_session(text), f"{what}: a session started after the connect ended: {window_title(text)!r}")
    r.check("Disconnected" in (indicator(text) or ""), f"{what}: the target indicator says {indicator(text)!r}")
    return text


def f5_connecting(what):
    """F5 with no target connected: the start's connect is under way (the status bar says so)."""
    ide.activate()
    road.key("F5")
    # A box asking to build the project (built elsewhere) is answered No.
    return r.check(ide.wait_for(f"{what}: the start's connect to be under way",
                                lambda t: None if rigroad.answer_boxes(t) else t if connecting(t) else None, 30),
                   f"{what}: the status bar never said the start's connect is under way: {road.status(ide.last)!r}, "
                   f"boxes {boxes(ide.last)}")


def target_menu(what):
    """The Debug menu and its Target submenu while the connect waits: their items by plain text."""
    items = ide.open_menu("Debug")
    if not r.check(items, f"{what}: the Debug menu did not open while the connect waits"):
        return None, None
    target = next((i for i in items if road.plain(i["text"]) == "Target"), None)
    sub = None
    if r.check(target and target["submenu"], f"{what}: the Debug menu has no Target submenu: {items}"):
        road.move(*target["at"])
        sub = ide.wait_for(f"{what}: the Target submenu",
                           lambda t: next((e for n, e in road.popups(t) if road.plain(n) == "Target"), None), 10)
    return ({road.plain(i["text"]).rstrip("."): i for i in items},
            {road.plain(i["text"]).rstrip("."): i for i in sub or []})


# 1. Connected once, then disconnected by the key: the target is remembered.
rig.mend()
if not r.check(rigroad.connect_probe(r, ide), "the probe did not connect from the Targets window"):
    r.finish()
commands = road.commands(ide.dump())
r.check(commands.get("TargetDisconnect") == ("Ctrl+Alt+D", True),
        f"the target's Disconnect has no enabled key: {commands.get('TargetDisconnect')}")
ide.activate()
road.key("ctrl+alt+d")
if not r.check(ide.wait_for("the key's disconnection", disconnected, 30),
               f"Ctrl+Alt+D did not disconnect the target: {indicator(ide.last)!r} {road.status(ide.last)!r}"):
    r.finish()

# 2. F5 over the silent probe.
r.milestone("the probe silent, F5 with no target connected")
rig.fail()
if f5_connecting("F5"):
    rigroad.answered_while_silent(r, ide, "F5's connect", connecting)
    debug, target = target_menu("F5's connect")
    if debug:
        r.check(debug.get("Stop Debugging", {}).get("enabled"), f"Stop Debugging is disabled during the connect")
        started = [name for name in ("Go", "Start Debugging", "Run To Main") if debug.get(name, {}).get("enabled")]
        r.check(not started, f"starts enabled while the start's connect waits: {started}")
        r.check(target and target.get(DISCONNECT, {}).get("enabled"),
                f"Debug > Target has no enabled {DISCONNECT!r} during the connect: {sorted(target or {})}")
        r.screenshot("f5-connecting-menu")
    ide.close_menus()
    told = ide.wait_for("the message that the probe stopped answering",
                        lambda t: t if TOLD in road.status(t) else None, 120)
    r.screenshot("f5-connect-failed")
    if r.check(told, f"the status bar did not tell that the probe stopped answering: {road.status(ide.last)!r} "
                     f"{boxes(ide.last)}"):
        r.check(not boxes(told), f"boxes besides the status bar's message: {boxes(told)}")
        no_session_follows("F5 on the silent probe")

# 3. Debug > Target > Disconnect during the start's connect.
r.milestone("the probe silent, F5, Debug > Target > Disconnect")
if f5_connecting("F5 then Disconnect"):
    r.check(ide.menu("Debug", "Target", DISCONNECT), f"Debug > Target > {DISCONNECT} could not be chosen")
    taken = ide.wait_for("the disconnection to be taken",
                         lambda t: t if rigroad.disconnection_taken(road.status(t)) else None, 30)
    r.check(taken and not boxes(taken), f"the menu's disconnection was not taken at once, or came with a box: "
                                        f"{road.status(ide.last)!r} {boxes(ide.last)}")
    done = ide.wait_for("the connect to end after the disconnection", disconnected, 90)
    if r.check(done, "the connect did not end after the menu's disconnection"):
        text = no_session_follows("Disconnect during F5's connect")
        r.check(road.status(text).startswith('Cancelled the connection of target interface "Generic FT2232"'),
                f"the status bar after the disconnection: {road.status(text)!r}")

# 4. Stop Debugging during the start's connect.
r.milestone("the probe silent, F5, Shift+F5")
if f5_connecting("F5 then Stop Debugging"):
    road.key("shift+F5")
    done = ide.wait_for("the connect to end after Stop Debugging", disconnected, 90)
    if r.check(done, "the connect did not end after Stop Debugging"):
        no_session_follows("Stop Debugging during F5's connect")

# 4b. Debug > Run Without Debugging over the silent probe: its connect waits on the worker too.
r.milestone("the probe silent, Debug > Run Without Debugging")
ide.activate()
if r.check(ide.menu("Debug", "Run Without Debugging"), "Debug > Run Without Debugging could not be chosen"):
    r.check(ide.wait_for("the run's connect to be under way",
                         lambda t: None if rigroad.answer_boxes(t) else t if connecting(t) else None, 30),
            f"the status bar never said the run's connect is under way: {road.status(ide.last)!r} {boxes(ide.last)}")
    rigroad.answered_while_silent(r, ide, "the run's connect", connecting)
    told = ide.wait_for("the run's connect to fail", lambda t: t if TOLD in road.status(t) and not connecting(t)
                        else None, 120)
    if r.check(told, f"the status bar did not tell the run's failed connect: {road.status(ide.last)!r}"):
        no_session_follows("Run Without Debugging on the silent probe")

# 5. F5 over the answering probe: connected, and the session stops in main.
r.milestone("the probe answers, F5")
rig.mend()
ide.activate()
road.key("F5")
deadline = time.time() + 90
stopped = None
while time.time() < deadline and not stopped:
    text = ide.dump()
    if text and rigroad.answer_boxes(text):
        time.sleep(0.3)
        continue
    if text and "(Stopped)" in window_title(text) and (forever_editor(text) or {}).get("execution", 0) > 0:
        stopped = text
    time.sleep(0.2)
r.screenshot("f5-stopped-in-main")
if not r.check(stopped, f"F5 from disconnected did not stop in main: {window_title(ide.last)!r} "
                        f"{road.status(ide.last)!r} {boxes(ide.last)}"):
    r.finish()
r.check("Generic FT2232" in (indicator(stopped) or ""), f"the indicator in main: {indicator(stopped)!r}")

# 6. The loss box's "connect again" over the silent probe.
r.milestone("stopped in main; the probe silent, F10, connect again")
rig.fail()
ide.activate()
road.key("F10")
lost = ide.wait_for("the box that tells the probe stopped answering", lambda t: rigroad.loss_box(t, TOLD), 120)
if r.check(lost, f"no box told that the probe stopped answering: {boxes(ide.last)}"):
    ide.click_button("Target Connection", "Yes")
    r.check(ide.wait_for("the new connect to be under way", lambda t: t if connecting(t) else None, 30),
            f"the status bar never said the new connect is under way: {road.status(ide.last)!r} {boxes(ide.last)}")
    rigroad.answered_while_silent(r, ide, "connect again", connecting)
    r.screenshot("reconnecting")
    told = ide.wait_for("the new connect's failure", lambda t: t if TOLD in road.status(t) and not connecting(t)
                        else None, 120)
    if r.check(told, f"the status bar did not tell the new connect's failure: {road.status(ide.last)!r}"):
        no_session_follows("connect again on the silent probe")

# 7. The window closed while a start's connect waits on the silent probe: the program ends.
r.milestone("the probe silent, F5, the window closed")
if f5_connecting("F5 then exit"):
    status = ide.exit(60)
    r.check(status == 0, f"the program closed during the start's connect ended with {status!r}: "
                         f"{ide.errors()[-2000:]}")
r.finish()
