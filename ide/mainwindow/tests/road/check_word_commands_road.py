#!/usr/bin/env python3
"""The Search menu's commands on a word selected in the editor, in the real IDE: on a copy of
the hello-cm3 example, main.c open and a word selected by a double click on it, then
- Search > Find In Project and Search > Find In Solution: the Find And Replace window, hidden
  until then, shows with a row for every line of the project's files that holds the word
  ("counter", then "zeroed"; as grep finds them), under its file's row;
- Search > Search The Web: the IDE runs without a web browser, so it says "Cannot start
  external web browser" (as the help's web links do) instead of nothing.
"""
import os
import re
import subprocess

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
# The words and their lines in main.c, each with what grep finds as a whole word in the
# project's files (main.c and startup.s): the file and the line's text.
words = {"counter": 10, "zeroed": 12}
expected = {}
for word in words:
    grep = subprocess.run(["grep", "-nw", "-e", word, "main.c", "startup.s"], cwd=folder, capture_output=True,
                          text=True)
    expected[word] = [(name, text.strip()) for name, _, text in (g.split(":", 2) for g in grep.stdout.splitlines())]
    r.check(len(expected[word]) >= 2, f"grep finds {word!r} on the lines {expected[word]} of the example")
# The road's IDE has no web browser: the setting names one that is not there.
ide = r.start_ide(solution, args=["-set-setting", "Environment/External Web Browser=no-such-browser"])
ide.open_file(main_c)


def caret_column(text):
    """The column of main.c's caret (from 0), from its editor's content line."""
    m = re.search(r"^editor " + re.escape(main_c) + r" .*\n(?:  .*\n)*?  content .* column=(\d+) ", text, re.M)
    return int(m.group(1)) if m else None


def select_word(word):
    """The keyboard given to main.c (a click on it), the caret into the word on its line
    ("static <type> <word>...") and a double click on it; True once it is selected."""
    line = words[word]
    ide.go_to_line(main_c, line)
    road.key("Home", "ctrl+Right", "ctrl+Right", "Right")
    column = len("static ") + len(open(main_c).read().splitlines()[line - 1].split()[1]) + 2
    ide.wait_for("the caret in the word", lambda t: caret_column(t) == column, 10)
    at = road.editors(ide.dump()).get(main_c) or {}
    if not r.check(at, "main.c shows no editor"):
        return False
    road.click(at["x"], at["y"], repeat=2)
    return ide.wait_for(f"{word!r} selected", lambda t: re.search(rf"^  selected {word}$", t, re.M), 10)


def found_rows(text):
    """The Find And Replace window's results: (file name, the line's text), the file from its
    group's row ("main.c -- <folder>")."""
    out, name = [], None
    for cells, _ in road.rows(text, "Find And Replace"):
        m = re.match(r"(\S+) -- ", cells[0])
        if m:
            name = m.group(1)
        elif name and cells[0] != "Find complete":
            out.append((name, cells[0].strip()))
    return out


# A different word each time: the window's rows show the command's own search.
for command, word in (("Find In Project", "counter"), ("Find In Solution", "zeroed")):
    if not select_word(word):
        continue
    if ide.menu("Search", command):
        shown = ide.wait_for(f"the Find And Replace window listing the lines of {word!r}",
                             lambda t: t if found_rows(t) == expected[word] else None, 20, fail=False)
        r.screenshot(command.replace(" ", "-").lower())
        r.check(shown, f"Search > {command} with {word!r} selected shows the rows {found_rows(ide.last)}, "
                       f"not {expected[word]}; the window: {road.section(ide.last, 'Find And Replace')}")

if select_word("counter") and ide.menu("Search", "Search The Web"):
    box = ide.wait_for("the box about the web browser",
                       lambda t: t if road.has_window(t, "OmbrelMessageBox") else None, 20, fail=False)
    r.screenshot("search-the-web")
    said = road.box_text(ide.last)
    r.check(box and "Cannot start external web browser" in said,
            f"Search > Search The Web with 'counter' selected and no browser says {said!r}")
    road.key("Return")
    ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
r.check(ide.exit() == 0, "the IDE did not end cleanly")
r.finish()
