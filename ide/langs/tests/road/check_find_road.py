#!/usr/bin/env python3
"""Find, Replace, Incremental Search, Find Function and Open Included File in the real IDE, used
by menus, keys and the mouse on a copy of the hello-cm3 example whose main.c includes a header
of its own (board.h) before the IDE starts. What the IDE shows is checked against what Python
finds in the same bytes:

- Search > Find: "bad" typed, Next > twice, then < Prev until the search passes the start of the
  file and Next > until it passes the end: the caret stands on each occurrence's line in turn,
  with "bad" selected, and the status bar says where the search wrapped; Mark All bookmarks
  every line that holds the word (the window dump's bookmarks, and a screenshot);
- Search > Replace: Replace All of "bad" by "flaws" replaces every occurrence (the bytes saved
  are the old bytes with each occurrence replaced), and one Ctrl+Z gives back the file as it
  was, byte for byte;
- Search > Incremental Search: each letter typed narrows the count the bar shows ("1 of N",
  N the occurrences of the typed text, any case), Tab steps to the next occurrence and wraps
  after the last, a text that occurs nowhere shows "No match", and after Escape F3 finds the
  next occurrence of the bar's text (it went into the find history);
- Search > Navigate > Find Function: the chooser lists the file's functions and file-scope
  names; typing "mai" narrows it to main, and Return puts the caret on main's line;
- Search > Navigate > Open Included File: the chooser lists the include lines; Return on
  board.h opens it in an editor.
"""
import os
import re
import time

import road

r = road.Road()

solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
board_h = os.path.join(folder, "board.h")
with open(board_h, "w") as f:
    f.write("/* The board of the example. */\n#define BOARD_LED 5\n")
with open(main_c, "rb") as f:
    source = f.read()
source = source.replace(b"typedef __UINT32_TYPE__", b'#include "board.h"\ntypedef __UINT32_TYPE__', 1)
with open(main_c, "wb") as f:
    f.write(source)
lines = source.decode().split("\n")
word = "bad"
word_lines = [n + 1 for n, l in enumerate(lines) if word in l]
assert len(word_lines) >= 4 and all(lines[n - 1].count(word) == 1 for n in word_lines)

ide = r.start_ide(solution)


def editor(text, name="main.c"):
    for path, state in road.editors(text).items():
        if os.path.basename(path) == name:
            return state
    return None


def selected(text, name="main.c"):
    """The text selected in the editor of the file (the dump's line under the editor)."""
    m = re.search(r"^editor \S*/" + re.escape(name) + r" .*\n((?:  .*\n)*)", text, re.M)
    found = re.search(r"^  selected (.*)$", m.group(1), re.M) if m else None
    return found.group(1) if found else None


def bookmarks(text, name="main.c"):
    m = re.search(r"^editor \S*/" + re.escape(name) + r" .*\n((?:  .*\n)*)", text, re.M)
    found = re.search(r"^  bookmarks ([\d,]+)$", m.group(1), re.M) if m else None
    return [int(n) for n in found.group(1).split(",")] if found else []


def window_section(text, class_name):
    """The lines of the visible top-level window of the class (up to the next window)."""
    out, inside = [], False
    for line in text.splitlines():
        if line.startswith(("window ", "popup ", "active ", "focus ")):
            inside = line.startswith("window " + class_name)
            continue
        if inside:
            out.append(line)
    return out


def buttons(text, class_name):
    found = {}
    for line in window_section(text, class_name):
        m = re.match(r"button (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found[road.plain(m.group(1))] = (int(m.group(2)), int(m.group(3)))
    return found


def combos(text, class_name):
    found = {}
    for line in window_section(text, class_name):
        m = re.match(r"combo (\S+) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found[m.group(1)] = (m.group(2), (int(m.group(3)), int(m.group(4))))
    return found


def field(text, class_name):
    """The first text field of the window: (text, status)."""
    for line in window_section(text, class_name):
        m = re.match(r"  field \S+ (.*) \| (.*) @-?\d+,-?\d+$", line)
        if m:
            return m.group(1), m.group(2)
    return None


def chooser_rows(text):
    return [m.group(1) for line in window_section(text, "CodeEditFindMethodDialog")
            for m in [re.match(r"    row (.*) @-?\d+,-?\d+$", line)] if m]


def on_disk():
    with open(main_c, "rb") as f:
        return f.read()


def wait_disk(expected, what, seconds=15):
    deadline = time.time() + seconds
    while time.time() < deadline and on_disk() != expected:
        time.sleep(0.1)
    data = on_disk()
    if data != expected:
        first = next((i for i in range(min(len(data), len(expected))) if data[i] != expected[i]),
                     min(len(data), len(expected)))
        r.fail(f"{what}: main.c on disk ({len(data)} bytes) differs from the expected ({len(expected)} bytes) "
               f"at byte {first}: {data[max(0, first - 20):first + 20]!r} against "
               f"{expected[max(0, first - 20):first + 20]!r}")
    return data == expected


def focus_editor(name="main.c"):
    state = editor(ide.dump(), name)
    if state:
        road.click(state["x"] + 1, state["y"])
    return ide.wait_for(f"the keyboard in {name}'s editor",
                        lambda t: (lambda e: e if e and e["focus"] else None)(editor(t, name)), 10)


# main.c by quick-open (Ctrl+O), the caret at its start.
road.key("ctrl+o")
opener = ide.wait_for("the quick-open popup or the file dialog",
                      lambda t: t if road.has_window(t, "QuickOpenDialog") or road.has_window(t, "QFileDialog") else None, 20)
road.type_text("main.c" if opener and road.has_window(opener, "QuickOpenDialog") else main_c)
road.key("Return")
if not ide.wait_for("main.c in an editor with the keyboard",
                    lambda t: (lambda e: e if e and e["focus"] else None)(editor(t)), 20):
    r.finish()
road.key("ctrl+Home")
r.milestone("main.c open")

# --- Find: Next, Prev, wrapping both ways, Mark All --------------------------------------------
if ide.menu("Search", "Find"):
    dialog = ide.wait_for("the Find dialog", lambda t: t if road.has_window(t, "CodeEditFindDialog", "Find") else None, 20)
    if dialog:
        road.key("ctrl+a")
        road.type_text(word)

        def at_occurrence(line, status=None):
            def check(t):
                e = editor(t)
                ok = e and e["caret"] == line and selected(t) == word
                return t if ok and (status is None or road.status(t) == status) else None
            return check

        # Return is the default button, Next >.
        for n in (0, 1):
            road.key("Return")
            r.check(ide.wait_for(f"Next > to select {word!r} on line {word_lines[n]}", at_occurrence(word_lines[n]), 10),
                    f"Next > did not reach occurrence {n + 1} on line {word_lines[n]}")
        places = buttons(ide.dump(), "CodeEditFindDialog")
        r.check({"< Prev", "Next >", "Mark All"} <= set(places), f"the Find dialog's buttons: {sorted(places)}")
        if "< Prev" in places:
            road.click(*places["< Prev"])
            r.check(ide.wait_for(f"< Prev back to line {word_lines[0]}", at_occurrence(word_lines[0]), 10),
                    f"< Prev did not go back to line {word_lines[0]}")
            road.click(*places["< Prev"])
            r.check(ide.wait_for(f"< Prev to wrap to the last occurrence on line {word_lines[-1]}",
                                 at_occurrence(word_lines[-1], "Passed the start of file"), 10),
                    f"< Prev from the first occurrence did not wrap to line {word_lines[-1]} with "
                    f"'Passed the start of file' (status {road.status(ide.last)!r})")
        if "Next >" in places:
            road.click(*places["Next >"])
            r.check(ide.wait_for(f"Next > to wrap to the first occurrence on line {word_lines[0]}",
                                 at_occurrence(word_lines[0], "Passed the end of file"), 10),
                    f"Next > from the last occurrence did not wrap to line {word_lines[0]} with "
                    f"'Passed the end of file' (status {road.status(ide.last)!r})")
        if "Mark All" in places:
            road.click(*places["Mark All"])
            marked = ide.wait_for("Mark All's bookmarks", lambda t: t if bookmarks(t) else None, 10)
            r.screenshot("find-mark-all")
            r.check(marked and bookmarks(marked) == word_lines,
                    f"Mark All bookmarked lines {bookmarks(ide.last)}; {word!r} is on lines {word_lines}")
            r.check(road.status(ide.last) == f"{len(word_lines)} occurrences have been marked.",
                    f"the status bar after Mark All: {road.status(ide.last)!r}")
        road.key("Escape")
        ide.wait_for("the Find dialog to close", lambda t: not road.has_window(t, "CodeEditFindDialog"), 10)
r.milestone("find")

# --- Replace All in one undo step --------------------------------------------------------------
focus_editor()
road.key("ctrl+Home")
if ide.menu("Search", "Replace"):
    dialog = ide.wait_for("the Replace dialog",
                          lambda t: t if road.has_window(t, "CodeEditFindDialog", "Replace") else None, 20)
    if dialog:
        boxes = combos(dialog, "CodeEditFindDialog")
        places = buttons(dialog, "CodeEditFindDialog")
        find_box = boxes.get("code-edit-find-dialog-find-combo:flat")
        replace_box = boxes.get("code-edit-find-dialog-replace-combo:flat")
        if r.check(find_box and replace_box and "Replace All" in places,
                   f"the Replace dialog's boxes {sorted(boxes)} and buttons {sorted(places)}"):
            road.click(*find_box[1])
            road.key("ctrl+a")
            road.type_text(word)
            road.click(*replace_box[1])
            road.key("ctrl+a")
            road.type_text("flaws")
            road.click(*places["Replace All"])
            r.check(ide.wait_for("the replacements' count",
                                 lambda t: t if road.status(t) == f"{len(word_lines)} occurrences have been replaced."
                                 else None, 10),
                    f"the status bar after Replace All: {road.status(ide.last)!r}")
        road.key("Escape")
        ide.wait_for("the Replace dialog to close", lambda t: not road.has_window(t, "CodeEditFindDialog"), 10)
    focus_editor()
    road.key("ctrl+s")
    wait_disk(source.replace(word.encode(), b"flaws"), "after Replace All and Ctrl+S")
    r.screenshot("replaced-all")
    road.key("ctrl+z")
    road.key("ctrl+s")
    wait_disk(source, "after one Ctrl+Z and Ctrl+S")
r.milestone("replace all")

# --- Incremental Search ------------------------------------------------------------------------
text_lower = source.decode().lower()


def occurrences(typed):
    typed = typed.lower()
    return sum(1 for i in range(len(text_lower)) if text_lower.startswith(typed, i))


def bar_shows(expected):
    return lambda t: t if (field(t, "CodeEditFindIncrementalDialog") or ("", ""))[1] == expected else None


focus_editor()
road.key("ctrl+Home")
if ide.menu("Search", "Incremental Search"):
    if ide.wait_for("the incremental find bar",
                    lambda t: t if field(t, "CodeEditFindIncrementalDialog") is not None else None, 20):
        typed = ""
        for letter in "constr":
            typed += letter
            road.type_text(letter)
            count = occurrences(typed)
            r.check(ide.wait_for(f"the bar to show 1 of {count} for {typed!r}", bar_shows(f"1 of {count}"), 10),
                    f"after typing {typed!r} the bar shows {field(ide.last, 'CodeEditFindIncrementalDialog')}; "
                    f"{typed!r} occurs {count} times")
        r.screenshot("incremental-search")
        count = occurrences(typed)
        for n in list(range(2, count + 1)) + [1]:
            road.key("Tab")
            r.check(ide.wait_for(f"Tab to show {n} of {count}", bar_shows(f"{n} of {count}"), 10),
                    f"Tab: the bar shows {field(ide.last, 'CodeEditFindIncrementalDialog')}, expected {n} of {count}")
        road.type_text("zq")
        r.check(ide.wait_for("No match", bar_shows("No match"), 10),
                f"a text that occurs nowhere: the bar shows {field(ide.last, 'CodeEditFindIncrementalDialog')}")
        road.key("BackSpace", "BackSpace")
        ide.wait_for(f"1 of {count} again", bar_shows(f"1 of {count}"), 10)
        road.key("Escape")
        ide.wait_for("the bar to close", lambda t: not road.has_window(t, "CodeEditFindIncrementalDialog"), 10)
        # The bar's text heads the find history: F3 in the editor finds its next occurrence.
        first = next(n + 1 for n, l in enumerate(lines) if typed in l.lower())
        focus_editor()
        road.key("ctrl+Home")
        road.key("F3")
        r.check(ide.wait_for(f"F3 to find {typed!r} on line {first}",
                             lambda t: (editor(t) or {}).get("caret") == first, 10),
                f"F3 after the incremental search: caret on line {(editor(ide.last) or {}).get('caret')}, "
                f"{typed!r} is first on line {first}")
r.milestone("incremental search")

# --- Find Function -----------------------------------------------------------------------------
main_line = next(n + 1 for n, l in enumerate(lines) if l.startswith("int main("))
focus_editor()
road.key("ctrl+Home")
if ide.menu("Search", "Navigate", "Find Function"):
    shown = ide.wait_for("the functions' chooser", lambda t: chooser_rows(t) or None, 20)
    r.screenshot("find-function")
    for name in ("main (void)", "construct (void)", "counter", "zeroed"):
        r.check(name in (shown or []), f"the functions' chooser has no {name!r}: {shown}")
    frame = re.search(r"^window CodeEditFindMethodDialog.*\nframe (-?\d+) (-?\d+) (\d+) (\d+) screen (-?\d+) (-?\d+) (\d+) (\d+)",
                      ide.last, re.M)
    if frame:
        x, y, w, h, sx, sy, sw, sh = map(int, frame.groups())
        r.check(y >= sy and y + h <= sy + sh, f"the functions' chooser leaves the screen: {frame.group(0)}")
    road.type_text("mai")
    narrowed = ide.wait_for("the chooser narrowed to main", lambda t: t if chooser_rows(t) == ["main (void)"] else None, 10)
    r.check(narrowed, f"typing 'mai' left the rows {chooser_rows(ide.last)}")
    road.key("Return")
    r.check(ide.wait_for(f"the caret on main's line {main_line}",
                         lambda t: t if (editor(t) or {}).get("caret") == main_line and
                         not road.has_window(t, "CodeEditFindMethodDialog") else None, 10),
            f"choosing main put the caret on line {(editor(ide.last) or {}).get('caret')}, main is on line {main_line}")
r.milestone("find function")

# --- Open Included File ------------------------------------------------------------------------
focus_editor()
if ide.menu("Search", "Navigate", "Open Included File"):
    shown = ide.wait_for("the include lines' chooser", lambda t: chooser_rows(t) or None, 20)
    r.check(shown == ['#include "board.h"'], f"the include chooser lists {shown}")
    r.screenshot("open-included-file")
    road.key("Return")
    opened = ide.wait_for("board.h in an editor", lambda t: t if editor(t, "board.h") else None, 15)
    r.check(opened and editor(opened, "board.h")["focus"], f"choosing board.h opened no editor for it: "
            f"{sorted(road.editors(ide.last))}")
    r.screenshot("board-h-open")
r.milestone("open included file")

r.check(on_disk() == source, "main.c on disk is not the file as it was after the undo")
code = ide.exit()
if code is None:
    # A question about unsaved documents would keep the window open.
    r.fail("the IDE did not end after Alt+F4")
r.finish()
