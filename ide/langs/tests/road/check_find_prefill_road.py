#!/usr/bin/env python3
"""What a search starts from in the real IDE's editor: on a copy of the hello-cm3 example whose
main.c starts with `#include "board.h"`, the caret at the start of that line (on the "#"):
Ctrl+F opens the incremental find bar with "include" in its field, not "#"; Ctrl+Shift+F opens
Find In Files with "include"."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(os.path.join(folder, "board.h"), "w") as f:
    f.write("#define BOARD_LED 5\n")
with open(main_c, encoding="utf-8") as f:
    source = f.read()
source = '#include "board.h"\n/* one function to find: function */\n' + source
with open(main_c, "w", encoding="utf-8") as f:
    f.write(source)
ide = r.start_ide(solution)


def section(text, class_name):
    out, inside = [], False
    for line in text.splitlines():
        if line.startswith(("window ", "popup ", "active ", "focus ")):
            inside = line.startswith("window " + class_name)
            continue
        if inside:
            out.append(line)
    return out


def field(text, class_name):
    """The window's first text field: (text, status, place)."""
    for line in section(text, class_name):
        m = re.match(r"  field \S+ (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            return m.group(1), m.group(2), (int(m.group(3)), int(m.group(4)))
    return None


ide.open_file(main_c)
ide.go_to_line(main_c, 1)
road.key("Home")
road.key("ctrl+f")
bar = ide.wait_for("the incremental find bar", lambda t: field(t, "CodeEditFindIncrementalDialog"), 20)
r.screenshot("find-bar")
if bar:
    r.check(bar[0] == "include", f"Ctrl+F on '#include' fills the bar with {bar[0]!r}, not 'include'")
    road.key("Escape")
    ide.wait_for("the bar to close", lambda t: not road.has_window(t, "CodeEditFindIncrementalDialog"), 10)

ide.go_to_line(main_c, 1)
road.key("Home")
road.key("ctrl+shift+f")
dialog = ide.wait_for("Find In Files", lambda t: t if re.search(r"^window \S*Find\S* .*Find", t, re.M) else None, 20)
if dialog:
    texts = [f for f in re.findall(r"^  field \S+ (.*?) \|", dialog, re.M)]
    combos = re.findall(r"^combo (\S+) \| (.*) @", "\n".join(road.window_lines(dialog, "Find") or []), re.M)
    shown = texts + [c[1] for c in combos]
    r.screenshot("find-in-files")
    r.check("include" in shown and "#" not in shown,
            f"Ctrl+Shift+F on '#include' fills Find In Files with {shown}")
    road.key("Escape")

r.finish()
