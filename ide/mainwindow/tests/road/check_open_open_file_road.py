#!/usr/bin/env python3
"""Opening a file that is open already, in the real IDE: on a copy of the hello-cm3 example,
main.c open and its caret put on line 28 (Go To Line), then
- Ctrl+O, the quick-open popup of the solution's files, "main.c" typed and Return;
- File > Open File..., the file dialog, main.c's path typed and Return;
each time the one editor of main.c is in front with the keyboard and its caret still on line 28
(not on line 1), and no second editor of it is made.
"""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c, encoding="utf-8") as f:
    source = f.read().splitlines()
line = 28
r.check(len(source) > line + 5, f"main.c has only {len(source)} lines")
ide = r.start_ide(solution)
ide.open_file(main_c)
ide.go_to_line(main_c, line)


def editors_of(text, path):
    return len(re.findall(r"^editor " + re.escape(path) + r" ", text or "", re.M))


def kept(what):
    editor = ide.wait_for(f"main.c in front with the keyboard after {what}",
                          lambda t: (lambda e: e if e.get("focus") and "window QuickOpenDialog" not in t and
                                     not road.has_window(t, "QFileDialog") else None)(road.editors(t).get(main_c) or {}),
                          20)
    r.screenshot(what.replace(" ", "-").replace(".", "").lower())
    if editor:
        r.check(editor.get("caret") == line, f"after {what} the caret of main.c is on line {editor.get('caret')}, "
                                             f"not on line {line} where it was")
    r.check(editors_of(ide.last, main_c) == 1, f"after {what} main.c is in {editors_of(ide.last, main_c)} editors")


# Ctrl+O over a document of the solution: the quick-open popup.
road.key("ctrl+o")
popup = ide.wait_for("the quick-open popup", lambda t: t if "window QuickOpenDialog" in t else None, 20)
if popup:
    road.type_text("main.c")
    road.key("Return")
    kept("Ctrl+O and main.c")

# File > Open File...: the file dialog, the path typed.
if ide.menu("File", "Open File..."):
    if ide.wait_for("the Open File dialog", lambda t: t if road.has_window(t, "QFileDialog", "Open File") else None, 20):
        road.type_text(main_c)
        road.key("Return")
        kept("File Open File")
r.check(ide.exit() == 0, "the IDE did not end cleanly")
r.finish()
