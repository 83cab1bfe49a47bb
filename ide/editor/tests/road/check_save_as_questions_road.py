#!/usr/bin/env python3
"""Save As onto a file that exists, and into a folder that does not, asks first, in the real IDE
on a copy of the hello-cm3 example:

- main.c opened by quick-open, a line typed (an unsaved edit); beside it notes.c, a file of
  another program's;
- File > Save As, notes.c typed in the file dialog: the box "File 'notes.c' exists" shows with
  Yes and No (screenshot); Escape (No) leaves notes.c on disk byte for byte and the editor on
  main.c;
- Save As onto notes.c again, Yes: the edit lands in notes.c, and main.c keeps its text;
- Save As into a folder that is not there: the box "Directory does not exist" shows; No makes
  no folder, Yes makes it and writes the file into it.

    check_save_as_questions_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()

solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
notes_c = os.path.join(folder, "notes.c")
with open(main_c, "rb") as f:
    original = f.read()
theirs = b"/* another program's notes: keep me */\n"
with open(notes_c, "wb") as f:
    f.write(theirs)
new_dir = os.path.join(folder, "saved copies")
in_new_dir = os.path.join(new_dir, "copy.c")

ide = r.start_ide(solution)


def question(heading):
    """The dump while a box with the heading shows."""
    return lambda t: t if any(m[0] == heading for m in road.messages(t)) or f"label {heading}" in t.splitlines() \
        else None


def box_buttons(text):
    lines = road.window_lines(text, None, "OmbrelMessageBox") or []
    return road.buttons(lines)


def disk(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def save_as(path):
    """File > Save As with the path typed into the file dialog; True once the dialog took it."""
    if not ide.menu("File", "Save As"):
        return False
    if not ide.wait_for("the Save File As dialog", lambda t: road.has_window(t, "QFileDialog", "Save File As"), 20):
        return False
    road.key("ctrl+a")
    road.type_text(path)
    road.key("Return")
    return bool(ide.wait_for("the file dialog to close", lambda t: not road.has_window(t, "QFileDialog"), 20))


def answer(text, name):
    """Clicks the box's button by its text; False when the box has none."""
    found = box_buttons(text).get(name)
    if not r.check(found, f"the box has no {name} button: {sorted(box_buttons(text))}"):
        return False
    road.click(*found["at"])
    ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
    return True


if not ide.open_file(main_c):
    r.finish()
state = road.editors(ide.dump()).get(main_c) or {}
if state and not state.get("focus"):
    road.click(state["x"] + 1, state["y"])
road.key("ctrl+Home")
road.type_text("// mine ")
edited = b"// mine " + original
r.milestone("main.c edited")

# Onto a file that exists: the question, and No keeps the other program's file.
exists = question("File 'notes.c' exists")
if save_as(notes_c):
    asked = ide.wait_for("the question about the existing notes.c", exists, 20)
    r.screenshot("save-as-existing-question")
    if asked:
        r.check({"Yes", "No"} <= set(box_buttons(asked)), f"the question's buttons are {sorted(box_buttons(asked))}")
        r.check(notes_c in road.box_text(asked, besides=("ARMDravoOmbrelWindow", "QFileDialog")),
                f"the question does not name {notes_c}: {road.box_text(asked)!r}")
        road.key("Escape")
        ide.wait_for("the question to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
r.check(disk(notes_c) == theirs, f"No (Escape) wrote over notes.c: {disk(notes_c)!r}")
shown = road.editors(ide.dump())
r.check(main_c in shown and notes_c not in shown, f"after No the editors are {sorted(shown)}")

# Yes replaces it with the edited text; main.c on disk is left as it was.
if save_as(notes_c):
    asked = ide.wait_for("the question at the second Save As", exists, 20)
    if asked and answer(asked, "Yes"):
        data = road.wait_file(notes_c, edited)
        r.check(data == edited, f"Yes: notes.c on disk is {data[:80]!r}..., expected {edited[:80]!r}...")
        ide.wait_for("the editor to be notes.c", lambda t: notes_c in road.editors(t), 10)
r.check(disk(main_c) == original, "Save As onto notes.c changed main.c on disk")

# Into a folder that is not there: the question; No makes nothing, Yes makes the folder.
missing = question("Directory does not exist")
if save_as(in_new_dir):
    asked = ide.wait_for("the question about the missing folder", missing, 20)
    r.screenshot("save-as-missing-folder-question")
    if asked:
        r.check(new_dir in road.box_text(asked, besides=("ARMDravoOmbrelWindow", "QFileDialog")),
                f"the question does not name {new_dir}: {road.box_text(asked)!r}")
        answer(asked, "No")
r.check(not os.path.exists(new_dir), "No made the folder all the same")
if save_as(in_new_dir):
    asked = ide.wait_for("the question about the missing folder again", missing, 20)
    if asked and answer(asked, "Yes"):
        data = road.wait_file(in_new_dir, edited)
        r.check(data == edited, f"Yes: {in_new_dir} on disk is {data[:80]!r}...")
r.screenshot("after-save-as")

r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
