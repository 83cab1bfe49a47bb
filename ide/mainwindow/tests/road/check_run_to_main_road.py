#!/usr/bin/env python3
"""Run-control commands from a stop in a debug session, used by the mouse and keys in the real
IDE on a copy of the hello-cm3 example, built (F7), the ARM Simulator connected from the Targets
window and started (F5), stopped in main:

- main.c closed (File > Close) and opened again (Ctrl+O): the reopened editor shows the
  execution line of the stop at once, on the line of the stop;
- two Debug > Step Over move the stop past main's first line and main.c gets an edit it keeps
  unsaved; Debug > Run To Main then runs the program again from its start and stops at the
  start of main, asking for no build (none can be made while debugging): the title says "(Stopped)",
  the execution line is main's first stop line again, and no question or message box shows
  (where it let the program run on, the title stayed "(Running)").

    check_run_to_main_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, encoding="utf-8") as f:
    original = f.read()
ide = r.start_ide(solution)
first = ide.build_and_stop_in_main(os.path.join(folder, "THUMB Debug", "hello.elf"), main_c)


def stopped(text):
    return road.stopped_in(text, main_c)


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


first_line = road.editors(first)[main_c]["execution"]
r.milestone(f"stopped in main on line {first_line}")
r.screenshot("stopped-in-main")

# Closed and opened again, main.c shows where the program stands.
editor = road.editors(first)[main_c]
if not editor["focus"]:
    road.click(editor["x"] + 1, editor["y"])
    ide.wait_for("main.c to take the keyboard", lambda t: (road.editors(t).get(main_c) or {}).get("focus"), 10)
ide.menu("File", "Close")
ide.wait_for("main.c to close", lambda t: main_c not in road.editors(t), 15)
reopened = ide.open_file(main_c)
r.screenshot("reopened-while-stopped")
r.check(reopened and reopened["execution"] == first_line,
        f"main.c opened again while stopped shows the execution line {reopened and reopened['execution']}, "
        f"not {first_line}")

# Past main's first line, then Run To Main.
for n in range(2):
    before = (road.editors(ide.dump()).get(main_c) or {}).get("execution")
    ide.menu("Debug", "Step Over")
    ide.wait_for(f"step {n + 1} to stop past line {before}",
                 lambda t: stopped(t) and road.editors(t)[main_c]["execution"] != before, 30)
moved = (road.editors(ide.last).get(main_c) or {}).get("execution")
r.check(moved and moved != first_line, f"two Step Over left the execution line on {moved}")
# An edit of main.c not saved (the program in the target is the one built before): Run To Main
# needs no build, and asks nothing.
editor = road.editors(ide.dump()).get(main_c) or {}
if editor and not editor["focus"]:
    road.click(editor["x"] + 1, editor["y"])
    ide.wait_for("main.c to take the keyboard", lambda t: (road.editors(t).get(main_c) or {}).get("focus"), 10)
road.key("ctrl+Home")
road.type_text("/* edited while stopped */ ")
r.check(ide.wait_for("main.c to show its edit", lambda t: "  modified" in t.split(f"editor {main_c} ", 1)[-1]
                     .split("\neditor ", 1)[0], 10), "main.c takes no edit while stopped")
ide.menu("Debug", "Run To Main")
back = ide.wait_for(f"the stop at the start of main (line {first_line}) again",
                    lambda t: t if stopped(t) and road.editors(t)[main_c]["execution"] == first_line
                    or road.has_window(t, "OmbrelMessageBox") else None, 60)
r.screenshot("run-to-main")
if back:
    r.check(not road.has_window(back, "OmbrelMessageBox"),
            f"Run To Main while stopped showed a box: {road.box_text(back)}")
    r.check(stopped(back) and road.editors(back)[main_c]["execution"] == first_line,
            f"Run To Main: the title is {title(back)!r}, the execution line "
            f"{(road.editors(back).get(main_c) or {}).get('execution')}")
else:
    r.fail(f"after Run To Main the title is {title(ide.last)!r}")

ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: "(Stopped)" not in title(t) and "(Running)" not in title(t), 30)
# The end asks about the unsaved edit; Save All writes it and the program ends.
ide.activate()
road.key("alt+F4")
if ide.wait_for("the question about unsaved edits", lambda t: road.has_window(t, "OmbrelMessageBox"), 20):
    ide.click_button("DravoOmbrel", "Save All")
try:
    status = ide.process.wait(timeout=30)
except Exception:
    status = None
r.check(status == 0, f"the IDE did not end with status 0 after Save All: {status}")
expected = ("/* edited while stopped */ " + original).encode()
r.check(road.wait_file(main_c, expected) == expected, "Save All at the end did not save main.c's edit exactly")
r.finish()
