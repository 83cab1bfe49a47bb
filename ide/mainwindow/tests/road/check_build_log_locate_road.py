#!/usr/bin/env python3
"""A failed build's error reached from the build log of the real IDE, the Error List never opened:
on a copy of the hello-cm3 example whose main.c holds an error on line 20, F7 builds; "Find Error
After Build" (on by default) opens main.c with the caret on line 20. Then, each time from line 1,
the Output window's "Transcript" reaches the error by a double click on its row, by Return on
it, by its context menu's Locate "main.c", line 20; then the Output tool bar's Next Location
goes on to the second error (line 24), Shift+F4 back to line 20 and F4 on to line 24. The row in the Tasks view and in the Error List says
where the error is: "main.c:20:<column>" (the column arm-none-eabi-gcc gives), and the Error
List's Line and Column columns."""
import os
import re

import road

LINE = 20

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c, encoding="utf-8") as f:
    source = f.read().splitlines()
# Two errors: line 20 and, further down, line 24 (for Shift+F4 back from the second).
source.insert(LINE - 1, "    constructed = undeclared_value;")
source.insert(23, "int also_bad = other_undeclared;")
with open(main_c, "w", encoding="utf-8") as f:
    f.write("\n".join(source) + "\n")

ide = r.start_ide(solution)


def editor(text):
    return road.editors(text).get(main_c)


def caret(text):
    return (editor(text) or {}).get("caret")


def error_rows(text):
    """The Transcript's rows that hold the first error: (cells, place)."""
    return [(c, at) for c, at in road.rows(text, "Output") if "undeclared_value" in " ".join(c)
            and "other_" not in " ".join(c)]


def back_to_line_1():
    """The caret of main.c to line 1 (Ctrl+Home in its editor), the main window active."""
    e = editor(ide.dump()) or {}
    if e:
        road.click(e["x"], e["y"])
    road.key("ctrl+Home")
    return ide.wait_for("the caret on line 1", lambda t: caret(t) == 1, 10)


def expect_line(how):
    moved = ide.wait_for(f"the caret on line {LINE} after {how}", lambda t: caret(t) == LINE, 20, fail=False)
    r.check(moved, f"{how} left the caret of main.c on line {caret(ide.last)} (the error is on line {LINE})")
    return moved


road.key("F7")
failed = ide.wait_for("the build to fail", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                      240)
r.screenshot("build-failed")
if not failed or road.status(failed) != "Build failed":
    r.fail(f"the broken build says {road.status(failed or '')!r}")
    r.finish()
# Find Error After Build: main.c opens at the first error.
expect_line("the failed build (Find Error After Build)")

# Where the error is, as the Tasks view shows it: the compiler's own line:column.
gcc = os.popen(f"cd {os.path.dirname(main_c)} && arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -c -o /dev/null main.c 2>&1").read()
m = re.search(r"main\.c:(\d+):(\d+): error: 'undeclared_value' undeclared", gcc)
r.check(m and int(m.group(1)) == LINE, f"arm-none-eabi-gcc does not report line {LINE}: {gcc[:400]}")
column = m.group(2) if m else "?"
rows = ide.wait_for("the error's row in the Transcript", error_rows, 20)
if rows:
    cells, _ = rows[0]
    r.check(f"main.c:{LINE}:{column}" in cells[0],
            f"the Tasks view's error row does not say main.c:{LINE}:{column}: {cells}")

# A double click on the row.
if back_to_line_1() and (rows := error_rows(ide.dump())):
    road.click(*rows[0][1], repeat=2)
    expect_line("a double click on the Transcript's error row")

# Return on the row (a click selects it).
if back_to_line_1() and (rows := error_rows(ide.dump())):
    road.click(*rows[0][1])
    road.key("Return")
    expect_line("Return on the Transcript's error row")

# The row's context menu: Locate "main.c", line 20.
if back_to_line_1() and (rows := error_rows(ide.dump())):
    road.click(*rows[0][1], button=3)
    menu = ide.wait_for("the row's context menu", lambda t: next((i for _, items in road.popups(t) for i in items
                                                                   if i["text"].startswith("Locate")), None), 10)
    r.screenshot("locate-menu")
    if r.check(menu, "the error row's context menu has no Locate entry"):
        r.check(menu["text"] == f'Locate "main.c", line {LINE}', f"the context menu says {menu['text']!r}")
        road.click(*menu["at"])
        expect_line("the context menu's Locate")

# The Output tool bar's Next Location goes on from the error just located to the next one
# (line 24); Shift+F4 back to line 20, F4 on to line 24 again.
if back_to_line_1():
    text = ide.dump()
    next_tool = next((t for name, t in road.tools(text, "Output").items() if t[0].startswith("Next Location")), None)
    if r.check(next_tool, f"the Output tool bar has no Next Location: {road.tools(text, 'Output')}"):
        road.click(*next_tool[2])
        on_24 = ide.wait_for("the caret on line 24", lambda t: caret(t) == 24, 20, fail=False)
        r.check(on_24, f"Next Location left the caret on line {caret(ide.last)} (the second error is on line 24)")
if back_to_line_1():
    road.key("shift+F4")
    expect_line("Shift+F4")
if back_to_line_1():
    road.key("F4")
    on_24 = ide.wait_for("the caret on line 24 after F4", lambda t: caret(t) == 24, 20, fail=False)
    r.check(on_24, f"F4 left the caret on line {caret(ide.last)} (the second error is on line 24)")

# The Error List (opened now for the first time) gives the error's line and column.
ide.menu("View", "Tool Windows", "Error List")
listed = ide.wait_for("the error's row in the Error List",
                      lambda t: [c for c, _ in road.rows(t, "Error List") if "undeclared_value" in " ".join(c)
                                 and "other_" not in " ".join(c)], 20)
titles = [c["title"] for c in road.columns(ide.last, "Error List")]
r.screenshot("error-list")
r.check("Line" in titles and "Column" in titles, f"the Error List's columns are {titles}")
if listed and "Line" in titles and "Column" in titles:
    cells = listed[0]
    # The dump gives a group row's cells too: the error's row has the file's name.
    r.check(cells[titles.index("Line")] == str(LINE) and cells[titles.index("Column")] == column,
            f"the Error List's row {cells} does not give line {LINE}, column {column} ({titles})")
r.finish()
