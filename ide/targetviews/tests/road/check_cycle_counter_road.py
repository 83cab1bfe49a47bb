#!/usr/bin/env python3
"""The status bar's instruction counter in the real IDE, used by the mouse as a user does, on a
copy of the hello-cm3 example, built (F7), the ARM Simulator connected from the Targets window
and started (F5), stopped in main:

- before any target is connected the counter's field is not shown;
- stopped in main it shows the instructions run since the start: as many as gdb-multiarch's
  stepi takes from the reset to main (the address arm-none-eabi-nm gives) on qemu-system-arm
  running the same ELF; each Debug > Step Over adds to it;
- its context menu offers Start, Pause and Reset Cycle Counter; paused, a Step Over leaves the
  count as it was; started again the next Step Over adds to it once more;
- a double click on the field sets it to 0 Instructions, and the next Step Over counts from there;
- paused, Stop Debugging keeps the field; a new start (F5) counts from the reset again: the stop
  in main shows gdb's count once more, and a Step Over adds to it;
- Debug > Target > Disconnect Target takes the field away.

    check_cycle_counter_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "gdb-multiarch", "qemu-system-arm", "arm-none-eabi-nm"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
ide = r.start_ide(solution)

FIELD = "timer-indicator"


def count(text):
    """The instructions the field shows, or None when it is not shown."""
    shown = road.status_field(text, FIELD)
    m = re.fullmatch(r"([\d,]+) Instructions", (shown or "").strip())
    return int(m.group(1).replace(",", "")) if m else None


def field_menu(text):
    return next((items for title, items in road.popups(text) if any(i["text"] == "Pause Cycle Counter" for i in items)),
                None)


def step_over():
    before = (road.editors(ide.dump()).get(main_c) or {}).get("execution")
    ide.menu("Debug", "Step Over")
    return ide.wait_for(f"the step past line {before}",
                        lambda t: t if road.stopped_in(t, main_c) and road.editors(t)[main_c]["execution"] != before
                        else None, 30)


def shown_count(what, predicate):
    """The dump once the field's count satisfies the predicate (the counter is read every third
    of a second and at a stop)."""
    return ide.wait_for(what, lambda t: t if count(t) is not None and predicate(count(t)) else None, 15)


def choose_in_field_menu(entry):
    at = road.status_field_at(ide.dump(), FIELD)
    if not r.check(at, "the counter's field has no place in the status bar"):
        return False
    road.click(*at, button=3)
    items = ide.wait_for("the counter's context menu", field_menu, 10)
    if not items:
        return False
    item = next((i for i in items if i["text"] == entry), None)
    if not r.check(item and item["enabled"], f"the counter's menu offers no enabled {entry!r}: {items}"):
        road.key("Escape")
        return False
    road.click(*item["at"])
    return ide.wait_for("the counter's menu to close", lambda t: field_menu(t) is None, 10) is not None


idle = ide.dump()
r.check(count(idle) is None and road.status_field(idle, FIELD) is None,
        f"with no target the counter's field shows {road.status_field(idle, FIELD)!r}")

first = ide.build_and_stop_in_main(elf, main_c)

# gdb on qemu: the instructions from the reset to main, one stepi at a time.
nm = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
main_at = next((int(m.group(1), 16) for m in re.finditer(r"^([0-9a-f]+) T main$", nm, re.M)), None)
r.check(main_at is not None, f"arm-none-eabi-nm lists no main: {nm}")
script = os.path.join(r.work, "oracle.gdb")
with open(script, "w") as f:
    f.write("\n".join([
        "set confirm off", "set pagination off",
        'target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"',
        "set $n = 0", f"while (((unsigned) $pc) & ~1) != {main_at or 0} && $n < 100000", "stepi", "set $n = $n + 1", "end",
        'printf "@@count %d\\n", $n', "kill"]) + "\n")
oracle = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                        timeout=120).stdout
m = re.search(r"@@count (\d+)", oracle)
gdb_count = int(m.group(1)) if m else None
r.check(gdb_count and gdb_count < 100000, f"gdb's stepi did not reach main: {oracle}")
at_main = shown_count("the instructions run to main in the status bar", lambda n: n > 0)
r.screenshot("counter-in-main")
if not at_main:
    r.fail(f"stopped in main the counter's field shows {road.status_field(ide.last, FIELD)!r}")
    r.finish()
n0 = count(at_main)
r.milestone(f"stopped in main after {n0} instructions (gdb's stepi: {gdb_count})")
r.check(n0 == gdb_count, f"stopped in main the counter shows {n0} instructions, gdb's stepi from the reset takes {gdb_count}")

step_over()
stepped = shown_count(f"the count past {n0}", lambda n: n > n0)
n1 = count(stepped) if stepped else None
r.check(n1 and n1 > n0, f"a Step Over left the count at {n1} (was {n0})")

# Paused: a step is not counted.
if choose_in_field_menu("Pause Cycle Counter") and n1:
    step_over()
    paused = ide.dump()
    r.check(count(paused) == n1, f"paused, a Step Over changed the count from {n1} to {count(paused)}")
    # The menu offers Start now, and Pause no more.
    at = road.status_field_at(paused, FIELD)
    road.click(*at, button=3)
    items = ide.wait_for("the counter's context menu", field_menu, 10) or []
    enabled = {i["text"]: i["enabled"] for i in items}
    r.check(enabled.get("Start Cycle Counter") and not enabled.get("Pause Cycle Counter"),
            f"paused, the counter's menu offers {enabled}")
    road.key("Escape")
    ide.wait_for("the counter's menu to close", lambda t: field_menu(t) is None, 10)
    if choose_in_field_menu("Start Cycle Counter"):
        step_over()
        started = shown_count(f"the count past {n1} once started", lambda n: n > n1)
        r.check(started, f"started again, a Step Over left the count at {count(ide.last)} (was {n1})")

# A double click sets the count to 0; the next step counts from there.
at = road.status_field_at(ide.dump(), FIELD)
if r.check(at, "the counter's field is gone while stopped"):
    road.click(*at, repeat=2)
    reset = shown_count("the count to read 0 after a double click", lambda n: n == 0)
    r.screenshot("counter-reset")
    r.check(reset, f"a double click left the count at {count(ide.last)}")
    step_over()
    after = shown_count("the count of one Step Over from 0", lambda n: n > 0)
    if after and n1:
        r.check(count(after) < n0 + n1, f"from 0 one Step Over counted {count(after)}, more than all before it")

# Paused, then the session ended and started again: the new start counts from the reset again.
choose_in_field_menu("Pause Cycle Counter")
ide.menu("Debug", "Stop Debugging")
ended = ide.wait_for("the debugging to stop", lambda t: t if not road.in_session(t) else None, 30)
r.check(ended and count(ended) is not None, "the counter's field went with the session's end")
road.key("F5")
ide.wait_for("the second stop in main", lambda t: road.stopped_in(t, main_c), 90)
again = shown_count(f"the count of the second start ({gdb_count})", lambda n: n == gdb_count)
r.check(again, f"the second start in main shows {count(ide.last)} instructions, gdb's stepi takes {gdb_count}")
step_over()
r.check(shown_count("the second start's step counted", lambda n: n > (gdb_count or 0)),
        f"after the second start a Step Over left the count at {count(ide.last)}: it did not count again")
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop again", lambda t: t if not road.in_session(t) else None, 30)
ide.menu("Debug", "Target", "Disconnect Target")
gone = ide.wait_for("the counter's field to go with the target",
                    lambda t: t if road.target_indicator(t) == "Disconnected" and road.status_field(t, FIELD) is None
                    else None, 20)
r.check(gone, f"disconnected, the counter's field shows {road.status_field(ide.last, FIELD)!r}")
r.check(ide.exit() == 0, "the IDE did not end with status 0")
r.finish()
