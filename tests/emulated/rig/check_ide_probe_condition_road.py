#!/usr/bin/env python3
"""Road test: a conditional breakpoint over the emulated FT2232 rig (an ARM7TDMI board running
data/forever.c, a loop that adds twice(1) to the global counter, so that counter is even and
grows by 2 each turn) in the real IDE. The rig writes down every probe transfer the IDE's main
thread (the window's) makes while the test watches. As a user:

1. "Generic FT2232" is connected and Debug > Start Debugging stops in main; counter is typed
   into Watch 1. F9 on line 3 (twice's body); from the row's context menu in the Breakpoints
   window its Properties, and "counter >= 1000000" is typed as its Condition: the row stays
   enabled, and F5 runs the program on past the hits (the condition never holds this soon).
2. While the program runs, the Condition is typed again: "!(counter % 64 + (counter < 200))" (counter a multiple of 64, from 200 on).
   The program stops on line 3, and Watch 1 shows a counter for which the condition holds (the
   breakpoint was planted by the target worker in turn, its condition evaluated at each hit).
3. F5 again: the next stop is 64 further on, the next turn where the condition holds.
The window's thread made no probe transfer from the first F9 on.

    check_ide_probe_condition_road.py <dravoombrel> <source dir> <work dir>
"""
import time

import rigroad
import road
from rigroad import boxes, window_title, watched_value

TOLD = "The probe Generic FT2232 stopped answering"
NEVER = "counter >= 1000000"
# Typed key by key and stored on Return.
SOMETIMES = "!(counter % 64 + (counter < 200))"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r, window_log=True)
ide = rig.start("condition")
connect_probe, start_in_main, loss_box, check_the_loss = rigroad.session_checks(r, lambda: ide, TOLD)


def type_condition(condition):
    shown = road.open_breakpoint_properties(r, ide, "forever.c, line 3")
    if not shown:
        return None
    cells, at = road.property_row(shown, "Condition")
    road.click(*at)
    road.key("ctrl+a")
    road.type_text(condition)
    road.key("Return")
    return ide.wait_for(f"the Condition property to read {condition!r}",
                        lambda t: t if road.property_text(t, "Condition") == condition else None, 15)


def running(text):
    return text if "(Running)" in window_title(text) and not boxes(text) else None


def stop_on_line_3(what):
    """The stop on line 3, then Watch 1's counter read at it: its value, or None."""
    hit = ide.wait_for(f"{what}: the stop on line 3",
                       lambda t: t if "(Stopped)" in window_title(t) and not boxes(t)
                       and (rigroad.forever_editor(t) or {}).get("execution") == 3 else None, 90)
    if not hit:
        return None
    ide.debug_window("Watch 1")
    shown = ide.wait_for(f"{what}: counter in Watch 1", lambda t: t if watched_value(t) is not None else None, 60)
    return watched_value(shown) if shown else None


def holds(value):
    return value is not None and value % 64 == 0 and value >= 200


shown = rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
r.check(shown and watched_value(shown) is not None, "Watch 1 shows no counter in main")

# 1. The breakpoint with a condition that does not hold yet; the program runs on past its hits.
r.milestone("F9 on line 3 with a condition that does not hold; F5")
rig.watch_window_thread()
ide.activate()
rigroad.toggle_on(ide, 3)
ide.wait_for("line 3's mark", lambda t: t if (rigroad.forever_editor(t) or {}).get("breakpoints") == [3] else None, 30)
r.check(type_condition(NEVER), f"the Condition property does not read {NEVER!r}")
r.screenshot("condition-never")
ide.activate()
road.key("F5")
r.check(ide.wait_for("the program to run", running, 30), f"F5 did not run the program: {window_title(ide.last)!r}")
time.sleep(3)
still = ide.dump()
r.check(running(still), f"the program stopped though {NEVER!r} does not hold: {window_title(still)!r}, "
                        f"execution line {(rigroad.forever_editor(still) or {}).get('execution')}, boxes {boxes(still)}")

# 2. The condition typed again while the program runs.
r.milestone("the condition typed again while the program runs")
r.check(type_condition(SOMETIMES), f"the Condition property does not read {SOMETIMES!r}")
first = stop_on_line_3("the new condition")
r.screenshot("stopped-where-the-condition-holds")
r.check(holds(first), f"the program stopped on line 3 with counter {first}, where {SOMETIMES!r} does not hold")

# 3. F5 again: the next turn where it holds.
r.milestone("F5: the next hit where the condition holds")
if first is not None:
    ide.activate()
    road.key("F5")
    ide.wait_for(f"F5 again: the stop on line 3 with counter {first + 64}",
                 lambda t: t if "(Stopped)" in window_title(t) and not boxes(t)
                 and (rigroad.forever_editor(t) or {}).get("execution") == 3
                 and watched_value(t) == first + 64 else None, 90)
made = rig.window_thread_transfers()
r.check(not made, f"the window's thread made {len(made)} probe transfer(s) itself (first {made[:4]})")
off = rigroad.evaluations_off_window(ide.dump())
r.check(off == 0, f"the debugger evaluated {off} time(s) off the window's thread")
r.finish()
