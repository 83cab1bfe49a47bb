#!/usr/bin/env python3
"""The services the start-up installs, seen by a user of the real IDE on a copy of the hello-cm3
example: Edit > Find opens the Find dialog and finds; a build (F7) completes and Memory Usage then
shows the program's usage; an error typed into main.c makes the next build show "Build failed"
with the error's row in the Error List, and a double click on the row puts the caret on the
line; the ELF the build made, opened with File > Open File, shows its disassembly. The IDE's
wiring report (DRAVOOMBREL_WIRING_REPORT=1) names no seam left at its default."""
import os
import re
import subprocess

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
example = os.path.dirname(solution)
main_c = os.path.join(example, "main.c")
with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
ide = r.start_ide(solution, env={"DRAVOOMBREL_WIRING_REPORT": "1"})


def main_editor(text):
    return road.editors(text).get(main_c)


def open_file(path):
    """File > Open File by the mouse, the path typed into the file dialog."""
    if ide.menu("File", "Open File"):
        if ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20):
            road.type_text(path)
            road.key("Return")


# The report is written once the window is shown.
report = ide.wait_for("the wiring report", lambda t: ide.errors() if "wiring report:" in ide.errors() else None, 20)
if report:
    seams = [l for l in report.splitlines() if l.startswith("seam ")]
    r.check(not seams, "the IDE reports seams left at their default:\n" + "\n".join(seams))

# Edit > Find on main.c: the dialog opens, and Find Next moves the caret to the word.
open_file(main_c)
if ide.wait_for("main.c in an editor", main_editor, 20):
    road.key("ctrl+Home")
    word = "sizeof zeroed"
    word_line = next((i + 1 for i, l in enumerate(source_lines) if word in l), None)
    if ide.menu("Search", "Find"):
        found = ide.wait_for("the Find dialog", lambda t: t if road.has_window(t, "CodeEditFindDialog") else None, 20)
        r.screenshot("find-dialog")
        if found:
            road.type_text(word)
            road.key("Return")
            moved = ide.wait_for(f"the caret on line {word_line}",
                                 lambda t: (main_editor(t) or {}).get("caret") == word_line, 20)
            r.check(moved, f"Find did not move the caret to {word!r} on line {word_line}")
            road.key("Escape")
            ide.wait_for("the Find dialog to close", lambda t: not road.has_window(t, "CodeEditFindDialog"), 10)

# Before any build the status bar's build field gives no verdict; F7 builds, the field then says
# so; Memory Usage then lists the program's memory.
before = road.status_field(ide.dump(), "build-indicator")
r.check(before is not None and "Built OK" not in before, f"before any build the build field shows {before!r}")
ide.activate()
road.key("F7")
built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                     240)
r.check(built and road.status(built) == "Build complete", f"the build did not complete: {road.status(built or '')!r}")
verdict = ide.wait_for("the build field's verdict",
                       lambda t: road.status_field(t, "build-indicator") if "Built OK" in (road.status_field(t, "build-indicator") or "") else None, 10)
r.check(verdict, f"after a clean build the build field shows {road.status_field(ide.dump(), 'build-indicator')!r}")
elves = [os.path.join(d, f) for d, _, files in os.walk(example) for f in files if f.endswith(".elf")]
r.check(elves, f"the build made no ELF file in {example}")
if ide.menu("Debug", "Debug Windows", "Memory Usage"):
    usage = ide.wait_for("Memory Usage rows",
                         lambda t: road.rows(t, "Memory Usage") if any(
                             "free of" in " ".join(c) for c, _ in road.rows(t, "Memory Usage")) else None, 30)
    r.screenshot("memory-usage")
    flash = next((" ".join(c) for c, _ in usage or [] if " ".join(c).startswith("FLASH")), "")
    # arm-none-eabi-size: what the program places in FLASH (code, constants and the data's
    # initial values), against the 256 KB of the board's FLASH.
    if elves and r.check(flash, f"Memory Usage shows no FLASH row after the build: {usage}"):
        berkeley = subprocess.run(["arm-none-eabi-size", elves[0]], capture_output=True, text=True).stdout.split()
        used = int(berkeley[6]) + int(berkeley[7]) if len(berkeley) >= 8 else None
        shown = re.search(r"([\d.]+) KB free of 256\.0 KB", flash)
        exact = (256 * 1024 - used) / 1024 if used is not None else None
        # The row gives one decimal of the free kilobytes.
        r.check(shown and exact is not None and abs(float(shown.group(1)) - exact) < 0.1,
                f"Memory Usage's FLASH row says {flash!r}; arm-none-eabi-size gives {used} bytes used, {exact} KB free")

# The ELF the build made opens as its disassembly.
if elves:
    open_file(elves[0])
    listing = ide.wait_for("the ELF's listing",
                           lambda t: t if re.search(r"^editor " + re.escape(elves[0]) + r" .*\n  listing", t, re.M) else None,
                           30)
    r.screenshot("elf-listing")
    if listing:
        lines = listing.split("editor " + elves[0], 1)[1].splitlines()[1:]
        with open(os.path.join(r.work, "elf-listing.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        r.check(any(l.strip() == "line section .text" for l in lines),
                "the ELF's listing has no .text section: " + "\n".join(lines[:12]))
        # main's instructions, encoding and mnemonic, as arm-none-eabi-objdump gives them.
        shown = []
        after_main = False
        for l in lines:
            if l.startswith("  listing "):
                continue
            m = re.match(r"^\s+line ?(.*)$", l)
            if not m:
                break
            text = m.group(1)
            if text.strip() == "<main>":
                after_main = True
            elif after_main:
                m = re.match(r"\s*([0-9A-F]{4}|[0-9A-F]{8})\s+([a-z][\w.]*)", text)
                if not m:
                    break
                shown.append((m.group(1), re.sub(r"\.[nw]$", "", m.group(2))))
        objdump = subprocess.run(["arm-none-eabi-objdump", "-d", elves[0]], capture_output=True, text=True).stdout
        expected = []
        for l in objdump.split("<main>:", 1)[-1].splitlines()[1:]:
            m = re.match(r"\s*[0-9a-f]+:\s+([0-9a-f]{4}(?: [0-9a-f]{4})?)\s+([a-z][\w.]*)", l)
            if not m:
                break
            # The width qualifiers (.n, .w) are a choice of spelling; the encodings say the width.
            expected.append((m.group(1).replace(" ", "").upper(), re.sub(r"\.[nw]$", "", m.group(2))))
        r.check(len(shown) >= 8 and shown == expected[:len(shown)],
                f"main in the ELF's listing: {shown}; arm-none-eabi-objdump: {expected[:len(shown) or 8]}")
        # Every function the listing shows (the program's and the C library's), instruction by
        # instruction as objdump lists it. Two encodings have an alias the architecture prefers,
        # which objdump does not print: a single-register push (str.w rt, [sp, #-4]!) and a
        # shift by an immediate (mov.w rd, rm, lsl #n).
        aliases = {("push", "str"), ("pop", "ldr"), ("lsl", "mov"), ("lsr", "mov"), ("asr", "mov"), ("ror", "mov")}
        listed, label = {}, None
        for l in lines:
            m = re.match(r"^\s+line <([^>+]+)>$", l)
            if m:
                label = m.group(1)
                listed.setdefault(label, [])
                continue
            m = re.match(r"^\s+line\s+([0-9A-F]{4}|[0-9A-F]{8})\s+([a-z.][\w.]*)", l)
            if m and label:
                listed[label].append((m.group(1), re.sub(r"\.[nw]$", "", m.group(2))))
            elif not m:
                label = None
        theirs, label = {}, None
        for l in objdump.splitlines():
            m = re.match(r"^[0-9a-f]+ <([^>]+)>:$", l)
            if m:
                label = m.group(1)
                theirs[label] = []
                continue
            m = re.match(r"\s*[0-9a-f]+:\s+([0-9a-f]{4}(?: [0-9a-f]{4})?|[0-9a-f]{8})\s+([a-z.][\w.]*)", l)
            if m and label:
                theirs[label].append((m.group(1).replace(" ", "").upper(), re.sub(r"\.[nw]$", "", m.group(2))))
        compared = [name for name, ours in listed.items() if ours and theirs.get(name)]
        r.check(len(compared) >= 4, f"the ELF's listing has few functions objdump lists: {sorted(listed)}")
        for name in compared:
            ours, expected_ins = listed[name], theirs[name][:len(listed[name])]
            differ = [(a, b) for a, b in zip(ours, expected_ins)
                      if a != b and not (a[0] == b[0] and (a[1], b[1]) in aliases)]
            r.check(len(ours) == len(expected_ins) and not differ,
                    f"{name} in the ELF's listing differs from arm-none-eabi-objdump: {differ[:4]} "
                    f"({len(ours)} instructions, objdump {len(theirs[name])})")
    road.key("ctrl+F4")

# An error typed at the top of main.c: the build fails, the Error List shows it, and a double
# click on its row puts the caret on its line.
open_file(main_c)
if ide.wait_for("main.c in an editor", lambda t: (main_editor(t) or {}).get("focus"), 20):
    road.key("ctrl+Home")
    road.type_text("int road_broken = undeclared_value;\n")
    road.key("ctrl+s")
    road.key("ctrl+Home", "Down", "Down", "Down")
    road.key("F7")
    failed = ide.wait_for("the build to fail",
                          lambda t: t if road.status(t) in ("Build complete", "Build failed") else None, 240)
    r.screenshot("build-failed")
    r.check(failed and road.status(failed) == "Build failed", f"the broken build shows {road.status(failed or '')!r}")
    field = road.status_field(failed or "", "build-indicator") or ""
    errors_shown = field.split()[:1]
    r.check("Built OK" not in field and errors_shown and errors_shown[0].isdigit() and int(errors_shown[0]) > 0,
            f"after the failed build the build field shows {field!r}")
    ide.menu("View", "Tool Windows", "Error List")
    errors = ide.wait_for("the error's row in the Error List",
                          lambda t: [(c, at) for c, at in road.rows(t, "Error List") if "undeclared_value" in " ".join(c)],
                          30)
    r.screenshot("error-list")
    if errors:
        cells, at = errors[0]
        road.click(*at, repeat=2)
        on_line = ide.wait_for("the caret on the error's line 1", lambda t: (main_editor(t) or {}).get("caret") == 1, 20)
        r.check(on_line, f"activating the error row {cells} did not put the caret on line 1")

r.finish()
