#!/usr/bin/env python3
"""The "Break at source line" dialog's condition on the real IDE against gdb: on a copy of the
bundled hello-serve example the simulator is connected and Go (F5) stops in main. Then Debug >
Breakpoints > New Source Breakpoint opens the dialog; as a user, the file is picked from its
list, the primes loop's printf line and a condition are typed with the keys.

- A condition that does not parse ("n ==") and one naming what the line does not know
  ("nosuch % 10 == 3") are refused with the debugger's words in a message, the dialog staying
  open; "n % 10 == 3" is taken, and the Breakpoints window lists the row.
- Go stops on the line only with the n gdb's "break main.c:<line> if n % 10 == 3" on
  qemu-system-arm stops with (3, 13, 23, 43, read in the Locals window), then runs on to the
  line after the loop.
- The session file keeps the condition, and the next start of the IDE shows it in the row's
  Edit Breakpoint dialog.

Screenshots of each step go into the work directory.

    check_break_dialog_condition_road.py <dravoombrel> <source dir> <work dir>
"""
import glob
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "gdb-multiarch", "qemu-system-arm"))
example = r.copy_example("hello-serve")
folder = os.path.dirname(example)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
user = os.path.join(r.work, "user")
with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
bp_line = next(i + 1 for i, l in enumerate(source_lines) if 'printf(" %d", n);' in l)
after_loop = bp_line + 1
CONDITION = "n % 10 == 3"
DIALOG = "SourceCodeBreakpointDialog"


def dialog_lines(text):
    return road.window_lines(text, class_name=DIALOG) or []


def dialog_rows(text):
    """The rows the dialog's list shows: (cells, (x, y))."""
    found = []
    for line in dialog_lines(text):
        m = re.match(r"\s*row (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(([c.strip() for c in m.group(1).split(" | ")], (int(m.group(2)), int(m.group(3)))))
    return found


def dialog_field(text, label):
    """The text of the dialog's line edit the label names, as the dump lists the line edits in
    order: the file, the condition (the line is a combo box)."""
    fields = [re.match(r"\s*field \S+ (.*?) \|", line) for line in dialog_lines(text)]
    fields = [m.group(1).strip() for m in fields if m]
    order = {"file": 0, "condition": 1}
    return fields[order[label]] if len(fields) > order[label] else None


def refusal(typed, expected):
    """Alt+C, the condition typed over what the field holds, Return: the message box says
    `expected`; Return closes it and the dialog is still there."""
    road.key("alt+c")
    road.key("ctrl+a")
    road.type_text(typed)
    road.key("Return")
    told = ide.wait_for(f"the message refusing {typed!r}",
                        lambda t: t if road.has_window(t, DIALOG) and expected in road.box_text(t, (
                            "ARMDravoOmbrelWindow", DIALOG)) else None, 20, fail=False)
    r.screenshot("refused-" + re.sub(r"\W+", "-", typed).strip("-"))
    r.check(told, f"OK with the condition {typed!r} gave no message {expected!r}: "
                  f"{road.box_text(ide.dump(), ('ARMDravoOmbrelWindow', DIALOG))!r}")
    road.key("Return")
    still = ide.wait_for("the message to close", lambda t: t if expected not in road.box_text(
        t, ("ARMDravoOmbrelWindow", DIALOG)) else None, 15)
    r.check(still and road.has_window(still, DIALOG), f"the dialog closed after refusing {typed!r}")


# gdb on qemu: the same breakpoint with the same condition, the debug I/O calls skipped (they
# return 0); n at each of its stops, then where the next continue goes once past the loop.
script = os.path.join(r.work, "oracle.gdb")
with open(script, "w") as f:
    f.write("\n".join([
        "set confirm off", "set pagination off", "set width 0",
        'target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"',
        "break debug_getargs", "commands", "silent", "return 0", "continue", "end",
        "break printf", "commands", "silent", "return 0", "continue", "end",
        f"break main.c:{bp_line} if {CONDITION}", f"break main.c:{after_loop}"]
        + ["continue", "echo @@stop\\n", "info line *$pc", "print n"] * 6 + ["kill"]) + "\n")

ide = r.start_ide(example, user=user)
built = ide.build(elf)
oracle = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                        timeout=120).stdout
gdb_stops = []
for part in oracle.split("@@stop\n")[1:]:
    line = re.search(r"Line (\d+) of", part)
    n = re.search(r"\$\d+ = (-?\d+)", part)
    gdb_stops.append((int(line.group(1)) if line else None, int(n.group(1)) if n and line and
                      int(line.group(1)) == bp_line else None))
    if line and int(line.group(1)) == after_loop:
        break
r.check(gdb_stops == [(bp_line, 3), (bp_line, 13), (bp_line, 23), (bp_line, 43), (after_loop, None)],
        f"gdb's conditional breakpoint stops at {gdb_stops}: {oracle}")

ide.connect_simulator(built)
ide.open_file(main_c)
ide.go_to_line(main_c, after_loop)
road.key("F9")
ide.wait_for(f"the breakpoint on line {after_loop}",
             lambda t: after_loop in road.editor_of(t, main_c).get("breakpoints", []), 20)
road.key("F5")
ide.wait_for("the first stop", lambda t: "(Stopped)" in t and road.editor_of(t, main_c).get("execution", 0) > 0, 60)

# The dialog by the menu: the file picked from its list, the line and the conditions typed.
ide.menu("Debug", "Breakpoints", "New Source Breakpoint")
shown = ide.wait_for("the Break at source line dialog", lambda t: t if road.has_window(t, DIALOG) else None, 20)
if shown:
    road.type_text("*main.c")
    listed = ide.wait_for("main.c in the dialog's list", lambda t: t if any(
        cells and cells[0].endswith("main.c") for cells, _ in dialog_rows(t)) else None, 15, fail=False)
    r.screenshot("dialog-file-listed")
    entry = next((at for cells, at in dialog_rows(listed or "") if cells and cells[0].endswith("main.c")), None)
    if r.check(entry, f"the dialog lists no main.c: {dialog_lines(ide.dump())}"):
        road.click(*entry)
    road.key("alt+l")
    road.key("ctrl+a")
    road.type_text(str(bp_line))
    refusal("n ==", 'Error in the breakpoint condition "n ==": expression expected')
    refusal("nosuch % 10 == 3",
            'Error in the breakpoint condition "nosuch % 10 == 3": No symbol "nosuch" in current context.')
    road.key("alt+c")
    road.key("ctrl+a")
    road.type_text(CONDITION)
    r.screenshot("dialog-filled")
    road.key("Return")
    ide.wait_for("the dialog to close", lambda t: not road.has_window(t, DIALOG), 15)
titles = [cells[0].strip() for cells, _ in road.rows(ide.debug_window("Breakpoints") or "", "Breakpoints")]
r.check(f"main.c, line {bp_line}" in titles, f"the Breakpoints window lists {titles}")

# Go: the stops on the line with n in the Locals window, until the line after the loop.
ours = []
for _ in range(6):
    road.key("F5")
    stop = ide.wait_for("the next stop", lambda t: t if "(Stopped)" in t and road.editor_of(t, main_c).get("execution")
                        in (bp_line, after_loop) and (road.editor_of(t, main_c).get("execution") == after_loop
                                                      or road.leading_number(road.locals_value(t, "n")) is not None) else None,
                        60, fail=False)
    if not stop:
        break
    line = road.editor_of(stop, main_c).get("execution")
    ours.append((line, road.leading_number(road.locals_value(stop, "n")) if line == bp_line else None))
    if line == after_loop:
        break
    # The next F5 must not be taken for this stop: wait until the IDE shows it running or past it.
    ide.wait_for("the stop to be shown", lambda t: t if "(Stopped)" in t else None, 10)
r.screenshot("after-the-loop")
r.check(ours == gdb_stops, f"the dialog's conditional breakpoint stopped at {ours}; gdb at {gdb_stops}")

road.key("shift+F5")
ide.wait_for("debugging to stop", lambda t: "(Stopped)" not in t and "(Running)" not in t, 30)
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")

# The session file keeps the condition; the next start's Edit Breakpoint dialog shows it.
sessions = [p for place in (folder, user) for p in glob.glob(os.path.join(place, "**", "*"), recursive=True)
            if os.path.isfile(p) and f'condition="{CONDITION}"' in open(p, errors="replace").read()]
r.check(sessions, f"no file in {folder} or {user} keeps the condition {CONDITION!r}")
ide = r.start_ide(example, user=user)
text = ide.debug_window("Breakpoints") or ""
row = next((at for cells, at in road.rows(text, "Breakpoints") if cells[0].strip() == f"main.c, line {bp_line}"), None)
if r.check(row, f"after a restart the Breakpoints window lists no 'main.c, line {bp_line}'"):
    road.click(*row)
    road.click(*row, button=3)
    items = ide.wait_for("the row's context menu", lambda t: next(
        (entries for _, entries in road.popups(t) if any(road.plain(i["text"]) == "Edit Breakpoint" for i in entries)),
        None), 10)
    if items:
        road.click(*next(i["at"] for i in items if road.plain(i["text"]) == "Edit Breakpoint"))
        edit = ide.wait_for("the Edit Breakpoint dialog", lambda t: t if road.has_window(t, DIALOG) else None, 20)
        r.screenshot("restarted-edit-dialog")
        r.check(edit and dialog_field(edit, "condition") == CONDITION,
                f"after a restart the dialog's condition reads {dialog_field(edit or '', 'condition')!r}: "
                f"{dialog_lines(edit or '')}")
        road.key("Escape")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
