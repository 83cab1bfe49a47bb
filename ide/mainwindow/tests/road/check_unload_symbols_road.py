#!/usr/bin/env python3
"""Debug > Symbols > Unload Symbols in the real IDE, from a stop in main: on a copy of the
hello-cm3 example, built (F7), the ARM Simulator connected from the Targets window and started
(F5), stopped in main:
- Unload Symbols opens a dialog titled "Unload Symbols" (not a file chooser titled "Load
  Symbols") that lists the symbol file the debugger holds, the example's hello.elf; Cancel
  keeps it (a second Unload Symbols lists it again);
- Unload chosen on it: the status bar says "Unloaded symbols of hello.elf", and Unload Symbols
  then says "No symbol files are loaded" in a box and lists nothing.
"""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
ide = r.start_ide(solution)
road.key("F7")
built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                     240)
if not built or road.status(built) != "Build complete":
    r.fail(f"the example did not build: {road.status(built or '')!r}")
    r.finish()
elf = [os.path.join(d, f) for d, _, fs in os.walk(folder) for f in fs if f.endswith(".elf")]
r.check(len(elf) == 1, f"the build made the programs {elf}")
ide.connect_simulator(built)
road.key("F5")


def stopped(text):
    title = next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")
    editor = road.editors(text).get(main_c) or {}
    return text if "(Stopped)" in title and editor.get("execution", 0) > 0 else None


if not ide.wait_for("the stop in main", stopped, 90):
    r.finish()


def listed(text):
    """The rows of the Unload Symbols dialog's list, when it shows."""
    lines = road.window_lines(text, "Unload Symbols", "QInputDialog")
    if lines is None:
        return None
    return [re.sub(r" @-?\d+,-?\d+$", "", l.strip()[len("row "):]) for l in lines if l.strip().startswith("row ")]


for attempt, answer in (("first", "Cancel"), ("after Cancel", "Unload")):
    if not ide.menu("Debug", "Symbols", "Unload Symbols"):
        break
    shown = ide.wait_for(f"the Unload Symbols dialog ({attempt})", lambda t: t if listed(t) is not None else None, 20)
    r.screenshot(f"unload-symbols-{answer.lower()}")
    r.check(not road.has_window(ide.last, "QFileDialog"), "Unload Symbols opened a file chooser")
    if not shown:
        break
    rows = listed(shown)
    r.check(rows and len(rows) == 1 and rows[0].endswith("hello.elf") and os.path.samefile(rows[0], elf[0]),
            f"Unload Symbols lists {rows}, not the program the debugger holds {elf}")
    ide.click_button("Unload Symbols", answer)
    ide.wait_for("the dialog to close", lambda t: listed(t) is None, 10)
said = ide.wait_for("the note of the unload", lambda t: road.status(t) == "Unloaded symbols of hello.elf", 20)
r.check(said, f"after Unload the status bar says {road.status(ide.last)!r}")

if ide.menu("Debug", "Symbols", "Unload Symbols"):
    box = ide.wait_for("the box saying none is loaded",
                       lambda t: t if road.has_window(t, "OmbrelMessageBox") or listed(t) is not None else None, 20)
    r.screenshot("unload-symbols-none")
    r.check(listed(ide.last) is None and "No symbol files are loaded" in road.box_text(ide.last),
            f"with no symbols loaded Unload Symbols shows {road.box_text(ide.last)!r} {listed(ide.last)}")
    road.key("Return")
    ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() == 0, f"the IDE did not end cleanly: {ide.errors()[-2000:]}")
r.finish()
