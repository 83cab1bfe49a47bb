#!/usr/bin/env python3
"""File > New File into the project on a disk that takes no bytes for the new file: the preloaded
fault shim (tests/faultshim) makes every write of a file whose name holds "broken.c" fail with
"No space left on device". On a copy of the hello-cm3 example, with main.c's row selected, File >
New File..., C File, "Add a new file to the current project" checked, the name, OK: a box names
the file and the reason, the project gets no row for it, no editor opens, nothing is left on
disk, and the IDE then ends without a question, leaving the solution file byte for byte as it
was (the project as before the command). Then, started again, a file on the sound part of the
disk is made as usual."""
import os
import re

import road

r = road.Road()
shim = r.fault_shim()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
broken = os.path.join(folder, "broken.c")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def dialog(text):
    return road.window_lines(text, "New File")


def explorer_row(text, label):
    return next((at for cells, at in road.rows(text, "Project Explorer") if cells and cells[0].strip() == label), None)


def place(section, pattern):
    for line in section or []:
        m = re.match(pattern + r" @(-?\d+),(-?\d+)$", line)
        if m:
            return int(m.group(m.lastindex - 1)), int(m.group(m.lastindex))
    return None


def box_lines(text):
    return [road.box_text(text)] if road.box_text(text) else []


def new_file(name):
    """File > New File..., the C template, the name, added to the project, OK."""
    if not ide.menu("File", "New File..."):
        return False
    section = ide.wait_for("the New File dialog", dialog, 15)
    if not section:
        return False
    icon = place(section, r"    row (C File \(\.c\))")
    if r.check(icon, f"the dialog shows no C File template: {section}"):
        road.click(*icon)
    add = road.buttons(section).get("Add a new file to the current project")
    r.check(add and add["checked"], f"'Add a new file to the current project' is not checked: {road.buttons(section)}")
    road.key("alt+n")
    road.type_text(name)
    ok = place(dialog(ide.dump()), r"button (OK)")
    r.screenshot(f"new-file-{name}")
    if r.check(ok, "the New File dialog has no OK button"):
        road.click(*ok)
    return True


before = read(solution)
ide = r.start_ide(solution, env={"LD_PRELOAD": shim, "DRAVO_FAULT": "match=broken.c;step=full;errno=ENOSPC"})
project = ide.wait_for("the project's row", lambda t: explorer_row(t, "Project 'hello'"), 20)
if project:
    road.click(*project)
    road.key("Right")
row = ide.wait_for("main.c's row in the Project Explorer", lambda t: explorer_row(t, "main.c"), 20)
if row:
    road.click(*row)
if new_file("broken"):
    told = ide.wait_for("a box saying broken.c could not be written",
                        lambda t: " ".join(box_lines(t)) if "broken.c" in " ".join(box_lines(t)) else None, 20)
    r.screenshot("broken-not-written")
    if told:
        r.check(broken in told, f"the box does not name {broken}: {told!r}")
        r.check("No space left on device" in told, f"the box does not say why: {told!r}")
        road.key("Return")
    ide.wait_for("the box to close", lambda t: not box_lines(t), 10)
    text = ide.dump()
    r.check(not explorer_row(text, "broken.c"), "the file that could not be written still has a row in the project")
    r.check(broken not in road.editors(text), "the file that could not be written was opened in an editor")
    left = sorted(n for n in os.listdir(folder) if "broken" in n)
    r.check(not left, f"files left beside main.c: {left}")
# The project is as it was: the IDE ends without a question and leaves the solution file as it
# was (a project changed by the command would be saved at the exit).
r.check(ide.exit() == 0, "the IDE did not end cleanly after the failed New File")
r.check(read(solution) == before, "the solution file changed although the new file was taken back out")
ide.kill()

# The same command on the sound part of the disk.
ide = r.start_ide(solution)
project = ide.wait_for("the project's row", lambda t: explorer_row(t, "Project 'hello'"), 20)
if project:
    road.click(*project)
    road.key("Right")
row = ide.wait_for("main.c's row in the Project Explorer", lambda t: explorer_row(t, "main.c"), 20)
if row:
    road.click(*row)
if new_file("sound"):
    path = os.path.join(folder, "sound.c")
    made = ide.wait_for("sound.c on disk, in the project and in an editor",
                        lambda t: os.path.isfile(path) and explorer_row(t, "sound.c") and path in road.editors(t),
                        20, fail=False)
    r.screenshot("sound-made")
    r.check(made, f"sound.c on disk {os.path.isfile(path)}, its row {bool(explorer_row(ide.last, 'sound.c'))}, "
                  f"boxes {box_lines(ide.last)}")
ide.kill()
r.finish()
