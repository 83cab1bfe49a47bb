#!/usr/bin/env python3
"""The Find dialog's options open and close by a title that shows it opens, in the real IDE, on a
copy of the hello-cm3 example with main.c open and a word selected (the dialog never opened
before):

- Search > Find...: the options' title reads "Fin&d options:" and stands closed with its arrow
  shown and the tool tip "Show Options", and none of the three check boxes shows;
- a click on the arrow opens the options: the boxes show, the title reads "Fin&d options:" and
  its arrow says "Hide Options";
- "Match case" clicked, the arrow clicked again: the boxes hide and the title says
  "Fin&d options: match case", and the dialog is back to its closed size;
- Alt+D (the title's mnemonic) opens the options again;
- the IDE closed: the user's settings file keeps Match Case on.
"""
import glob
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
ide = r.start_ide(solution)
BOXES = {"Match whole word only", "Match case", "Regular expression"}


def dialog_lines(text):
    return road.window_lines(text, class_name="CodeEditFindDialog") or []


def disclosure(text):
    """The options' title: (title, open or closed, arrow tool tip or None, arrow place)."""
    for line in dialog_lines(text):
        m = re.match(r"  disclosure (.*) \| (open|closed) \| arrow (.*?) \| @(-?\d+),(-?\d+)$", line)
        if m:
            arrow = re.match(r"(.*) @(-?\d+),(-?\d+)$", m.group(3))
            if not arrow:
                return m.group(1), m.group(2), None, None
            return m.group(1), m.group(2), arrow.group(1), (int(arrow.group(2)), int(arrow.group(3)))
    return None


def shown_boxes(text):
    return BOXES & set(road.buttons(dialog_lines(text)))


ide.open_file(main_c)
ide.go_to_line(main_c, 10)
road.key("ctrl+shift+Right")
if ide.menu("Search", "Find"):
    first = ide.wait_for("the Find dialog's options title", disclosure, 20)
    closed_frame = road.frame(ide.last, class_name="CodeEditFindDialog")
    r.screenshot("find-dialog-closed")
    if first:
        title, state, tip, arrow = first
        r.check(title.startswith("Fin&d options:") and state == "closed",
                f"the Find dialog opens with its options {state} under the title {title!r}")
        r.check(tip == "Show Options" and arrow,
                f"the closed options' title shows no arrow that opens them (arrow {tip!r})")
        r.check(not shown_boxes(ide.last), f"the closed options show {shown_boxes(ide.last)}")
        if arrow:
            road.click(*arrow)
            opened = ide.wait_for("the options open", lambda t: (lambda d: d if d and d[1] == "open" else None)(
                disclosure(t)), 10)
            r.screenshot("find-dialog-open")
            if opened:
                r.check(opened[0] == "Fin&d options:", f"the open options' title reads {opened[0]!r}")
                r.check(opened[2] == "Hide Options" and opened[3], f"the open options' arrow says {opened[2]!r}")
                r.check(ide.wait_for("the three boxes", lambda t: shown_boxes(t) == BOXES, 10),
                        f"the open options show {shown_boxes(ide.last)}, not {BOXES}")
                ide.click_button("Find", "Match case", checked=True)
                again = disclosure(ide.dump())
                if again and again[3]:
                    road.click(*again[3])
                closed = ide.wait_for("the options closed with their summary",
                                      lambda t: (lambda d: d if d and d[1] == "closed" else None)(disclosure(t)), 10)
                r.screenshot("find-dialog-summary")
                r.check(closed and closed[0] == "Fin&d options: match case" and not shown_boxes(ide.last),
                        f"the closed options read {closed} and show {shown_boxes(ide.last)}")
                # Closed again, the dialog takes its closed size back (no empty band where the
                # options were).
                shrunk = ide.wait_for("the dialog's closed size", lambda t: (lambda f: f if f and closed_frame and
                                      f[3] <= closed_frame[3] + 2 else None)(road.frame(t, class_name="CodeEditFindDialog")),
                                      10, fail=False)
                r.check(shrunk, f"with its options closed again the dialog is {road.frame(ide.last, class_name='CodeEditFindDialog')}"
                                f", where it opened at {closed_frame}")
                road.key("alt+d")
                r.check(ide.wait_for("Alt+D to open the options",
                                     lambda t: (lambda d: d if d and d[1] == "open" else None)(disclosure(t)), 10),
                        f"Alt+D left the options {disclosure(ide.last)}")
    road.key("Escape")
    ide.wait_for("the Find dialog to close", lambda t: not road.has_window(t, "CodeEditFindDialog"), 10)

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
saved = ""
for path in glob.glob(os.path.join(ide.user, "**", "*.xml"), recursive=True):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if "Match Case" in text:
        saved += text
m = re.search(r'<[^>]*Match Case[^>]*>[^<]*|Match Case[^\n]{0,80}', saved)
r.check(m and re.search(r"true|1|yes", m.group(0), re.I),
        f"the settings files keep no Match Case on: {m.group(0) if m else 'no Match Case setting'}")
r.finish()
