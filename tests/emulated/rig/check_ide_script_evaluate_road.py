#!/usr/bin/env python3
"""Road test: Debug.evaluate in a target script that runs on the target worker, in the real IDE
over the emulated FT2232 rig (an ARM7TDMI board running data/forever.c, a loop that adds
twice(1) to the global counter). The project's run script (the one each run of the program runs
first, on the worker) does nothing until the test arms it (a file); armed, it says it waits (a
file it writes with DWSys), waits with Ombrel.Delay until the test lets it go (another file),
says it reads, and writes Debug.evaluate('counter') into a file. The rig writes down every probe
transfer the IDE's main thread (the window's) makes while the test watches. As a user:

1. "Generic FT2232" is connected, Debug > Start Debugging stops in main, F9 on line 3 (twice's
   body) and F5 twice: the program stops on line 3 with Watch 1's counter at 2.
2. Armed and let go, F5: the script's Debug.evaluate wrote the counter the stop showed (the
   debugger's answer, from the board), and the program stops on line 3 again, counter 2 further.
   The window's thread made no probe transfer meanwhile.
3. Armed, F5: once the script waits, the probe goes silent and the script is let go; once it
   says it reads, its evaluation's read waits on the probe. From then on the window answers its
   dumps (3 or more), then one box says "The probe Generic FT2232 stopped answering" and the
   target shows disconnected.

A dump answered while the read waits is an event the window answered during it (no clock is read
for that).

    check_ide_script_evaluate_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import time

import rigroad
import road
from rigroad import boxes, window_title, watched_value

TOLD = "The probe Generic FT2232 stopped answering"
CAPTION = "Target Connection"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r, window_log=True)
armed = os.path.join(r.work, "script-armed")
waiting = os.path.join(r.work, "script-waits")
go = os.path.join(r.work, "script-go")
reading = os.path.join(r.work, "script-reads")
answer = os.path.join(r.work, "script-answer")
script = (f"if (DWSys.fileExists('{armed}')) {{ DWSys.writeStringToFile('{waiting}', 'waiting'); "
          f"while (!DWSys.fileExists('{go}')) Ombrel.Delay(20); "
          f"DWSys.writeStringToFile('{reading}', 'reading'); "
          f"DWSys.writeStringToFile('{answer}', '' + Debug.evaluate('counter')); }}")
ide = rig.start("evaluate", go_script=script)
connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def at_line_3(text, counter):
    return text if ("(Stopped)" in window_title(text) and not boxes(text)
                    and (rigroad.forever_editor(text) or {}).get("execution") == 3
                    and watched_value(text) == counter) else None


def go_to_line_3(what, counter):
    """F5 (Watch 1 in front), then the stop on line 3 with Watch 1's counter at counter (a stop
    comes too soon for the dumps to see the program run): the counter the stop shows."""
    ide.debug_window("Watch 1")
    ide.activate()
    road.key("F5")
    ide.wait_for(f"{what}: the stop on line 3 with counter {counter}", lambda t: at_line_3(t, counter), 60)
    return watched_value(ide.last)


# 1. Stopped on line 3 with counter 2.
remove(armed, waiting, go, reading, answer)
rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
r.milestone("F9 on line 3, F5 twice")
rigroad.toggle_on(ide, 3)
ide.wait_for("line 3's mark", lambda t: t if (rigroad.forever_editor(t) or {}).get("breakpoints") == [3] else None, 30)
go_to_line_3("the first hit", 0)
before = go_to_line_3("the second hit", 2)

# 2. The script's Debug.evaluate over the answering probe.
r.milestone("armed and let go: F5, the run script evaluates counter")
rig.watch_window_thread()
open(armed, "w").close()
open(go, "w").close()
after = go_to_line_3("the armed run", 4)
r.screenshot("evaluated")
said = open(answer).read() if os.path.exists(answer) else None
r.check(said == str(before), f"the run script's Debug.evaluate('counter') wrote {said!r}, the stop showed {before}")
made = rig.window_thread_transfers()
r.check(not made, f"the window's thread made {len(made)} probe transfer(s) itself (first {made[:4]})")
off = rigroad.evaluations_off_window(ide.dump())
r.check(off == 0, f"the debugger evaluated {off} time(s) off the window's thread")

# 3. The script's Debug.evaluate on the silent probe.
r.milestone("armed: F5, the probe goes silent under the script's evaluation")
remove(waiting, go, reading, answer)
ide.activate()
road.key("F5")
deadline = time.time() + 60
while time.time() < deadline and not os.path.exists(waiting):
    time.sleep(0.05)
if r.check(os.path.exists(waiting), "the run script never said it waits"):
    rig.fail()
    open(go, "w").close()
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(reading):
        time.sleep(0.05)
    if r.check(os.path.exists(reading), "the run script never said it reads"):
        rigroad.answered_while_silent(r, ide, "the script's evaluation on the silent probe", lambda t: not boxes(t))
        r.screenshot("evaluation-waits-on-probe")
        rigroad.loss_told_once(r, ide, "evaluation", TOLD, CAPTION)
        time.sleep(1)
        r.check(not boxes(ide.dump()), f"a second box after the loss: {boxes(ide.last)}")
rig.mend()
r.finish()
