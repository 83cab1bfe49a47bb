#!/usr/bin/env python3
"""The Find And Replace window repeats a search, in the real IDE on a copy of the hello-cm3
example whose startup.s holds one line with the word searched for, main.c open, the window never
opened before:

- Search > Find In Files (Ctrl+Shift+F) for the word over the Entire Solution: the window opens
  with one result;
- a second line with the word appended to startup.s on disk: the window's Find button is
  enabled, and a click on it searches again: two results;
- a third line appended: Return in the window's find field searches again: three results.
"""
import os
import re
import time

import road

NEEDLE = "repeat_needle"
r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
startup_s = os.path.join(folder, "startup.s")


def append(n):
    with open(startup_s, "a", encoding="utf-8") as f:
        f.write(f"/* {NEEDLE} {n} */\n")


append(1)
ide = r.start_ide(solution)
WINDOW = "Find And Replace"


def results(text):
    """The result rows of the window that hold the word, and whether the search is complete."""
    shown = [c[0] for c, _ in road.rows(text, WINDOW)]
    return [s for s in shown if NEEDLE in s], "Find complete" in shown


def wait_results(n, what):
    found = ide.wait_for(what, lambda t: t if len(results(t)[0]) == n and results(t)[1] else None, 20, fail=False)
    r.check(found, f"{what}: the window shows {results(ide.last)}, not {n} results of {NEEDLE!r}")
    return found


def find_combo(text):
    m = re.search(r"^combo find-window-find-combo:flat \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


ide.open_file(main_c)
road.key("ctrl+shift+f")
dialog = ide.wait_for("the Find in Files dialog", lambda t: t if road.has_window(t, title="Find in Files") else None, 20)
if dialog:
    road.key("ctrl+a")
    road.type_text(NEEDLE)
    road.key("Return")
    first = wait_results(1, "the first search")
    r.screenshot("first-search")
    if first:
        append(2)
        time.sleep(1.1)  # a new modification time for the changed file
        button = road.tools(ide.dump(), WINDOW).get("find-all")
        r.check(button and button[0] == "Find" and button[1],
                f"after a search the window's Find button is {button} (not enabled)")
        if button:
            road.click(*button[2])
            wait_results(2, "the Find button's search")
            r.screenshot("find-button-again")
        append(3)
        time.sleep(1.1)
        combo = find_combo(ide.dump())
        r.check(combo and combo[0] == NEEDLE, f"the window's find field shows {combo}")
        if combo:
            road.click(*combo[1])
            road.key("End", "Return")
            wait_results(3, "Return in the find field")
            r.screenshot("return-again")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
