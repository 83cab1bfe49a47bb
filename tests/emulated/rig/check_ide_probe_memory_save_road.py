#!/usr/bin/env python3
"""Road test: the Memory window's Save As over the emulated FT2232 rig (an ARM7TDMI board) is
made by the target worker, not by the window's thread, which reads only what the worker read
for the views.

data/forever.c (a loop that adds to the global counter) is built by arm-none-eabi-gcc in the
work dir. As a user: "Generic FT2232" is connected from the Targets window, Debug > Start
Debugging stops in main, "counter" is typed into Watch 1's blank row and Show In Memory opens
Memory 1; its address and size fields are given 0x1020 and 64 (the program's code, which
arm-none-eabi-objcopy gives from the ELF file). Memory 1's context menu > Save As > Binary File,
the path typed into the file dialog: the file lands with no box, holding the range's 64 bytes
as the ELF file has them and as Memory 1 shows them, and the session is still stopped. Then Load
From > Binary File of a file of 64 other bytes: Memory 1 shows them, read back from the board.
The rig writes down every probe transfer the window's thread makes (window-log): neither the
save nor the load makes one.

    check_ide_probe_memory_save_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 stopped answering"
WATCH = "Watch 1"
MEMORY = "Memory 1"
COUNTER = "0x00002078"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r, window_log=True)
ide = rig.start("memsave")
from rigroad import boxes, watched, window_title

connect_probe, start_in_main, _, _ = rigroad.session_checks(r, lambda: ide, TOLD)


def memory_rows(text):
    """Memory 1's rows: (address, bytes, place) for each row that shows an address."""
    found = []
    for cells, at in road.rows(text or "", MEMORY):
        if cells and re.fullmatch(r"0x[0-9A-Fa-f]{8}", cells[0]):
            found.append((int(cells[0], 16), [int(b, 16) for b in cells[1:] if re.fullmatch(r"[0-9A-Fa-f]{2}", b)],
                          at))
    return found


first = rigroad.watch_in_main(r, ide, connect_probe, start_in_main)
if not first:
    r.finish()
r.milestone("Show In Memory for counter")
tool = road.tools(ide.last, WATCH).get("ToolButton-DebugLocateMemory")
if not r.check(tool, "Watch 1 has no Show In Memory tool"):
    r.finish()
road.click(*watched(ide.last)[1])
time.sleep(0.3)
road.key("Escape")
road.click(*tool[2])
shown = ide.wait_for("Memory 1 to show counter's row and the rows after it",
                     lambda t: t if (lambda rows: rows and rows[0][0] == int(COUNTER, 16) and all(b for _, b, _ in rows))(
                         memory_rows(t)) else None, 30)
r.screenshot("memory")
if not shown:
    r.finish()

START, SIZE = 0x1020, 64


def field(text, name):
    """Where Memory 1's line edit of that object name is."""
    line = next((l for l in road.section(text or "", MEMORY) if l.startswith(f"  fit edit {name}")), "")
    m = re.search(r"@(-?\d+),(-?\d+)$", line)
    return (int(m.group(1)), int(m.group(2))) if m else None


r.milestone("Memory 1 at 0x1020, 64 bytes")
for name, value in (("memory-address-line-edit", "0x1020"), ("memory-size-line-edit", str(SIZE))):
    at = field(ide.last, name)
    if not r.check(at, f"Memory 1 has no {name}"):
        r.finish()
    road.click(*at)
    road.key("ctrl+a")
    road.type_text(value)
    road.key("Return")
    ide.dump()


def the_range(text):
    rows = memory_rows(text)
    shown_bytes = [b for _, cells, _ in rows for b in cells]
    return text if rows and rows[0][0] == START and len(shown_bytes) == SIZE else None


shown = ide.wait_for("Memory 1 to show the 64 bytes from 0x1020", the_range, 30)
r.screenshot("memory-range")
if not shown:
    r.finish()
rows = memory_rows(shown)
image = os.path.join(r.work, "forever.bin")
subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", os.path.join(rig.project, "forever.elf"), image], check=True)
with open(image, "rb") as f:
    expected = f.read()[START - 0x1000:START - 0x1000 + SIZE]
window_bytes = bytes(b for _, cells, _ in rows for b in cells)
r.check(window_bytes == expected, f"Memory 1 shows {window_bytes.hex()}, the ELF file holds {expected.hex()}")

def file_command(menu_name, path):
    """Memory 1's context menu > menu_name > Binary File, path typed into the file dialog; True
    once the dialog took it."""
    road.click(*memory_rows(ide.dump())[0][2], button=3)
    menu = ide.wait_for("Memory 1's context menu", lambda t: next((m[1] for m in road.popups(t) if m[1] and any(
        i["text"] == menu_name for i in m[1])), None), 20)
    entry = next((i for i in menu or [] if i["text"] == menu_name), None)
    if not r.check(entry and entry["enabled"], f"Memory 1's context menu has no enabled {menu_name}: {menu}"):
        ide.close_menus()
        return False
    road.move(*entry["at"])
    road.click(*entry["at"])
    formats = ide.wait_for(f"the {menu_name} submenu", lambda t: next((m[1] for m in road.popups(t) if m[1] and any(
        i["text"] == "Binary File" for i in m[1])), None), 10)
    binary = next((i for i in formats or [] if i["text"] == "Binary File"), None)
    if not r.check(binary, f"the {menu_name} submenu has no Binary File: {formats}"):
        ide.close_menus()
        return False
    road.click(*binary["at"])
    if not r.check(ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20),
                   f"no file dialog came for {menu_name}"):
        return False
    road.key("ctrl+a")
    road.type_text(path)
    road.key("Return")
    return bool(ide.wait_for("the file dialog to close", lambda t: not road.has_window(t, "QFileDialog"), 20))


r.milestone("Memory 1 > Save As > Binary File")
path = os.path.join(r.work, "code-range")
rig.watch_window_thread()
if file_command("Save As", path):
    saved = road.wait_file(path + ".bin", expected, 60)
    r.screenshot("saved")
    after = ide.dump()
    r.check(saved == expected, f"the saved file holds {saved.hex()} ({len(saved)} bytes), the range is "
                               f"{expected.hex()} ({len(expected)} bytes)")
    r.check(not boxes(after), f"boxes after the save: {boxes(after)}")
    r.check("(Stopped)" in window_title(after), f"after the save the window shows {window_title(after)!r}")
made = rig.window_thread_transfers()
r.check(not made, f"the save made {len(made)} probe transfer(s) on the window's thread: {made[:4]}")

r.milestone("Memory 1 > Load From > Binary File")
pattern = bytes((0x5A + 3 * i) & 0xFF for i in range(SIZE))
source = os.path.join(r.work, "pattern.bin")
with open(source, "wb") as f:
    f.write(pattern)
rig.watch_window_thread()
if file_command("Load From", source):
    loaded = ide.wait_for("Memory 1 to show the loaded bytes", lambda t: t if bytes(
        b for _, cells, _ in memory_rows(t) for b in cells) == pattern else None, 60)
    r.screenshot("loaded")
    r.check(loaded and not boxes(loaded), f"after the load Memory 1 shows "
                                          f"{bytes(b for _, c, _ in memory_rows(ide.last) for b in c).hex()}, "
                                          f"boxes {boxes(ide.last)}")
made = rig.window_thread_transfers()
r.check(not made, f"the load made {len(made)} probe transfer(s) on the window's thread: {made[:4]}")
r.finish()
