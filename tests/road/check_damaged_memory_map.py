#!/usr/bin/env python3
"""A damaged memory-map file opened by File > Open File... in the real IDE says what is wrong:
a box names the file, the line (the one xmllint names for it) and what is wrong there, and no
window opens for it; after OK the same road opens a sound map as its register view, which takes
the keyboard. Screenshots go into the work directory."""
import os
import re
import subprocess

import road

r = road.Road()
folder = os.path.join(r.work, "maps")
os.makedirs(folder)
damaged = os.path.join(folder, "damaged_memory_map.xml")
with open(damaged, "w") as f:
    f.write('<!DOCTYPE Board_Memory_Definition_File>\n<Root name="Board">\n'
            '  <MemorySegment name="FLASH" start="0x00000000" size="0x40000">\n'
            '    <Register name="CTRL" start="0x0"\n'
            '  </MemorySegment>\n</Root>\n')
sound = os.path.join(folder, "sound_memory_map.xml")
with open(sound, "w") as f:
    f.write('<!DOCTYPE Board_Memory_Definition_File>\n<Root name="Board">\n'
            '  <MemorySegment name="FLASH" start="0x00000000" size="0x40000"/>\n'
            '  <MemorySegment name="SRAM" start="0x20000000" size="0x10000"/>\n</Root>\n')
lint = subprocess.run(["xmllint", "--noout", damaged], capture_output=True, text=True)
first = re.search(r":(\d+): parser error : (.*)", lint.stderr)
if not first:
    r.fail(f"xmllint found nothing wrong in the damaged map: {lint.stderr!r}")
    r.finish()
line = first.group(1)

ide = r.start_ide()


def open_file(path):
    if not ide.menu("File", "Open File..."):
        return False
    if not ide.wait_for("the file chooser", lambda t: any(c == "QFileDialog" for c, _ in road.windows(t))):
        return False
    road.type_text(path)
    road.key("Return")
    return True


def box_text(text):
    """The texts a message box or small dialog shows (the file dialog left out)."""
    return road.box_text(text, besides=("ARMDravoOmbrelWindow", "QFileDialog"))


if open_file(damaged):
    shown = ide.wait_for("a box that says what is wrong with the map",
                         lambda t: box_text(t) if damaged in box_text(t) else None, 20)
    r.screenshot("damaged-map")
    if shown:
        # "<file>:<line>:<column>: <what>", the line xmllint's.
        place = re.search(re.escape(f"{damaged}:{line}:") + r"(\d+: )?", shown)
        r.check(place, f"the box does not name line {line} (xmllint: {first.group(2)!r}): {shown!r}")
        r.check(place and len(shown[place.end():].strip()) > 0, f"the box says no reason: {shown!r}")
    text = ide.dump()
    r.check(not road.focus(text).startswith("DatasheetView"), "a register view opened for the damaged map")
    road.key("Return")
    ide.wait_for("the box to close", lambda t: damaged not in box_text(t), 10)

if open_file(sound):
    # The register view opens among the documents and takes the keyboard.
    opened = ide.wait_for("the sound map's register view",
                          lambda t: road.focus(t).startswith("DatasheetView") or None, 20)
    r.screenshot("sound-map")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
