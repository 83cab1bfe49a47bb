#!/usr/bin/env python3
"""A breakpoint's condition typed key by key while the program runs, in the real IDE on the ARM
Simulator. On a copy of the hello-cm3 example whose main counts for ever (counter += 2 each
turn), built (F7) and started (F5), stopped in main:

- F9 on the loop's body, and "counter < 0" (never true) as the breakpoint's Condition in the
  Properties Window (the row's context menu in the Breakpoints window); F5 runs the program.
- While it runs, the Condition is typed again key by key: "counter" first (true at every hit
  after the first), a pause, then the rest, " % 64 == 0", and another pause: the program runs
  on all along. Return: it stops on the line, and the Locals window's counter is a multiple of
  64 (and not 0: the stop came after the program ran on).
- The user goes on typing after the stop ("zz", then Escape): the keys stay in the Condition's line
  edit, which gives back the condition stored. The source file is unchanged on disk and in its
  editor (not modified, the breakpoint still on its line), and the Condition reads the condition.

Screenshots of each step go into the work directory.

    check_condition_typing_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import time

import road

PROGRAM = """/* Counts for ever; the breakpoint goes on the loop's body. */
int twice(int x) { return 2 * x; }
int main(void)
{
    volatile int counter = 0;
    for (;;)
        counter += twice(1);
}
"""
BP_LINE = 7
NEVER = "counter < 0"
CONDITION = "counter % 64 == 0"
PREFIX = "counter"

r = road.Road(tools=("xdotool", "import"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, "w", encoding="utf-8") as f:
    f.write(PROGRAM)
with open(main_c, "rb") as f:
    on_disk = f.read()


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def running(text):
    return text if "(Running)" in title(text) else None


def stopped_on_line(text):
    return text if "(Stopped)" in title(text) and road.editor_of(text, main_c).get("execution") == BP_LINE else None


def modified(text):
    """Whether the dump marks main.c's editor as holding unsaved edits."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(f"editor {main_c} "):
            for below in lines[i + 1:]:
                if not below.startswith("  "):
                    break
                if below == "  modified":
                    return True
    return False


def start_condition_edit():
    """The Condition row clicked and its text selected, ready for the keys."""
    shown = road.open_breakpoint_properties(r, ide, f"main.c, line {BP_LINE}")
    if not shown:
        return False
    _, at = road.property_row(shown, "Condition")
    road.click(*at)
    time.sleep(0.3)
    road.key("ctrl+a")
    return True


ide = r.start_ide(solution)
ide.build_and_stop_in_main(os.path.join(folder, "THUMB Debug", "hello.elf"), main_c)
ide.go_to_line(main_c, BP_LINE)
road.key("F9")
marked = ide.wait_for(f"the breakpoint on line {BP_LINE}",
                      lambda t: t if BP_LINE in road.editor_of(t, main_c).get("breakpoints", []) else None, 20)
# The lines the margin marks for it (its address begins the loop's line too).
marks = road.editor_of(marked or "", main_c).get("breakpoints")

# A condition that never holds; the program runs on past the hits.
if start_condition_edit():
    road.type_text(NEVER)
    road.key("Return")
    ide.wait_for(f"the Condition to read {NEVER!r}", lambda t: road.property_text(t, "Condition") == NEVER, 15)
ide.activate()
road.key("F5")
r.check(ide.wait_for("the program to run", running, 30), f"F5 did not run the program: {title(ide.last)!r}")

# The condition typed again while the program runs: a prefix that holds, a pause, the rest.
r.milestone("the condition typed key by key while the program runs")
if start_condition_edit():
    road.type_text(PREFIX, delay=120)
    time.sleep(3)
    typing = ide.dump()
    r.screenshot("prefix-typed")
    r.check(running(typing), f"the program stopped while {PREFIX!r} was being typed: {title(typing)!r}, execution "
                             f"line {road.editor_of(typing, main_c).get('execution')}")
    r.check(road.property_text(typing, "Condition") == PREFIX,
            f"the Condition's editor reads {road.property_text(typing, 'Condition')!r} after the keys {PREFIX!r}")
    road.type_text(CONDITION[len(PREFIX):], delay=120)
    time.sleep(2)
    typed = ide.dump()
    r.screenshot("condition-typed")
    r.check(running(typed), f"the program stopped before Return: {title(typed)!r}")
    r.check(road.property_text(typed, "Condition") == CONDITION,
            f"the Condition's editor reads {road.property_text(typed, 'Condition')!r} after the keys {CONDITION!r}")
    road.key("Return")
    stop = ide.wait_for(f"the stop on line {BP_LINE} with counter in the Locals window",
                        lambda t: t if stopped_on_line(t) and road.leading_number(road.locals_value(t, "counter"))
                        is not None else None, 60)
    r.screenshot("stopped-where-the-condition-holds")
    counter = road.leading_number(road.locals_value(stop or "", "counter"))
    r.check(counter is not None and counter > 0 and counter % 64 == 0,
            f"Return on {CONDITION!r} stopped with counter {counter}")

    # The user goes on typing: the keys stay where the user types.
    road.type_text("zz", delay=60)
    time.sleep(1)
    road.key("Escape")
    time.sleep(1)
    after = ide.dump()
    r.screenshot("typed-on-after-the-stop")
    r.check(not modified(after), f"main.c's editor holds unsaved edits after the stop: "
                                 f"{road.editor_of(after, main_c)}")
    r.check(road.editor_of(after, main_c).get("breakpoints") == marks,
            f"main.c's margin marks breakpoints on {road.editor_of(after, main_c).get('breakpoints')}, after F9 on "
            f"{marks}")
    r.check(not road.editor_of(after, main_c).get("focus"), "main.c's editor took the keyboard after the stop")
    r.check(road.property_text(after, "Condition") == CONDITION,
            f"the Condition reads {road.property_text(after, 'Condition')!r} after 'zz' and Escape")

with open(main_c, "rb") as f:
    r.check(f.read() == on_disk, "main.c changed on disk")
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
with open(main_c, "rb") as f:
    r.check(f.read() == on_disk, "main.c changed on disk by the end")
r.finish()
