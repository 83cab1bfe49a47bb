#!/usr/bin/env python3
"""The Code Outline's preview of a C file without documentation comments, in the real IDE: on a
copy of the hello-cm3 example (its main.c holds no comment that starts with "/*!"), main.c
open in an editor with the keyboard in it and the Outline window never opened; then the
Code Outline window opened by its menu item and View > Outline > Preview View: the preview says that main.c has no
documentation comments and how to write one, instead of an empty page.
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c, encoding="utf-8") as f:
    r.check("/*!" not in f.read(), "main.c holds a documentation comment: the test needs a file without one")
ide = r.start_ide(solution)
ide.open_file(main_c)
ide.go_to_line(main_c, 25)
r.check(not any(l.startswith("dock ") and l.endswith(" Outline") for l in ide.dump().splitlines()),
        "the Outline window shows before it was opened")


def preview(text):
    """The text of the Outline window's preview page, when it shows."""
    for line in road.section(text, "Code Outline"):
        if line.startswith("  page outline-window-preview | "):
            return line[len("  page outline-window-preview | "):]
    return None


ide.open_window("Code Outline")
shown = ide.wait_for("the Outline window", lambda t: t if any(l.startswith("dock ") and l.endswith(" Code Outline")
                                                              for l in t.splitlines()) else None, 20)
if shown and ide.menu("View", "Outline", "Preview View"):
    # The page is filled as the window takes the document: the wait is for it to show a text.
    page = ide.wait_for("the preview page to show a text", lambda t: preview(t), 20, fail=False)
    r.screenshot("outline-preview")
    said = preview(ide.last) or ""
    r.check("main.c has no documentation comments." in said and "/*!" in said,
            f"the preview of main.c, which has no documentation comments, shows {said!r}")
r.check(ide.exit() == 0, "the IDE did not end cleanly")
r.finish()
