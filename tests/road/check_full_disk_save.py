#!/usr/bin/env python3
"""Saving on a full disk in the real IDE: the preloaded fault shim (tests/faultshim) makes every
write into the example's folder fail with "No space left on device". A line typed into main.c and
Ctrl+S show a box that names main.c and the reason, the editor keeps its unsaved mark and main.c
on disk is byte for byte as it was; Save All says the same; at the exit the session file cannot be
saved either (a box says so; Ignore) and stays as it was, as do the solution and main.c. Then,
with the disk sound again, a second start saves the same line. Screenshots go into the work
directory."""
import os
import sys

import road

r = road.Road()
shim = r.fault_shim()
solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
session = os.path.splitext(solution)[0] + ".wzs"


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


# A first start on a sound disk writes the session file the exit test compares against.
ide = r.start_ide(solution)
r.check(ide.exit() == 0, f"the first start did not end with status 0: {ide.errors()[-2000:]}")
before = {p: read(p) for p in (main_c, solution, session)}
r.check(before[session] is not None, "the first start wrote no session file")

full = {"LD_PRELOAD": shim, "DRAVO_FAULT": f"match={folder}/;step=full;errno=ENOSPC"}
ide = r.start_ide(solution, env=full, user=os.path.join(r.work, "user-0"))
editor = ide.open_file(main_c)
r.check(editor, "main.c did not open")
if editor and not editor.get("focus"):
    road.click(editor["x"], editor["y"])
road.key("ctrl+End")
road.type_text("/* a line typed on a full disk */")
road.key("Return")
ide.wait_for("the unsaved mark on main.c",
             lambda t: "  modified" in "\n".join(l for l in t.splitlines()), 10)
road.key("ctrl+s")
shown = ide.wait_for("a box that says main.c was not saved",
                     lambda t: road.box_text(t) if "main.c" in road.box_text(t) else None, 20)
r.screenshot("save-on-full-disk")
if shown:
    r.check("No space left on device" in shown, f"the box does not say why: {shown!r}")
    r.check(main_c in shown, f"the box does not name {main_c}: {shown!r}")
    ide.click_button(box_window(ide.last), "OK")
ide.wait_for("the box to close", lambda t: box_window(t) is None, 10)
text = ide.dump()
r.check("  modified" in text, "the editor of main.c lost its unsaved mark after the failed save")
r.check(read(main_c) == before[main_c], "main.c changed on disk after the failed save")

def answer_boxes(when):
    """Answers the boxes that come up, one after the other, until none is left: a save error for
    main.c (OK) or for the session file (Ignore), each checked for the file and the reason, and
    the question about unsaved edits (the button that saves none). The kinds seen, in order."""
    seen = []
    for _ in range(6):
        asked = ide.wait_for(f"a box {when}", lambda t: t if box_window(t) else None, 10, fail=False)
        if not asked:
            break
        title = box_window(asked)
        said = road.box_text(asked)
        names = road.buttons(road.window_lines(asked, title))
        r.screenshot(f"{when.replace(' ', '-')}-{len(seen) + 1}")
        if "Cannot save session file" in said:
            seen.append("session")
            r.check(session in said and "No space left on device" in said,
                    f"the session box does not name the file and the reason: {said!r}")
            choice = "Ignore"
        elif "Unsaved edits" in said:
            seen.append("unsaved")
            choice = next((n for n in names if "None" in n or "Don't" in n), None)
        elif main_c in said:
            seen.append("main.c")
            r.check("No space left on device" in said, f"the box does not say why main.c was not saved: {said!r}")
            choice = "OK"
        else:
            r.fail(f"an unexpected box {when}: {title!r}: {said!r} {sorted(names)}")
            choice = next(iter(names), None)
        if not choice or not ide.click_button(title, choice):
            break
        ide.wait_for("the box to close", lambda t: road.box_text(t) != said, 10, fail=False)
    return seen


# Save All: main.c cannot be saved (and neither can the session); both say so, nothing changes.
if ide.menu("File", "Save All"):
    seen = answer_boxes("at Save All")
    r.check("main.c" in seen, f"Save All showed no box for main.c: {seen}")
    text = ide.dump()
    r.check("  modified" in text, "Save All took the unsaved mark away without saving")
    r.check("hello-serve.wzp saved" not in road.status(text),
            f"the status bar tells of a save that did not happen: {road.status(text)!r}")
    for path, old in before.items():
        r.check(read(path) == old, f"{os.path.basename(path)} changed on disk at Save All")

# The exit: the session cannot be saved (Ignore), the unsaved edit is not saved either.
ide.activate()
road.key("alt+F4")
seen = answer_boxes("at the exit")
r.check(seen[:1] == ["session"], f"the exit did not say the session could not be saved first: {seen}")
try:
    code = ide.process.wait(timeout=30)
except Exception:
    code = None
r.check(code == 0, f"the IDE did not end with status 0 after the exit on a full disk: {ide.errors()[-2000:]}")
for path, old in before.items():
    r.check(read(path) == old, f"{os.path.basename(path)} changed on disk on the full disk")
leftovers = [n for n in os.listdir(folder) if n.startswith(".") and ".save-" in n]
r.check(not leftovers, f"temporaries left beside the files: {leftovers}")

# The disk sound again: the same road saves.
ide = r.start_ide(solution, user=os.path.join(r.work, "user-0"))
editor = ide.open_file(main_c)
if editor and not editor.get("focus"):
    road.click(editor["x"], editor["y"])
road.key("ctrl+End")
road.type_text("/* a line typed on a sound disk */")
road.key("Return")
road.key("ctrl+s")
ide.wait_for("the unsaved mark to go", lambda t: "  modified" not in t and road.editors(t).get(main_c), 20)
r.check(b"a line typed on a sound disk" in (read(main_c) or b""), "the save on a sound disk did not write main.c")
r.check(ide.exit() == 0, f"the last start did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
