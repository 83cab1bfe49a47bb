#!/usr/bin/env python3
"""The Breakpoints window and the editor's margin on the real IDE: on a copy of the bundled
hello-serve example a breakpoint is set by F9, the Breakpoints window is opened from the Debug
menu, and its tool bar is used by the mouse, before debugging and stopped on the simulator.

- Enable All, Disable All and Delete All are enabled while a breakpoint exists, and act: the
  margin draws the disabled marker after Disable All and after the row's Enable/Disable, the
  set one after Enable All (the dump's mark kind, and the screenshot's pixels: the set marker
  is a filled dot of the breakpoint red, the disabled one a ring of it with the margin inside).
- New Function Breakpoint refuses an empty expression with a message and makes no row; with
  "isPrime" it makes the row, and Go stops at the line gdb's "break isPrime" names.
- The debugger's own breakpoint of the debug I/O channel (at __do_debug_operation_mempoll_wait
  in transport.c, planted while the program prints) shows in no margin and no list: the line
  has the plain code marker, F9 there sets the user's breakpoint and F9 again removes it.

    check_breakpoints_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "convert", "gdb-multiarch", "arm-none-eabi-nm", "arm-none-eabi-addr2line"))
example = r.copy_example("hello-serve")
folder = os.path.dirname(example)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
transport_c = os.path.join(r.source, "targetlib", "hostchan", "transport.c")
with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
# A line the program reaches after printing: the debug I/O wait breakpoint is planted by then.
bp_line = next(i + 1 for i, l in enumerate(source_lines) if 'printf("\\n");' in l)

# The marker's red, from the image table (tools/imagegen/images.txt: BreakpointActive and
# BreakpointInactive are a dot and a ring of #cc0000, shaded).
RED = (0xcc, 0x00, 0x00)


def reddish(pixel):
    return pixel[0] >= RED[0] - 80 and pixel[1] <= 90 and pixel[2] <= 90 and pixel[0] - max(pixel[1], pixel[2]) >= 90


def marker_form(picture, editor):
    """The margin marker on the caret's line of the editor, from the screenshot: "filled" (a
    run of red through its middle), "ring" (red at both sides of a middle that is not red), or
    None (no marker of the breakpoint red)."""
    if not editor.get("margin"):
        return None
    left, width = editor["margin"]
    rows = road.pixels(picture, round(left * road.SCALE), round(editor["y"] * road.SCALE), round(width * road.SCALE))
    red = [i for i, p in enumerate(rows[0] if rows else []) if reddish(p)]
    if not red or red[-1] - red[0] < 6 * road.SCALE:
        return None
    return "filled" if reddish(rows[0][(red[0] + red[-1]) // 2]) else "ring"



def check_margin(path, line, form, when):
    """The line's mark in the dump and its marker on the screen are of the form (set or disabled)."""
    text = ide.wait_for(f"the {form} marker on line {line} {when}",
                        lambda t: t if line in road.editor_of(t, path).get("breakpoints", [])
                        and (line in road.editor_of(t, path).get("disabled", [])) == (form == "disabled") else None, 15)
    if not text:
        return
    # The caret on the line (Go To Line) gives the line's place on the screen.
    editor = ide.go_to_line(path, line)
    if not editor:
        return
    picture = r.screenshot(f"margin-{form}-" + re.sub(r"\W+", "-", when))
    shown = marker_form(picture, editor)
    r.check(shown == ("ring" if form == "disabled" else "filled"),
            f"{when}: the margin of line {line} draws a {shown} marker, the {form} breakpoint's is "
            f"{'a ring' if form == 'disabled' else 'filled'}")


def click_tool(name, when):
    text = ide.debug_window("Breakpoints")
    tools = road.tools(text or "", "Breakpoints")
    if not r.check(name in tools, f"{when}: the Breakpoints window's tool bar has no {name}: {sorted(tools)}"):
        return False
    if not r.check(tools[name][1], f"{when}: {tools[name][0]} is greyed with a breakpoint set"):
        return False
    road.click(*tools[name][2])
    return True


def all_commands(when):
    """Disable All, Enable All on the window's tool bar, each checked in the margin; then the
    row's own Enable/Disable, twice."""
    text = ide.debug_window("Breakpoints")
    tools = road.tools(text or "", "Breakpoints")
    for name in ("BreakpointDeleteAll-button", "BreakpointDisableAll-button", "BreakpointEnableAll-button"):
        r.check(name in tools and tools[name][1],
                f"{when}: {tools.get(name, (name,))[0]} is greyed or missing with a breakpoint set: {tools}")
    if click_tool("BreakpointDisableAll-button", when):
        check_margin(main_c, bp_line, "disabled", f"after Disable All {when}")
    if click_tool("BreakpointEnableAll-button", when):
        check_margin(main_c, bp_line, "set", f"after Enable All {when}")
    row = road.breakpoint_row(ide.debug_window("Breakpoints") or "", f"main.c, line {bp_line}")
    if r.check(row, f"{when}: the Breakpoints window lists no row 'main.c, line {bp_line}'"):
        road.click(*row)
        if click_tool("BreakpointToggleEnable-button", when):
            check_margin(main_c, bp_line, "disabled", f"after the row's Enable/Disable {when}")
        road.click(*row)
        if click_tool("BreakpointToggleEnable-button", when):
            check_margin(main_c, bp_line, "set", f"after the row's Enable/Disable again {when}")


ide = r.start_ide(example)
built = ide.build(elf)
ide.connect_simulator(built)

ide.open_file(main_c)
ide.go_to_line(main_c, bp_line)
road.key("F9")
ide.wait_for(f"the breakpoint on line {bp_line}", lambda t: bp_line in road.editor_of(t, main_c).get("breakpoints", []), 20)

# Before debugging.
all_commands("before debugging")

# The function breakpoint dialog: OK with nothing typed is refused with a message.
ide.menu("Debug", "Breakpoints", "New Function Breakpoint")
dialog = ide.wait_for("the function breakpoint dialog",
                      lambda t: t if road.has_window(t, "ExpressionBreakpointDialog") else None, 20)
if dialog:
    road.key("Return")
    refused = ide.wait_for("the message that refuses an empty function",
                           lambda t: t if "label Enter the function to break at." in t else None, 15)
    r.screenshot("empty-function-refused")
    road.key("Return")
    ide.wait_for("the message to close", lambda t: "label Enter the function to break at." not in t, 15)
    r.check(road.has_window(ide.dump(), "ExpressionBreakpointDialog"),
            "the function breakpoint dialog closed after refusing an empty expression")
    road.type_text("isPrime")
    road.key("Return")
    ide.wait_for("the dialog to close", lambda t: not road.has_window(t, "ExpressionBreakpointDialog"), 15)
listed = [cells[0].strip() for cells, _ in road.rows(ide.debug_window("Breakpoints") or "", "Breakpoints")]
r.check("disassembly" not in listed and "" not in listed, f"the refused dialog made a row: {listed}")
r.check("isPrime" in listed, f"the function breakpoint isPrime is not listed: {listed}")

# gdb's line of "break isPrime" (no target: the breakpoint's place alone).
gdb = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-ex", "break isPrime", elf], capture_output=True, text=True,
                     timeout=120).stdout
gdb_line = re.search(r"Breakpoint 1 at 0x[0-9a-f]+: file .*main\.c, line (\d+)\.", gdb)
r.check(gdb_line, f"gdb set no breakpoint on isPrime: {gdb}")

# Debugging: Go stops in main, Go again at isPrime (the program has printed its first lines
# by then). The all commands act again, on a line that is not the execution line.
road.key("F5")
ide.wait_for("the first stop", lambda t: "(Stopped)" in t and road.editor_of(t, main_c).get("execution", 0) > 0, 60)
road.key("F5")
if gdb_line:
    line = int(gdb_line.group(1))
    ide.wait_for(f"the stop at isPrime on line {line} (gdb's break isPrime)",
                 lambda t: "(Stopped)" in t and road.editor_of(t, main_c).get("execution") == line, 60)
r.screenshot("stopped-in-isPrime")
all_commands("stopped")

# transport.c by File > Open File: the wait loop's line shows no breakpoint of the user's.
nm = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
wait = re.search(r"^([0-9a-f]+) T __do_debug_operation_mempoll_wait$", nm, re.M)
where = subprocess.run(["arm-none-eabi-addr2line", "-e", elf, wait.group(1)], capture_output=True,
                       text=True).stdout.strip() if wait else ""
wait_line = int(where.rsplit(":", 1)[1].split()[0]) if where.endswith(tuple("0123456789")) else None
r.check(wait_line and where.startswith(transport_c), f"addr2line puts the debug I/O wait at {where!r}, not in {transport_c}")
if wait_line:
    ide.menu("File", "Open File")
    ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20)
    road.type_text(transport_c)
    road.key("Return")
    opened = ide.wait_for("transport.c in an editor", lambda t: t if transport_c in road.editors(t) else None, 20)
    if opened:
        r.check(wait_line not in road.editor_of(opened, transport_c)["breakpoints"],
                f"the margin of transport.c marks the debugger's own breakpoint on line {wait_line}")
        ide.go_to_line(transport_c, wait_line)
        r.screenshot("transport-wait-line")
        listed = [cells[0].strip() for cells, _ in road.rows(ide.debug_window("Breakpoints") or "", "Breakpoints")]
        r.check(not any("transport.c" in row for row in listed), f"the Breakpoints window lists {listed}")
        # F9 sets the user's own breakpoint there, and F9 again removes it.
        ide.go_to_line(transport_c, wait_line)
        road.key("F9")
        ide.wait_for(f"the user's breakpoint on transport.c line {wait_line}",
                     lambda t: wait_line in road.editor_of(t, transport_c).get("breakpoints", []), 15)
        road.key("F9")
        ide.wait_for(f"F9 to remove the breakpoint on transport.c line {wait_line}",
                     lambda t: wait_line not in road.editor_of(t, transport_c).get("breakpoints", []), 15)

# Delete All leaves no breakpoint of the user's in the list (the exception rows stay).
if click_tool("BreakpointDeleteAll-button", "stopped"):
    ide.wait_for("Delete All to empty the Breakpoints group",
                 lambda t: road.breakpoint_row(t, f"main.c, line {bp_line}") is None and road.breakpoint_row(t, "isPrime") is None, 15)
r.screenshot("after-delete-all")

road.key("shift+F5")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
