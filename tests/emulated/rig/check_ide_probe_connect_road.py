#!/usr/bin/env python3
"""Road test: connecting the real IDE to the emulated FT2232 rig's ARM7TDMI board while its probe
is silent (the rig's mute-on file: every read waits its whole time-out and fails), then while it
answers.

data/forever.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir. As a user:
1. The probe is silent and "Generic FT2232" is double-clicked in the Targets window. While the
   connect waits for the probe the window answers: its dump comes again and again, the status
   bar saying "Connecting..." with no box. Then the status bar tells that the probe stopped
   answering, the target indicator says Disconnected, and no box comes.
2. Connected again while silent, Disconnect from the Targets window's context menu is taken at
   once (the status bar says it waits for the probe's transfer), no box comes and the target
   ends Disconnected; the status bar says the connection was cancelled (its failure is not told).
3. The probe answers again and is double-clicked: the status bar says it connected, the
   indicator names the core, and Debug > Start Debugging stops in main.

The window dump is answered by the window's own thread: each dump that comes while the connect
is under way is an event the window answered during it (no clock is read for that).

    check_ide_probe_connect_road.py <dravoombrel> <source dir> <work dir>
"""
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
ide = rig.start("arm7")

from rigroad import boxes, indicator


def connecting(text):
    return 'Connecting target interface "Generic FT2232"' in road.status(text) and not boxes(text)


# 1. A connect over the silent probe.
text = ide.dump()
target = rigroad.target_row(text)
if not target:
    where = road.frame(text, class_name="ARMDravoOmbrelWindow")
    if where:
        road.click(where[0] + where[2] // 2, where[1] + 8, repeat=2)
    text = ide.wait_for("the Targets window to show Generic FT2232",
                        lambda t: t if rigroad.target_row(t) else None, 20)
    target = rigroad.target_row(text) if text else None
if not r.check(target, "the Targets window lists no Generic FT2232"):
    r.finish()
rig.fail()
road.click(*target, repeat=2)
r.check(ide.wait_for("the connect to be under way", lambda t: t if connecting(t) else None, 30),
        f"the status bar never said the connect is under way: {road.status(ide.last)!r}")
rigroad.answered_while_silent(r, ide, "connect", connecting)
r.screenshot("connecting")
told = ide.wait_for("the message that the probe stopped answering",
                    lambda t: t if TOLD in road.status(t) else None, 120)
r.screenshot("connect-failed")
if r.check(told, f"the status bar did not tell that the probe stopped answering: {road.status(ide.last)!r}"):
    r.check(not boxes(told), f"boxes besides the status bar's message: {boxes(told)}")
    r.check("Disconnected" in (indicator(told) or ""), f"the target indicator says {indicator(told)!r}")
    time.sleep(1)
    r.check(not boxes(ide.dump()), f"boxes after the failed connect's message: {boxes(ide.last)}")

# 2. Disconnect from the Targets window while a connect waits on the silent probe: taken at once,
# the connect ends with no box and the target disconnected.
target = rigroad.target_row(ide.dump())
if r.check(target, "the Targets window lists no Generic FT2232 after the failed connect"):
    road.click(*target, repeat=2)
    r.check(ide.wait_for("the second connect to be under way", lambda t: t if connecting(t) else None, 30),
            f"the status bar never said the second connect is under way: {road.status(ide.last)!r}")
    road.click(*target, button=3)
    items = ide.wait_for("the target's context menu", lambda t: next((m[1] for m in road.popups(t) if m[1]), None), 20)
    item = next((i for i in items or [] if road.plain(i["text"]).startswith("Disconnect")), None)
    if r.check(item and item["enabled"], f"the context menu has no enabled Disconnect during the connect: {items}"):
        road.click(*item["at"])
        taken = ide.wait_for("the disconnection to be taken",
                             lambda t: t if rigroad.disconnection_taken(road.status(t)) else None, 60)
        r.check(taken and not boxes(taken), f"the disconnection was not taken at once, or came with a box: "
                                            f"{road.status(ide.last)!r} {boxes(ide.last)}")
        r.screenshot("disconnect-taken")
        done = ide.wait_for("the target to be disconnected",
                            lambda t: t if "Disconnected" in (indicator(t) or "") and not connecting(t)
                            and "Disconnecting" not in road.status(t) else None, 90)
        if r.check(done, "the connect did not end after the disconnection"):
            time.sleep(1)
            text = ide.dump()
            r.check(not boxes(text), f"boxes after the disconnection: {boxes(text)}")
            r.check(road.status(text).startswith('Cancelled the connection of target interface "Generic FT2232"'),
                    f"the status bar after the disconnection: {road.status(text)!r}")

# 3. A connect over the probe that answers again.
rig.mend()
if r.check(rigroad.connect_probe(r, ide), "the probe did not connect once it answered"):
    r.check("Generic FT2232" in (indicator(ide.dump()) or ""), f"the indicator after the connect: {indicator(ide.last)!r}")
    r.check(rigroad.start_in_main(ide), "the session did not stop in main")
r.finish()
