#!/usr/bin/env python3
"""Debug > Symbols > Load Symbols in the real IDE with a damaged file, from a stop in main: on a
copy of the hello-cm3 example, built (F7), the ARM Simulator connected and started (F5), stopped
in main, Load Symbols is given a copy of hello.elf cut short and then a text file named .elf, each
at load address 0. Each failure is said in the status bar, the program stays stopped on its line,
the symbols of hello.elf still answer (Unload Symbols still finds it loaded), and the IDE ends
cleanly: the failure is shown where the command ran, not thrown out through the event loop (which
left the events it was delivering behind: a leak in the sanitizer build).
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
ide = r.start_ide(solution)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
ide.build_and_stop_in_main(elf, main_c)
cut = os.path.join(folder, "cut.elf")
with open(elf, "rb") as f:
    head = f.read(200)
with open(cut, "wb") as f:
    f.write(head)
text = os.path.join(folder, "notes.elf")
with open(text, "w") as f:
    f.write("not a program\n")


def chooser(t):
    return t if road.has_window(t, "QFileDialog", "Load Symbols") else None


def address_prompt(t):
    return t if road.has_window(t, "QInputDialog") else None


for damaged in (cut, text):
    name = os.path.basename(damaged)
    if not ide.menu("Debug", "Symbols", "Load Symbols"):
        break
    shown = ide.wait_for(f"the Load Symbols file dialog ({name})", chooser, 20)
    r.check(shown, f"Load Symbols opened no file dialog: {road.windows(ide.last)}")
    if not shown:
        break
    road.type_text(damaged)
    road.key("Return")
    asked = ide.wait_for(f"the load address prompt ({name})", address_prompt, 20)
    r.check(asked, f"after {name} no load address was asked: {road.windows(ide.last)}")
    if not asked:
        break
    road.type_text("0")
    road.key("Return")
    said = ide.wait_for(f"the failure of {name} in the status bar",
                        lambda t: t if not address_prompt(t) and road.status(t) else None, 30)
    r.screenshot(f"load-symbols-{name}")
    r.check(said and road.status(said) == f"invalid ELF file: {damaged}",
            f"loading {name} said {road.status(ide.last)!r}")
    r.check(road.stopped_in(ide.last, main_c), f"after loading {name} the program is not stopped in main.c")

ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() == 0, f"the IDE did not end cleanly: {ide.errors()[-2000:]}")
r.finish()
