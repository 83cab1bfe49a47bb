#!/usr/bin/env python3
"""Debug > Symbols > Unload Symbols in the real IDE, from a stop in main: on a copy of the
hello-cm3 example, built (F7), the ARM Simulator connected from the Targets window and started
(F5), stopped in main:
- Unload Symbols asks for the file in the file dialog titled "Load Symbols"; Cancel keeps the
  symbols;
- a program the debugger does not hold (a copy of hello.elf) is named in a box, "The symbols of
  'other.elf' are not loaded", and nothing is unloaded;
- hello.elf typed there: the status bar says "Unloaded symbols of hello.elf"; Unload Symbols then
  says "No symbol files are loaded" in a box and asks for no file.
"""
import os
import shutil

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
ide = r.start_ide(solution)
ide.build_and_stop_in_main(os.path.join(folder, "THUMB Debug", "hello.elf"), main_c)
elf = [os.path.join(d, f) for d, _, fs in os.walk(folder) for f in fs if f.endswith(".elf")]
r.check(len(elf) == 1, f"the build made the programs {elf}")
other = os.path.join(folder, "other.elf")
shutil.copyfile(elf[0], other)


def chooser(text):
    return text if road.has_window(text, "QFileDialog", "Load Symbols") else None


def box(text):
    return text if road.has_window(text, "OmbrelMessageBox") else None


def close_box():
    road.key("Return")
    ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)


# Cancel, a file not loaded, the program loaded.
for answer in (None, other, elf[0]):
    if not ide.menu("Debug", "Symbols", "Unload Symbols"):
        break
    shown = ide.wait_for(f"the Load Symbols file dialog ({answer})", chooser, 20)
    r.screenshot(f"unload-symbols-{os.path.basename(answer or 'cancel')}")
    r.check(shown, f"Unload Symbols opened no file dialog titled 'Load Symbols': {road.windows(ide.last)}")
    if not shown:
        break
    if answer is None:
        road.key("Escape")
    else:
        road.type_text(answer)
        road.key("Return")
    ide.wait_for("the file dialog to close", lambda t: not chooser(t), 10)
    if answer == other:
        said = ide.wait_for("the box naming the file not loaded", box, 20)
        r.screenshot("unload-symbols-not-loaded")
        r.check(said and "The symbols of 'other.elf' are not loaded" in road.box_text(said),
                f"for a file not loaded Unload Symbols says {road.box_text(ide.last)!r}")
        close_box()
said = ide.wait_for("the note of the unload", lambda t: road.status(t) == "Unloaded symbols of hello.elf", 20)
r.check(said, f"after choosing hello.elf the status bar says {road.status(ide.last)!r}")

if ide.menu("Debug", "Symbols", "Unload Symbols"):
    shown = ide.wait_for("the box saying none is loaded", lambda t: box(t) or chooser(t), 20)
    r.screenshot("unload-symbols-none")
    r.check(shown and not chooser(shown) and "No symbol files are loaded" in road.box_text(shown),
            f"with no symbols loaded Unload Symbols shows {road.box_text(ide.last)!r} {road.windows(ide.last)}")
    if shown and chooser(shown):
        road.key("Escape")
    else:
        close_box()
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() == 0, f"the IDE did not end cleanly: {ide.errors()[-2000:]}")
r.finish()
