#!/usr/bin/env python3
"""The incremental find bar stands in the editor it searches, in the real IDE on a copy of the
hello-cm3 example, with the Output window shown under the editor (View > Output where the
layout has it hidden):

- main.c open with line 25 selected: Ctrl+F shows the bar, with the selection in its field,
  wholly inside the editor's area at its top edge, over no tool window (it used to stand under
  the editor, over the Output window's title row);
- typing a word of a later line finds it with the bar still in place; Escape closes the bar and
  the keyboard is back in the editor.
"""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
ide = r.start_ide(solution)
BAR = "CodeEditFindIncrementalDialog"


def editor_area(text):
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(f"editor {main_c} "):
            for follow in lines[i + 1:]:
                if not follow.startswith("  "):
                    break
                m = re.match(r"  area @(-?\d+),(-?\d+) (\d+)x(\d+)$", follow)
                if m:
                    return tuple(int(n) for n in m.groups())
    return None


def docks(text):
    """The shown tool windows' places: {caption: (x, y, width, height)}."""
    found, caption = {}, None
    for line in text.splitlines():
        if line.startswith("dock "):
            caption = line.split(" ", 2)[2] if line.count(" ") >= 2 else line
            continue
        m = re.match(r"  place @(-?\d+),(-?\d+) (\d+)x(\d+)$", line)
        if m and caption:
            found[caption] = tuple(int(n) for n in m.groups())
        if not line.startswith("  "):
            caption = None
    return found


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def bar_field(text):
    for line in road.window_lines(text, class_name=BAR) or []:
        m = re.match(r"  field \S+ (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            return m.group(1), m.group(2)
    return None


def check_place(text, when):
    bar, area = road.frame(text, class_name=BAR), editor_area(text)
    if not r.check(bar and area, f"{when}: no find bar ({bar}) or editor area ({area}) in the dump"):
        return
    r.check(inside(bar, area), f"{when}: the find bar at {bar} is not inside main.c's editor at {area}")
    r.check(bar[1] - area[1] <= 8, f"{when}: the find bar at {bar} is not at the top edge of the editor at {area}")
    covered = {c: p for c, p in docks(text).items() if overlaps(bar, p)}
    r.check(not covered, f"{when}: the find bar at {bar} covers the tool windows {covered}")


# The Output window under the editor, as the default layout has it after a build.
if "Output" not in docks(ide.dump()):
    ide.open_window("Output")
    ide.wait_for("the Output window", lambda t: "Output" in docks(t), 20)
ide.open_file(main_c)
ide.go_to_line(main_c, 25)
road.key("Home", "shift+End")  # the line "int main(void)" selected
road.key("ctrl+f")
shown = ide.wait_for("the find bar", lambda t: t if bar_field(t) else None, 20)
r.screenshot("find-bar")
if shown:
    r.check(bar_field(shown)[0] == "int main(void)",
            f"the find bar opened with {bar_field(shown)[0]!r}, not the selection 'int main(void)'")
    check_place(shown, "opened")
    road.key("ctrl+a")
    road.type_text("strlen")
    found = ide.wait_for("strlen found", lambda t: t if (bar_field(t) or ("", ""))[1].endswith("of 2") else None, 10)
    if found:
        check_place(found, "after a search")
    r.screenshot("find-bar-found")
    road.key("Escape")
    r.check(ide.wait_for("the bar closed and the keyboard in the editor",
                         lambda t: not road.has_window(t, BAR) and (road.editors(t).get(main_c) or {}).get("focus"), 10),
            "Escape did not close the bar and give the keyboard back to the editor")
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
