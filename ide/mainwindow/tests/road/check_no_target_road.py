#!/usr/bin/env python3
"""Starting a debug session with no target connected, in the real IDE: on a copy of the bundled
hello-arm7 example built by the IDE (F7), with no target ever connected, F5 says what is missing
and how to get it: the status bar and a box where the command was given read "No target is
connected: double-click a target in the Targets window", and the box offers the ARM Simulator.
Declined, nothing starts (the title says neither Running nor Stopped). Debug > Run To Main then
asks the same before building anything; taken, the simulator connects and the session stops in
main (the editor's execution line is main's first line after its prologue, as addr2line says of
the Registers window's pc). Screenshots of each step go into the work directory.

    check_no_target_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import time

import road

MISSING = "No target is connected: double-click a target in the Targets window"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-addr2line"))
solution = r.copy_example("hello-arm7")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def box_labels(text):
    """The labels of the open message box (its heading and text), or an empty list."""
    lines = text.splitlines()
    at = next((i for i, l in enumerate(lines) if l.startswith("window OmbrelMessageBox ")), None)
    if at is None:
        return []
    labels = []
    for line in lines[at + 1:]:
        if line.startswith("window ") or line == "end":
            break
        if line.startswith("label "):
            labels.append(line[len("label "):])
    return labels


def box(text):
    """The open box that says no target is connected, with its buttons, or None."""
    return text if any(MISSING in label for label in box_labels(text)) else None


def button(text, name):
    m = re.search(r"^\s*button " + re.escape(name) + r" @(\d+),(\d+)$", text, re.M)
    return (int(m.group(1)), int(m.group(2))) if m else None


ide = r.start_ide(solution)
built = ide.build(elf)
r.check(not re.search(r"    row \S.* \(connected\)", built), "a target is connected before the test")

# F5 with no target: the box and the status bar say what is missing.
ide.activate()
road.key("F5")
asked = ide.wait_for("the box saying no target is connected", box, 30)
r.screenshot("f5-no-target")
if asked:
    r.check(MISSING in road.status(asked), f"the status bar does not say what is missing: {road.status(asked)!r}")
    r.check(any("ARM Simulator" in label for label in box_labels(asked)),
            f"the box offers no simulator: {box_labels(asked)}")
    no = button(asked, "&No")
    if r.check(no, "the box has no No button"):
        road.click(*no)
    gone = ide.wait_for("the box to go", lambda t: t if not box(t) else None, 10)
    time.sleep(1)
    after = ide.dump()
    r.check("(Running)" not in title(after) and "(Stopped)" not in title(after),
            f"a session started although the simulator was declined: {title(after)}")

# Debug > Run To Main: asked before any build; the simulator taken, the session stops in main.
ide.activate()
if ide.menu("Debug", "Run To Main"):
    asked = ide.wait_for("the box saying no target is connected (Run To Main)", box, 30)
    r.screenshot("run-to-main-no-target")
    if asked:
        r.check(road.status(asked) != "Building" and MISSING in road.status(asked),
                f"the status bar during the question: {road.status(asked)!r}")
        yes = button(asked, "&Yes")
        if r.check(yes, "the box has no Yes button"):
            road.click(*yes)

        def stopped_in_main(t):
            return road.stopped_in(t, main_c)

        deadline = time.time() + 120
        stop = None
        while time.time() < deadline and not stop:
            t = ide.dump()
            # The build before debugging may ask whether to build: the project is up to date.
            if t and re.search(r"^label Project out of date", t, re.M) and button(t, "&No"):
                road.click(*button(t, "&No"))
            stop = stopped_in_main(t) if t else None
            time.sleep(0.3)
        r.screenshot("run-to-main-stopped")
        if r.check(stop, "Run To Main on the offered simulator did not stop in main"):
            r.check(MISSING not in road.status(stop), f"the status bar still says no target is connected: "
                                                      f"{road.status(stop)!r}")
            r.check('Connected target interface "ARM Simulator"' in road.status(stop) or
                    re.search(r"    row ARM Simulator", stop),
                    "the simulator is not the connected target")
            registers = {cells[0].strip().lower(): cells[1] for cells, _ in road.rows(stop, "Registers 1")
                         if len(cells) > 1}
            pc = registers.get("pc", "")
            if r.check(pc.startswith("0x"), f"the Registers window shows no pc: {registers}"):
                out = subprocess.run(["arm-none-eabi-addr2line", "-f", "-e", elf, pc], capture_output=True,
                                     text=True).stdout.split()
                line = road.editors(stop)[main_c]["execution"]
                r.check(len(out) == 2 and out[0] == "main" and out[1].endswith(":%d" % line),
                        f"stopped at {pc} ({out}), the editor marks main.c:{line}")
r.finish()
