#!/usr/bin/env python3
"""A file changed outside the real IDE and reloaded keeps its marks and caret on their lines: on a
copy of the hello-cm3 example, main.c open with line bookmarks on lines 3, 5, 6 and 9 (Ctrl+F2),
numbered bookmark 1 on line 11 (Ctrl+Shift+1), a breakpoint on line 26 (F9) and the caret on line
7. Then, each time reloaded by Yes in the "File modified externally" box (the main window
activated again after the change): a line appended at the end (nothing moves), the last line
deleted (nothing moves), a line inserted at the top (everything moves down by one),
line 2 deleted (the marks after it move up by one, the caret with them)."""
import os
import subprocess
import time

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
BOOKMARKS = [3, 5, 6, 9, 11]  # 11 is numbered bookmark 1
BREAKPOINT = 26
CARET = 7

ide = r.start_ide(solution)


def editor(text):
    return road.editors(text).get(main_c) or {}


def marks(text):
    """The lines the editor marks with a bookmark (the dump's 'bookmarks' line)."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(f"editor {main_c} "):
            for follow in lines[i + 1:]:
                if not follow.startswith("  "):
                    break
                if follow.startswith("  bookmarks "):
                    return [int(n) for n in follow.split()[1].split(",")]
            return []
    return None


def bookmark_window_lines(text):
    """The line numbers the Bookmarks window's rows of main.c give ("main.c : <line>")."""
    found = set()
    for cells, _ in road.rows(text, "Bookmarks"):
        for c in cells:
            if "main.c :" in c:
                try:
                    found.add(int(c.split("main.c :")[1].split()[0]))
                except (IndexError, ValueError):
                    pass
    return sorted(found)


ide.open_file(main_c)
for line in BOOKMARKS:
    ide.go_to_line(main_c, line)
    road.key("ctrl+shift+1" if line == 11 else "ctrl+F2")
ide.go_to_line(main_c, BREAKPOINT)
road.key("F9")
ide.go_to_line(main_c, CARET)
ide.wait_for("the marks set", lambda t: marks(t) == BOOKMARKS and BREAKPOINT in editor(t).get("breakpoints", []), 20)
ide.open_window("Bookmarks")
ide.wait_for("the Bookmarks window's rows", lambda t: len(bookmark_window_lines(t)) == len(BOOKMARKS), 20, fail=False)
r.screenshot("marked")


def change(what, edit, shift_at, shift):
    """Changes main.c on disk, activates the main window (another window first) and answers Yes;
    the marks from line shift_at on are expected to move by shift."""
    with open(main_c, encoding="utf-8") as f:
        lines = f.read().splitlines()
    edit(lines)
    # The file's time must differ from the one the editor read.
    time.sleep(1.1)
    with open(main_c, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    # Away to another program's window and back: the main window's activation looks at the files.
    helper = subprocess.Popen(["xmessage", "away"])
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^xmessage$"],
                           capture_output=True, text=True).stdout.split()
    if found:
        subprocess.run(["xdotool", "windowactivate", "--sync", found[0]], check=False)
    helper.kill()
    helper.wait()
    ide.activate()
    asked = ide.wait_for(f"the reload question after {what}",
                         lambda t: [l for l in road.window_lines(t, class_name="OmbrelMessageBox") or []
                                    if "main.c" in l], 20, fail=False)
    r.check(asked, f"after {what} no reload question")
    if asked:
        road.key("Return")  # Yes is the default
    expected = sorted(l + shift if l >= shift_at else l for l in BOOKMARKS)
    breakpoint_line = BREAKPOINT + shift if BREAKPOINT >= shift_at else BREAKPOINT
    caret = CARET + shift if CARET >= shift_at else CARET
    done = ide.wait_for(f"the marks after {what}",
                        lambda t: not road.window_lines(t, class_name="OmbrelMessageBox") and marks(t) == expected
                        and editor(t).get("caret") == caret and breakpoint_line in editor(t).get("breakpoints", []),
                        20, fail=False)
    r.screenshot(what.replace(" ", "-"))
    e = editor(ide.last)
    r.check(done, f"after {what} and a reload the bookmarks are on {marks(ide.last)} (expected {expected}), "
                  f"the caret on {e.get('caret')} (expected {caret}), breakpoints {e.get('breakpoints')} "
                  f"(expected {breakpoint_line})")
    listed = bookmark_window_lines(ide.last)
    r.check(listed == expected, f"after {what} the Bookmarks window lists lines {listed} (expected {expected})")
    return done


# Each change starts from the marks as set: the next one undoes the shift of the one before.
if change("a line appended", lambda l: l.append("/* appended */"), 10**6, 0):
    if change("the last line deleted", lambda l: l.pop(), 10**6, 0):
        if change("a line inserted at the top", lambda l: l.insert(0, "/* top */"), 1, 1):
            BOOKMARKS[:] = [b + 1 for b in BOOKMARKS]
            BREAKPOINT += 1
            CARET += 1
            change("line 2 deleted", lambda l: l.pop(1), 3, -1)
r.finish()
