#!/usr/bin/env python3
"""The solution file under the Project Explorer's edits, in the real IDE on a copy of the
hello-cm3 example, as a user works: a tree edit (Project > New Folder, Rename from a folder's
context menu) undone by Edit > Undo and saved by File > Save All gives back the .wzp byte for byte; a
real edit saved keeps the file's comments (lines 2-4) and everything else it did not change,
and xmllint reads the result. Screenshots go into the work directory."""
import os
import shutil
import subprocess

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
with open(solution, "rb") as f:
    original = f.read()
FOLDER_LINE = b'    <folder Name="New Folder"/>\n'
STARTUP_LINE = b'    <file file_name="startup.s"/>\n'
with_folder = original.replace(STARTUP_LINE, STARTUP_LINE + FOLDER_LINE)
r.check(with_folder != original, "the example has no startup.s line to put a folder after")
ide = r.start_ide(solution)


def on_disk():
    with open(solution, "rb") as f:
        return f.read()


def explorer_row(text, label):
    """The place of the Project Explorer's row whose first cell is label, or None."""
    return next((at for cells, at in road.rows(text, "Project Explorer") if cells and cells[0].strip() == label), None)


def click_row(label):
    at = ide.wait_for(f"the Project Explorer row {label!r}", lambda t: explorer_row(t, label), 20)
    if at:
        road.click(*at)
    return at


def context_menu(label, item):
    """Chooses item from the row's context menu (a right click on the row); True when clicked."""
    at = click_row(label)
    if not at:
        return False
    road.click(*at, button=3)
    found = ide.wait_for(f"the context menu of {label!r}", lambda t: next(
        (i for _, items in road.popups(t) for i in items if i["text"].rstrip(".") == item), None), 10)
    if not found:
        road.key("Escape")
        return False
    if not r.check(found["enabled"], f"the context menu's {item} is disabled on {label!r}"):
        road.key("Escape")
        return False
    road.click(*found["at"])
    return True


def undo(what):
    """Edit > Undo with the Project Explorer in use (a click on its project row first)."""
    click_row("Project 'hello'")
    return ide.menu("Edit", "Undo")


def save_all(expected, what):
    """File > Save All; the file on disk must become expected."""
    if not ide.menu("File", "Save All"):
        return
    ide.wait_for(f"the saved file ({what})", lambda t: on_disk() == expected, 20, fail=False)
    got = on_disk()
    if got != expected:
        diff = subprocess.run(["diff", "-u", "-", solution], input=expected, capture_output=True).stdout
        r.fail(f"after {what} the solution file is not as expected:\n{diff.decode(errors='replace')}")


def lint(what):
    out = subprocess.run(["xmllint", "--noout", solution], capture_output=True, text=True)
    r.check(out.returncode == 0, f"xmllint does not read the solution file after {what}: {out.stderr}")


def new_folder():
    """Project > New Folder under the project; Escape ends the name editor with the given name."""
    if not click_row("Project 'hello'"):
        return False
    if not ide.menu("Project", "New Folder"):
        return False
    ide.wait_for("the new folder's row", lambda t: explorer_row(t, "New Folder"), 15)
    road.key("Escape")
    return True


if shutil.which("xmllint") is None:
    r.fail("xmllint is missing (scripts/install-deps)")

# 1. A folder added and undone, then saved: the file as it was.
if new_folder():
    r.screenshot("new-folder")
    undo("the new folder")
    ide.wait_for("the folder to go", lambda t: explorer_row(t, "Project 'hello'") and not explorer_row(t, "New Folder"), 15)
    save_all(original, "a new folder undone")

# 2. The folder added and saved: one line more, lines 2-4's comment and all else unchanged.
if new_folder():
    save_all(with_folder, "a new folder")
    lines = on_disk().split(b"\n")
    r.check(lines[1:4] == original.split(b"\n")[1:4], f"the comment of lines 2-4 changed: {lines[1:4]}")
    lint("a new folder")
    r.screenshot("saved-with-folder")

# 3. The folder renamed from its context menu and undone: the file on disk stays as saved.
if context_menu("New Folder", "Rename"):
    road.key("ctrl+a")
    road.type_text("Sources")
    road.key("Return")
    if ide.wait_for("the renamed row", lambda t: explorer_row(t, "Sources"), 15):
        r.screenshot("renamed")
        undo("the rename")
        ide.wait_for("the old name back", lambda t: explorer_row(t, "New Folder"), 15)
    save_all(with_folder, "a folder renamed and undone")

# 4. The folder undone as well: the file of the example, byte for byte.
undo("the saved folder")
ide.wait_for("the folder to go", lambda t: explorer_row(t, "main.c") and not explorer_row(t, "New Folder"), 15)
save_all(original, "the saved folder undone")
lint("the undo")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
