#!/usr/bin/env python3
"""The debug windows' layout and contents on the real IDE: on a copy of the bundled hello-serve
example, stopped on the simulator at a breakpoint in main,

- the default Debug layout shows the Disassembly window's instructions with their operands
  (each instruction's text up to its symbol fits the columns the window shows);
- the Memory window's Address box shows what is typed into it whole ("&number"), and its labels
  are not cut; the window then lists the memory at the address Watch 1 gives &number; an address
  without a value ("&nosuchname") lists no memory and says why in a message box, in the words
  Watch 1 gives for the same text;
- the Script Console's Debug.evaluate of a name that is nowhere answers with that reason too,
  and of a number expression with its value;
- Watch 1 keeps its rows in the order the user typed them, and the next start of the IDE on
  the same solution shows them in that order again (1+2 is 3);
- the Symbol Browser lists .data_run with the address and range arm-none-eabi-readelf -S gives;
  opened in the Debug layout its Name column fits the names (or half the list's width), every
  other column but the last its contents; the Name column dragged wider by the mouse keeps that
  width, and the next start of the IDE shows it as wide again.

Screenshots of each step go into the work directory.

    check_debug_windows_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-readelf"))
example = r.copy_example("hello-serve")
folder = os.path.dirname(example)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
user = os.path.join(r.work, "user")
with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
bp_line = next(i + 1 for i, l in enumerate(source_lines) if "fscanf(f," in l)
WATCHES = ["words", "1+2", "&number", "number", "f", "&nosuchname"]


def show_debug_window(name):
    """A window of Debug > Debug Windows, chosen by the mouse; the dump once it shows."""
    ide.menu("Debug", "Debug Windows", name)
    return ide.wait_for(f"the {name} window", lambda t: t if any(l.startswith("dock ") and l.endswith(" " + name)
                                                                 for l in t.splitlines()) else None, 20)


def message_box(text):
    """The texts of the message box that has the keyboard, or None while none has."""
    lines = text.splitlines()
    if not any(l.startswith("active OmbrelMessageBox") for l in lines):
        return None
    return [l[len("label "):] for l in lines if l.startswith("label ")]


def watch_rows(text):
    return [cells for cells, at in road.rows(text, "Watch 1") if at[0] >= 0]


ide = r.start_ide(example, user=user)
built = ide.build(elf)
ide.connect_simulator(built)
ide.open_file(main_c)
ide.go_to_line(main_c, bp_line)
road.key("F9")
ide.wait_for(f"the breakpoint on line {bp_line}", lambda t: bp_line in road.editor_of(t, main_c).get("breakpoints", []), 20)
road.key("F5")
ide.wait_for("the first stop", lambda t: "(Stopped)" in t and road.editor_of(t, main_c).get("execution", 0) > 0, 60)
road.key("F5")
stopped = ide.wait_for(f"the stop on line {bp_line}",
                       lambda t: t if "(Stopped)" in t and road.editor_of(t, main_c).get("execution") == bp_line else None,
                       60)
r.screenshot("debug-layout")

# The Disassembly window of the default Debug layout: each instruction's encoding, mnemonic
# and operands (the text before its symbol, "<...>") fit the columns it shows.
listing = road.editor_of(stopped or "", "disassembly")
if r.check(listing.get("columns"), f"the Debug layout shows no Disassembly window: {sorted(road.editors(stopped or ''))}"):
    text = (stopped or "").split("editor disassembly ", 1)[1]
    lines = [l[len("    line "):] for l in text.splitlines()[1:] if l.startswith("    line ")]
    instructions = [l for l in lines if re.match(r"\s+[0-9A-F]{4,8}\s+[a-z]", l)]
    r.check(len(instructions) >= 8, f"the Disassembly window's listing shows few instructions: {lines[:20]}")
    cut = [l for l in instructions if len(l.split(" <", 1)[0].rstrip()) > listing["columns"]]
    r.check(not cut, f"the Disassembly window shows {listing['columns']} columns and cuts the operands of {cut[:4]}")

# Watch 1: watches typed into its blank row, one after the other.
watch = show_debug_window("Watch 1")
for expression in WATCHES:
    rows_now = road.rows(ide.dump(), "Watch 1")
    blank = next((at for cells, at in rows_now if cells[0] == "" and at[0] >= 0), None)
    if not r.check(blank, f"Watch 1 has no blank row to type {expression!r} into: {rows_now}"):
        break
    road.click(*blank)
    ide.wait_for("the blank row to take the keyboard", lambda t: road.focus(t).startswith("QExpandingLineEdit")
                 or "LineEdit" in road.focus(t), 10, fail=False)
    road.type_text(expression)
    road.key("Return")
    ide.wait_for(f"the watch {expression}", lambda t: any(c[0] == expression for c in watch_rows(t)), 15)
shown = [c[0] for c in watch_rows(ide.dump()) if c[0]]
r.check(shown == WATCHES, f"Watch 1 lists {shown}, typed in the order {WATCHES}")
three = next((c for c in watch_rows(ide.last) if c[0] == "1+2"), None)
r.check(three and int(three[1], 0) == 3, f"Watch 1 shows 1+2 as {three}")
r.screenshot("watch-order")

# The Memory window's Address box by the mouse and the keyboard.
memory = show_debug_window("Memory 1")
fields = road.fields(memory or "", "Memory 1")
box = next((f for f in fields if f["name"] == "memory-address-line-edit:flat"), None)
if r.check(box, f"the Memory 1 window has no Address box: {fields}"):
    size_box = next((f for f in fields if f["name"] == "memory-size-line-edit:flat"), None)
    if r.check(size_box, f"the Memory 1 window has no Size box: {fields}"):
        road.click(*size_box["at"])
        road.key("ctrl+a")
        road.type_text("16")
    road.click(*box["at"])
    road.key("ctrl+a")
    road.type_text("&number")
    road.key("Return")
    typed = ide.wait_for("&number in the Address box",
                         lambda t: t if any(f["name"] == box["name"] and f["text"] == "&number"
                                            for f in road.fields(t, "Memory 1"))
                         and road.rows(t, "Memory 1") else None, 15)
    r.screenshot("memory-address")
    for f in road.fields(typed or "", "Memory 1"):
        r.check(f["room"] >= f["needs"],
                f"the Memory window's {f['kind']} {f['name'] or f['text']!r} has {f['room']} pixels for a text "
                f"{f['text']!r} that takes {f['needs']}")
    # The address Watch 1 gives &number (the watch typed above).
    address = next((c[1] for c in watch_rows(typed or "") if c[0] == "&number"), None)
    if r.check(address, f"Watch 1 shows no &number: {watch_rows(typed or '')}"):
        shown = [cells[0] for cells, at in road.rows(typed or "", "Memory 1") if at[0] >= 0]
        r.check(shown and int(shown[0], 16) == int(address, 16),
                f"the Memory window lists {shown[:2]} for &number, Watch 1 gives {address}")

    # An address without a value: no memory, and the reason Watch 1 gives for the same text.
    reason = next((c[1] for c in watch_rows(typed or "") if c[0] == "&nosuchname"), None)
    r.check(reason and "nosuchname" in reason, f"Watch 1 gives no reason for &nosuchname: {watch_rows(typed or '')}")
    road.click(*box["at"])
    road.key("ctrl+a")
    road.type_text("&nosuchname")
    road.key("Return")
    refused = ide.wait_for("the reason &nosuchname has no address", lambda t: t if message_box(t) else None, 15)
    said = message_box(refused or "")
    r.check(reason and said and any(reason in label for label in said),
            f"the Memory window's Address &nosuchname gives the message box {said}, Watch 1 says {reason!r}")
    r.screenshot("memory-no-address")
    road.key("Return")
    closed = ide.wait_for("the message box to close", lambda t: t if message_box(t) is None else None, 10)
    listed = [cells for cells, at in road.rows(closed or "", "Memory 1") if at[0] >= 0]
    r.check(not listed, f"the Memory window lists {listed[:2]} for &nosuchname, which has no address")

# The Script Console's Debug.evaluate while stopped: a value, or the reason for none.
ide.open_window("Script Console")
console = ide.wait_for("the Script Console", lambda t: re.search(r"log JavaScriptConsole \d+ lines @(\d+),(\d+)", t), 20)


def console_lines(text):
    lines, inside = [], False
    for line in road.section(text, "Script Console"):
        if line.startswith("  log "):
            inside = line.startswith("  log JavaScriptConsole")
            continue
        if inside and line.startswith("    line "):
            lines.append(line[len("    line "):])
    return lines


if r.check(console, "the Script Console does not show"):
    road.click(int(console.group(1)), int(console.group(2)))
    ide.wait_for("the caret in the console", lambda t: road.focus(t).startswith("JavaScriptConsole"), 10)
    reason = next((c[1] for c in watch_rows(ide.dump()) if c[0] == "&nosuchname"), None) or "nosuchname"
    for typed, expected in (("Debug.evaluate('1+2')", "3"), ("Debug.evaluate('&nosuchname')", reason)):
        before = len(console_lines(ide.dump()))
        road.type_text(typed)
        road.key("Return")
        text = ide.wait_for(f"the answer to {typed!r}", lambda t: t if len(console_lines(t)) > before + 1
                            and console_lines(t)[-1] == ">" else None, 20)
        lines = console_lines(text or "")
        at = max((i for i, l in enumerate(lines) if l == ">" + typed), default=-1)
        answer = lines[at + 1:-1] if at >= 0 else None
        r.check(answer and len(answer) == 1 and (answer[0] == expected or answer[0].endswith(": " + expected)),
                f"{typed!r}: the Script Console answers {answer}, Watch 1 gives {expected!r}")
    r.screenshot("script-console-evaluate")

# The Symbol Browser: .data_run with readelf's address and range.
ide.menu("View", "Tool Windows", "Symbol Browser")
symbols = ide.wait_for("the Symbol Browser's sections",
                       lambda t: t if any(c[0] == ".data_run" for c, _ in road.rows(t, "Symbol Browser")) else None, 20)
readelf = subprocess.run(["arm-none-eabi-readelf", "-SW", elf], capture_output=True, text=True).stdout
section = re.search(r"\]\s+\.data_run\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", readelf)
if r.check(section, f"readelf -S lists no .data_run: {readelf}") and symbols:
    start, size = int(section.group(1), 16), int(section.group(2), 16)
    row = next(c for c, _ in road.rows(symbols, "Symbol Browser") if c[0] == ".data_run")
    expected = [".data_run", f"{start:08x}", f"{start:08x}-{start + size - 1:08x}"]
    r.check(row[:3] == expected, f"the Symbol Browser shows {row}, readelf -S gives {expected}")
r.screenshot("symbol-browser")


def symbol_columns(text):
    return road.columns(text or "", "Symbol Browser")


# Its columns: the names readable, the other columns' texts whole (the last takes what is left).
shown = symbol_columns(symbols)
user_width = None
if r.check(len(shown) >= 2 and shown[0]["title"] == "Name", f"the Symbol Browser shows the columns {shown}"):
    name = shown[0]
    r.check(name["width"] >= min(name["needs"], name["list"] // 2),
            f"the Symbol Browser's Name column is {name['width']} pixels wide in a list of {name['list']}; its "
            f"names take {name['needs']}")
    for c in shown[1:-1]:
        r.check(c["width"] >= c["needs"], f"the Symbol Browser's {c['title']} column has {c['width']} pixels for "
                                          f"texts that take {c['needs']}")
    # The user's width, by dragging the column's right edge in the header.
    x, y = name["edge"]
    road.drag(x, y, x + 37, y)
    dragged = ide.wait_for("the Name column dragged wider",
                           lambda t: t if abs(symbol_columns(t)[0]["width"] - (name["width"] + 37)) <= 3 else None,
                           10, fail=False)
    if r.check(dragged, f"dragging the Name column's edge by 37 pixels gives {symbol_columns(ide.last)[:1]}, "
                        f"it was {name['width']}"):
        user_width = symbol_columns(dragged)[0]["width"]
    r.screenshot("symbol-browser-dragged")

# The next start on the same solution: the watches in the same order.
road.key("shift+F5")
ide.wait_for("debugging to stop", lambda t: "(Stopped)" not in t and "(Running)" not in t, 30)
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
again = r.start_ide(example, user=user)
ide = again
show_debug_window("Watch 1")
restored = ide.wait_for("the restored watches", lambda t: [c[0] for c in watch_rows(t) if c[0]] or None, 20)
r.check(restored == WATCHES, f"the next session's Watch 1 lists {restored}, the user's order was {WATCHES}")
r.screenshot("watch-order-next-session")
if user_width:
    ide.menu("View", "Tool Windows", "Symbol Browser")
    again_shown = ide.wait_for("the Symbol Browser's columns in the next session",
                               lambda t: t if symbol_columns(t) else None, 20)
    width = symbol_columns(again_shown)[0]["width"] if again_shown else None
    r.check(width == user_width, f"the next session's Symbol Browser shows the Name column {width} pixels wide, the "
                                 f"user made it {user_width}")
    r.screenshot("symbol-browser-next-session")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
