#!/usr/bin/env python3
"""File > New File in the real IDE with a file's row selected in the Project Explorer, as it is
after opening a file: on a copy of the hello-cm3 example, main.c opened by a double click on its
row (which stays selected), File > New File..., C File, "Add a new file to the current project"
checked, a name, OK: the file is on disk beside main.c, its row is in the project, it is open in
an editor. A file that cannot be made (its location below a file, not a folder) says so in a box and adds
no row."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")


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


def new_file(name):
    """File > New File..., the C template, the name, "Add a new file to the current project"
    checked, OK. The dialog's lines as it opened, or None."""
    if not ide.menu("File", "New File..."):
        return None
    section = ide.wait_for("the New File dialog", dialog, 15)
    if not section:
        return None
    icon = place(section, r"    row (C File \(\.c\))")
    if r.check(icon, f"the dialog shows no C File template: {section}"):
        road.click(*icon)
    add = road.buttons(section).get("Add a new file to the current project")
    r.check(add and add["checked"], f"with main.c's row selected, 'Add a new file to the current project' is "
                                    f"not checked: {road.buttons(section)}")
    road.key("alt+n")
    road.type_text(name)
    ok = place(dialog(ide.dump()), r"button (OK)")
    r.screenshot(f"new-file-{name}")
    if r.check(ok, "the New File dialog has no OK button"):
        road.click(*ok)
    return section


def box_lines(text):
    return road.window_lines(text, class_name="OmbrelMessageBox") or []


ide = r.start_ide(solution)
# The project's row opened (a click and Right) shows its files.
project = ide.wait_for("the project's row", lambda t: explorer_row(t, "Project 'hello'"), 20)
if project:
    road.click(*project)
    road.key("Right")
row = ide.wait_for("main.c's row in the Project Explorer", lambda t: explorer_row(t, "main.c"), 20)
if row:
    road.click(*row, repeat=2)
    ide.wait_for("main.c in an editor", lambda t: main_c in road.editors(t), 20)
    road.click(*explorer_row(ide.dump(), "main.c"))
if new_file("extra"):
    path = os.path.join(folder, "extra.c")
    ide.wait_for("the dialog to close", lambda t: not dialog(t), 15)
    made = ide.wait_for("extra.c on disk, in the project and in an editor",
                        lambda t: os.path.isfile(path) and explorer_row(t, "extra.c") and path in road.editors(t),
                        20, fail=False)
    r.screenshot("extra-made")
    r.check(made, f"New File with main.c's row selected: extra.c on disk {os.path.isfile(path)}, its row "
                  f"{bool(explorer_row(ide.last, 'extra.c'))}, an editor {path in road.editors(ide.last)}; "
                  f"boxes {box_lines(ide.last)}")

# A location below a file: the folder cannot be made; a box says so and no row is added.
blocked = os.path.join(main_c, "sub")
row = explorer_row(ide.dump(), "extra.c") or explorer_row(ide.last, "main.c")
if row:
    road.click(*row)
section = None
if ide.menu("File", "New File..."):
    section = ide.wait_for("the New File dialog", dialog, 15)
if section:
    road.click(*place(section, r"    row (C File \(\.c\))"))
    road.key("alt+n")
    road.type_text("never")
    road.key("alt+l", "ctrl+a")
    road.type_text(blocked)
    ok = place(dialog(ide.dump()), r"button (OK)")
    if ok:
        road.click(*ok)
    told = ide.wait_for("a box saying the file was not made",
                        lambda t: [l for l in box_lines(t) + [" ".join(m) for m in road.messages(t)]
                                   if "cannot create" in l], 20, fail=False)
    r.screenshot("not-made")
    r.check(told, "a file that cannot be made gave no message")
    if told:
        road.key("Return")
    r.check(not explorer_row(ide.dump(), "never.c"), "a file that was not made got a row in the project")
r.finish()
