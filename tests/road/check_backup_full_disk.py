#!/usr/bin/env python3
"""Saving with numbered backups ("Text Editor/Backup File Depth" 2) when the backups cannot be
written: the preloaded fault shim (tests/faultshim) makes every write of a file whose name holds
"main.c.~" fail with "No space left on device", so the new backup of main.c cannot be made while
main.c itself could be. Ctrl+S after a typed line shows a box that names main.c and the reason
and says the file was not saved; the editor keeps its unsaved mark, and main.c and its older
backup are byte for byte as they were, with no temporary left. Then, with the disk sound again,
a second start saves the line and the backups move up by one. Screenshots go into the work
directory."""
import os

import road

r = road.Road()
shim = r.fault_shim()
solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
older = main_c + ".~1~"
with open(older, "wb") as f:
    f.write(b"/* the backup kept from before */\n")
depth = ["-set-setting", "Text Editor/Backup File Depth=2"]


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def box_window(text):
    for c, t in road.windows(text):
        if c != "ARMDravoOmbrelWindow":
            return t
    return None


def type_line(ide, line):
    editor = ide.open_file(main_c)
    r.check(editor, "main.c did not open")
    if editor and not editor.get("focus"):
        road.click(editor["x"], editor["y"])
    road.key("ctrl+End")
    road.type_text(line)
    road.key("Return")
    ide.wait_for("the unsaved mark on main.c", lambda t: "  modified" in t, 10)


before = {p: read(p) for p in (main_c, older)}
full = {"LD_PRELOAD": shim, "DRAVO_FAULT": "match=main.c.~;step=full;errno=ENOSPC"}
ide = r.start_ide(solution, args=depth, env=full)
type_line(ide, "/* a line whose backup cannot be kept */")
road.key("ctrl+s")
shown = ide.wait_for("a box that says the backup of main.c could not be kept",
                     lambda t: road.box_text(t) if "backup" in road.box_text(t) else None, 20)
r.screenshot("backup-on-full-disk")
if shown:
    r.check(main_c in shown, f"the box does not name {main_c}: {shown!r}")
    r.check("No space left on device" in shown, f"the box does not say why: {shown!r}")
    r.check("not saved" in shown, f"the box does not say the file was not saved: {shown!r}")
    ide.click_button(box_window(ide.last), "OK")
ide.wait_for("the box to close", lambda t: box_window(t) is None, 10)
text = ide.dump()
r.check("  modified" in text, "the editor of main.c lost its unsaved mark although nothing was saved")
for path, old in before.items():
    r.check(read(path) == old, f"{os.path.basename(path)} changed on disk although its backup could not be kept")
r.check(not os.path.exists(main_c + ".~2~"), "an older backup moved although the new one could not be made")
leftovers = sorted(n for n in os.listdir(folder) if "~new-" in n or ".save-" in n)
r.check(not leftovers, f"temporaries left beside main.c: {leftovers}")
ide.kill()

# The disk sound again: the same save keeps the backups and writes the line.
ide = r.start_ide(solution, args=depth)
type_line(ide, "/* a line saved with its backup */")
road.key("ctrl+s")
ide.wait_for("the unsaved mark to go", lambda t: "  modified" not in t and road.editors(t).get(main_c), 20)
r.check(b"a line saved with its backup" in (read(main_c) or b""), "the save on a sound disk did not write main.c")
r.check(read(older) == before[main_c], "main.c.~1~ is not the file as it was before the save")
r.check(read(main_c + ".~2~") == before[older], "main.c.~2~ is not the backup kept from before")
ide.kill()
r.finish()
