#!/usr/bin/env python3
"""The completion list of 40,000 names in the real IDE, used by keys, the wheel and the mouse: on a
copy of the hello-cm3 example whose main.c declares 40,000 variables zeta00000 ... zeta39999,
the start "zeta" typed in main's body opens the list at the first name. Page Down twice and Down
make the 20th name current with the rows from the 19th shown; a turn of the wheel shows the rows
from three further on; a click on the second row shown makes it current, and Return puts it in
place of the typed letters, which Ctrl+S writes. Then, typed again, End and Return put the last
name in, and Escape closes a list typed a third time without changing the text."""
import os
import re
import time

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
MANY = 40000
with open(main_c) as f:
    original = f.read()
declarations = "".join(f"int zeta{i:05d};\n" for i in range(MANY))
lines = (declarations + original).splitlines()
with open(main_c, "w") as f:
    f.write("\n".join(lines) + "\n")
r.check(lines[-1] == "}", f"main.c no longer ends with main's closing brace: {lines[-1]!r}")
TYPED = "zeta"


def shown_rows(text):
    """The names the list shows, top to bottom, with the heights of their centres."""
    box = road.frame(text, class_name="SuggestionPopup")
    if not box:
        return None
    rows = []
    for line in road.window_lines(text, class_name="SuggestionPopup") or []:
        m = re.match(r"\s*row\s+(\S+) @(-?\d+),(-?\d+)$", line)
        if m and box[1] <= int(m.group(3)) < box[1] + box[3]:
            rows.append((m.group(1), int(m.group(3))))
    return rows


def top_row(text):
    """The number of the list's top row shown: from where its first row is (the dump lists the
    first rows only, wherever they are)."""
    box = road.frame(text, class_name="SuggestionPopup")
    ys = [int(m.group(1)) for m in (re.match(r"\s*row\s+\S+ @-?\d+,(-?\d+)$", line)
                                    for line in road.window_lines(text, class_name="SuggestionPopup") or []) if m]
    if not box or len(ys) < 2:
        return None
    step = ys[1] - ys[0]
    return -((ys[0] - box[1]) // step)


def top_shown(name):
    return lambda t: t if [n for n, _ in shown_rows(t) or []][:1] == [name] else None


def top_is(row):
    return lambda t: t if top_row(t) == row else None


def closed(t):
    return t if not road.has_window(t, "SuggestionPopup") else None


def last_line_once(predicate, seconds=15):
    """main.c's last line once the saved file's last line satisfies predicate (or as it is when
    the time ran out)."""
    deadline = time.time() + seconds
    while True:
        with open(main_c) as f:
            last = (f.read().splitlines() or [""])[-1]
        if predicate(last) or time.time() > deadline:
            return last
        time.sleep(0.1)


ide = r.start_ide(solution)
editor = ide.open_file(main_c)
if editor:
    # In front of main's closing brace, the file's last line.
    road.key("ctrl+End", "Up", "Home", delay=20)
    road.type_text(TYPED, delay=15)
    opened = ide.wait_for("the list of the 40,000 names", top_shown("zeta00000"), 60)
    r.screenshot("completion-many")
    if opened:
        road.key("Next", "Next", "Down", delay=150)
        paged = ide.wait_for("the rows from zeta00018 after two pages down", top_shown("zeta00018"), 10)
        rows = shown_rows(paged or opened)
        r.check([n for n, _ in rows] == [f"zeta{i:05d}" for i in range(18, 27)],
                f"after two pages down the list shows {[n for n, _ in rows]}")
        box = road.frame(paged or opened, class_name="SuggestionPopup")
        # A turn of the wheel over the list shows it three rows further on.
        road.click(box[0] + box[2] // 2, box[1] + box[3] // 2, button=5)
        wheeled = ide.wait_for("the rows from zeta00021 after a turn of the wheel", top_shown("zeta00021"), 10)
        # A click on the second row shown makes it the one Return takes.
        if wheeled:
            second = shown_rows(wheeled)[1]
            road.click(box[0] + 40, second[1])
            road.key("Return", delay=300)
            road.key("Escape", delay=300)
            ide.wait_for("the list to close after Return", closed, 10)
            road.key("ctrl+s")
            last = last_line_once(lambda line: line != "}")
            r.check(last.strip() == second[0] + "}",
                    f"the clicked row was {second[0]}, and main.c's last line is {last!r}")

        # End takes the last of the 40,000 names.
        road.key("semicolon", "Return", delay=40)
        road.type_text(TYPED, delay=15)
        if ide.wait_for("the list again", top_shown("zeta00000"), 60):
            road.key("End", delay=150)
            ide.wait_for("the last nine rows after End", top_is(MANY - 9), 10)
            road.key("Return", delay=300)
            road.key("Escape", delay=300)
            ide.wait_for("the list to close after Return", closed, 10)
            road.key("ctrl+s")
            last = last_line_once(lambda line: line.strip() == f"zeta{MANY - 1:05d}}}")
            r.check(last.strip() == f"zeta{MANY - 1:05d}}}", f"End and Return gave {last!r}")

        # Escape closes the list; the typed letters stay as they were.
        road.key("semicolon", "Return", delay=40)
        road.type_text(TYPED, delay=15)
        if ide.wait_for("the list a third time", top_shown("zeta00000"), 60):
            road.key("Escape")
            r.check(ide.wait_for("the list to close", closed, 10), "the list stayed open after Escape")
            road.key("ctrl+s")
            last = last_line_once(lambda line: line.strip() == TYPED + "}")
            r.check(last.strip() == TYPED + "}", f"after Escape the last line is {last!r}")
r.finish()
