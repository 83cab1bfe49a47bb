#!/usr/bin/env python3
"""Debug > Run To Cursor in the real IDE from a stop in main, on a copy of the hello-cm3 example
built (F7), the ARM Simulator connected from the Targets window and started (F5):
- the caret on the last line of main.c, after every line that has code: Run To Cursor says
  that the line has no code, the program stays stopped where it was and the IDE goes on;
- the caret on a line of main's code further on: Run To Cursor stops there.

    check_run_to_cursor_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, encoding="utf-8") as f:
    lines = f.read().split("\n")
ide = r.start_ide(solution)
first = ide.build_and_stop_in_main(os.path.join(folder, "THUMB Debug", "hello.elf"), main_c)
stop_line = road.editors(first)[main_c]["execution"]

# The caret after the last line with code (Ctrl+End: the file's last line).
editor = road.editors(first)[main_c]
road.click(editor["x"], editor["y"])
road.key("ctrl+End")
ide.wait_for("the caret on the last line", lambda t: (road.editors(t).get(main_c) or {}).get("caret") == len(lines), 20)
ide.menu("Debug", "Run To Cursor")
said = ide.wait_for("the note that the line has no code",
                    lambda t: t if "no code" in (road.status(t) + road.box_text(t)).lower() else None, 20)
r.screenshot("run-to-cursor-no-code")
r.check(said, f"Run To Cursor on a line with no code said {road.status(ide.last)!r} {road.box_text(ide.last)!r}")
if said and road.has_window(said, "OmbrelMessageBox"):
    road.key("Return")
alive = ide.wait_for("the window", lambda t: road.stopped_in(t, main_c), 20)
r.check(alive and road.editors(alive)[main_c]["execution"] == stop_line,
        f"after Run To Cursor on a line with no code the program is not stopped on line {stop_line}")

# A line of main's code further on.
target = next(i + 1 for i, l in enumerate(lines) if "return bad" in l)
ide.go_to_line(main_c, target)
ide.menu("Debug", "Run To Cursor")
there = ide.wait_for(f"the stop on line {target}",
                     lambda t: t if road.stopped_in(t, main_c) and road.editors(t)[main_c]["execution"] == target else None,
                     60)
r.check(there, f"Run To Cursor on line {target} stopped at {road.editors(ide.last).get(main_c, {}).get('execution')}")
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() == 0, f"the IDE did not end cleanly: {ide.errors()[-2000:]}")
r.finish()
