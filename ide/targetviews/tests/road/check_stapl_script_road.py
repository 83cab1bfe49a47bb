#!/usr/bin/env python3
"""A STAPL program run from its editor in the real IDE, no target connected: prog.jam, named on
the command line (`dravoombrel prog.jam`), opens in an editor; Tools > Run Script (its text,
which has an error on line 3) brings the Output window forward on the pane "STAPL Script": the
parsing task, the error located at prog.jam line 3, "Compilation failed". The line corrected in
the editor (not saved) and Ctrl+J run again: the same pane, now only this run, "Parsing
successful" and the program refused with "No JTAG interface connected".

    check_stapl_script_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
program = os.path.join(folder, "prog.jam")
with open(program, "w", encoding="latin-1") as f:
    f.write('ACTION A = P;\nPROCEDURE P;\nX = ; \nPRINT "hello";\nENDPROC;\n')

ide = r.start_ide(args=[program])
opened = ide.wait_for("prog.jam in an editor", lambda t: road.editors(t).get(program), 60)


def pane_rows(text):
    """The cells of the Output window's rows while it shows the STAPL pane, else None."""
    rows = [" ".join(cells) for cells, _ in road.rows(text, "Output")]
    return rows if any('Parsing STAPL Script "prog.jam"' in row for row in rows) else None


def opened(task, line):
    """The task's card opened (a click on it, then Right): the rows once one holds line."""
    at = next((place for cells, place in road.rows(ide.dump(), "Output") if " ".join(cells).startswith(task)), None)
    if not at:
        return None
    road.click(*at)
    road.key("Right")
    return ide.wait_for(f"the {task} card opened on {line!r}",
                        lambda t: (lambda rows: rows if rows and any(line in row for row in rows) else None)(
                            pane_rows(t)), 15, fail=False)


ide.menu("Tools", "Run Script")
shown = ide.wait_for("the STAPL Script pane with the run", pane_rows, 30, fail=False)
r.screenshot("stapl-parse-error")
r.check(shown and any("Compilation failed" in row for row in shown),
        f"Run Script showed no failed parse in a STAPL pane: {shown}, messages {road.messages(ide.last)}")
r.check(shown and any(row.startswith('Parsing STAPL Script "prog.jam" failed') and "1 error" in row for row in shown),
        f"the parsing task does not show its error: {shown}")
located = opened('Parsing STAPL Script "prog.jam"', "prog.jam:3")
r.check(located, f"the parse error is not located at prog.jam line 3: {pane_rows(ide.last)}")

# Line 3 corrected in the editor, not saved: the run takes the document's text.
editor = ide.go_to_line(program, 3)
if editor:
    road.key("Home")
    road.key("shift+End")
    road.type_text("PRINT \"fixed\";")
    ide.wait_for("the edit", lambda t: (road.editors(t).get(program) or {}).get("caret") == 3, 10, fail=False)
road.key("ctrl+j")
again = ide.wait_for("the second run in the pane",
                     lambda t: (lambda rows: rows if rows and any("Parsing successful" in row for row in rows)
                                else None)(pane_rows(t)), 30, fail=False)
r.screenshot("stapl-no-target")
r.check(again and any(row.startswith("Executing script failed") for row in again),
        f"the corrected program's run did not fail: {again}")
refused = opened("Executing script", "No JTAG interface connected")
r.check(refused, f"the run was not refused for the missing target: {pane_rows(ide.last)}")
r.check(again and not any("Compilation failed" in row for row in again),
        f"the pane still shows the first run: {again}")
r.finish()
