#!/usr/bin/env python3
"""Numbered bookmarks carry their digit on their mark in the real IDE's editor margin, used on a
copy of the hello-cm3 example:

- main.c open with a word selected on line 10: Ctrl+Shift+3 sets bookmark 3 there; on line 13,
  Edit > Bookmarks > Set Bookmark > Set Bookmark 5 by the mouse; on line 16 a plain bookmark
  (Ctrl+F2). The margin draws "3" and "5" on the first two marks and no digit on the plain one
  (the window dump's digits, and the screenshot: the three marks' pictures all differ, where
  the marks of a plain and of a numbered bookmark used to be the same green square);
- Ctrl+3 goes back to line 10;
- main.c closed and opened again: the marks come back from the Bookmarks window with their
  digits;
- the IDE closed: the session file keeps bookmarks 3 and 5 as numbered ones.
"""
import glob
import os
import re

import road

NUMBERED = {10: 3, 13: 5}
PLAIN = 16

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
ide = r.start_ide(solution)


def editor_lines(text):
    """The dump's lines under main.c's editor entry."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(f"editor {main_c} "):
            out = []
            for follow in lines[i + 1:]:
                if not follow.startswith("  "):
                    break
                out.append(follow)
            return out
    return None


def marks(text):
    """(the bookmarked lines, {line: digit drawn}) of main.c's editor, or None without one."""
    below = editor_lines(text)
    if below is None:
        return None
    lines, digits = [], {}
    for follow in below:
        if follow.startswith("  bookmarks "):
            lines = [int(n) for n in follow.split()[1].split(",")]
        m = re.match(r"  bookmark digits (\S+)$", follow)
        if m:
            digits = {int(a): int(b) for a, b in (p.split(":") for p in m.group(1).split(","))}
    return lines, digits


WANTED = (sorted(list(NUMBERED) + [PLAIN]), NUMBERED)

ide.open_file(main_c)
rows = {}
# A selection in the file, as a user has one when setting a bookmark.
ide.go_to_line(main_c, 10)
road.key("ctrl+shift+Right")
ide.wait_for("a word selected on line 10", lambda t: any(l.startswith("  selected ") for l in editor_lines(t) or []), 10)
road.key("ctrl+shift+3")
ide.wait_for("bookmark 3 on line 10", lambda t: (marks(t) or ([], {}))[1].get(10) == 3, 10)

ide.go_to_line(main_c, 13)
if ide.menu("Edit", "Bookmarks", "Set Bookmark", "Set Bookmark 5"):
    ide.wait_for("bookmark 5 on line 13", lambda t: (marks(t) or ([], {}))[1].get(13) == 5, 10)
ide.go_to_line(main_c, PLAIN)
road.key("ctrl+F2")
shown = ide.wait_for("the three marks", lambda t: marks(t) == WANTED, 10)
r.check(shown, f"main.c's margin shows {marks(ide.last)}, not bookmarks {WANTED[0]} with digits {WANTED[1]}")

# The rows' places on the screen: the caret's place on each line.
for line in list(NUMBERED) + [PLAIN]:
    rows[line] = (ide.go_to_line(main_c, line) or {}).get("y")
ide.go_to_line(main_c, 1)
state = road.editors(ide.dump()).get(main_c) or {}
picture = r.screenshot("numbered-bookmarks")
if r.check(state.get("margin") and all(rows.values()), f"no margin or row places in the dump: {state} {rows}"):
    left = int(state["margin"][0] * road.SCALE)
    pictures = {line: road.pixels(picture, left + 1, int((y - 7) * road.SCALE), int(18 * road.SCALE), int(14 * road.SCALE))
                for line, y in rows.items()}
    r.check(pictures[10] != pictures[PLAIN] and pictures[13] != pictures[PLAIN],
            "a numbered bookmark's mark looks like the plain bookmark's mark (no digit drawn)")
    r.check(pictures[10] != pictures[13], "bookmarks 3 and 5 have the same mark")

# Ctrl+3: bookmark 3.
road.key("ctrl+3")
ide.wait_for("the caret on bookmark 3 (line 10)", lambda t: (road.editors(t).get(main_c) or {}).get("caret") == 10, 10)

# Closed and opened again: the marks come from the Bookmarks window's rows.
road.key("ctrl+F4")
ide.wait_for("main.c closed", lambda t: main_c not in road.editors(t), 10)
ide.open_file(main_c)
again = ide.wait_for("the marks of the reopened main.c", lambda t: marks(t) == WANTED, 10)
r.check(again, f"main.c opened again shows {marks(ide.last)}, not bookmarks {WANTED[0]} with digits {WANTED[1]}")
r.screenshot("reopened")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
# The session keeps the numbered rows (number -3 and -5) on their lines (from 0).
saved = ""
for path in glob.glob(os.path.join(folder, "*.wzs")) + glob.glob(os.path.join(folder, "*session*")):
    with open(path, encoding="utf-8", errors="replace") as f:
        saved += f.read()
items = re.findall(r"<BookmarkItem\b[^>]*>", saved)
numbers = {}
for item in items:
    n = re.search(r'\bnumber="(-?\d+)"', item)
    l = re.search(r'\bline="(-?\d+)"', item)
    if n and l:
        numbers[int(l.group(1)) + 1] = int(n.group(1))
r.check(numbers.get(10) == -3 and numbers.get(13) == -5,
        f"the session file keeps the bookmarks as {numbers}, not bookmark 3 on line 10 and 5 on line 13: {items}")
r.finish()
