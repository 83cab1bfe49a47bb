#!/usr/bin/env python3
"""Road test: the real IDE over the emulated FT2232 rig (its preload library in the IDE's
environment, DRAVO_RIG_LIBRARY) with an ARM7TDMI board whose project has a reset script.

data/counter.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir. The solution has
two projects: "board", whose reset script stops the core with TargetInterface.resetAndStop(10),
and "broken", whose reset script misspells the method. As a user: a double click on "Generic
FT2232" in the Targets window connects it; Debug > Start Debugging on "board" stops in main (the
line and the Registers window's pc against arm-none-eabi-addr2line on the ELF) and Debug > Stop
Debugging ends it; then "broken" is chosen in the active-project box and Debug > Start Debugging
fails: the error the user is shown (the status bar) carries the script's message, the task list
shows the reset task failed (its outcome, read from the card's accessible text) and open on the
script's message, nothing is downloaded, and no session runs (no execution line, the title says
neither Stopped nor Running).

    check_ide_reset_script_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import time

import rigroad
import road

SCRIPT_ERROR = "line 2: not a function object"
TASK = "Preparing target for download"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc", "arm-none-eabi-addr2line"))
env = rigroad.rig_environment(r, "ft2232-arm7")
project, _, elf = rigroad.arm7_program(r, "counter.c")
common = ('project_type="Externally Built Executable" external_build_file_name="counter.elf" '
          'arm_architecture="v4T" arm_core_type="ARM7TDMI"')
solution = os.path.join(project, "arm7.wzp")
with open(solution, "w") as f:
    f.write(f"""<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="arm7" target="8" version="2">
  <configuration Name="Debug"/>
  <project Name="board">
    <configuration Name="Common" {common} target_reset_script="TargetInterface.resetAndStop(10)"/>
    <configuration Name="Debug"/>
  </project>
  <project Name="broken">
    <configuration Name="Common" {common} target_reset_script="TargetInterface.resetAndStpo(10)"/>
    <configuration Name="Debug"/>
  </project>
</solution>
""")


def addr2line(address):
    out = subprocess.run(["arm-none-eabi-addr2line", "-f", "-e", elf, "0x%x" % address], capture_output=True,
                         text=True).stdout.split()
    return (out[0], out[1]) if len(out) == 2 else ("?", "?")


ide = r.start_ide(solution, env=env)


def answer_boxes(text):
    """Answers the questions a debug start may ask: the project is built elsewhere (No)."""
    for line in text.splitlines():
        if line.startswith("label Project out of date"):
            m = re.search(r"^button &No @(\d+),(\d+)$", text, re.M)
            if m:
                road.click(int(m.group(1)), int(m.group(2)))
                return True
    return False


def start_debugging(until, what, seconds=60):
    ide.activate()
    if not ide.menu("Debug", "Start Debugging"):
        return None
    deadline = time.time() + seconds
    while time.time() < deadline:
        text = ide.dump()
        if text and answer_boxes(text):
            time.sleep(0.3)
            continue
        found = until(text) if text else None
        if found:
            return found
        time.sleep(0.2)
    return ide.wait_for(what, until, 1)


def main_editor(text):
    return next((e for path, e in road.editors(text).items() if path.endswith("counter.c")), None)


def window_title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def task_cards(text):
    """The task list's cards (rows not indented as a card's lines are): title -> their
    accessible status (outcome, second line, counts)."""
    return {cells[0]: cells[1] if len(cells) > 1 else "" for cells, _ in road.rows(text, "Output")
            if not cells[0].startswith(" ")}


# The Targets window: a double click connects the FT2232 probe.
text = ide.dump()
target = next((at for cells, at in road.rows(text, "Targets") if cells[0] == "Generic FT2232"), None)
if not r.check(target, "the Targets window lists no Generic FT2232"):
    r.finish()
road.click(*target, repeat=2)
if not ide.wait_for("the FT2232 target to connect",
                    lambda t: 'Connected target interface "Generic FT2232"' in road.status(t), 60):
    r.finish()
r.screenshot("connected")

# "board": its reset script stops the core; the start stops in main.
stopped = start_debugging(lambda t: t if "(Stopped)" in window_title(t) and (main_editor(t) or {}).get("execution", 0) > 0
                          else None, "the stop in main")
r.screenshot("board-stopped")
if stopped:
    registers = {cells[0].strip().lower(): cells[1] for cells, _ in road.rows(stopped, "Registers 1") if len(cells) > 1}
    pc = int(registers.get("pc", "-1"), 0) if registers.get("pc", "").startswith("0x") else None
    if r.check(pc is not None, f"the Registers window shows no pc: {registers}"):
        function, where = addr2line(pc)
        r.check(function == "main", f"stopped at pc 0x{pc:x}, in {function} ({where}), not in main")
        line = int(where.rsplit(":", 1)[1]) if ":" in where and where.rsplit(":", 1)[1].isdigit() else None
        r.check(main_editor(stopped)["execution"] == line,
                f"the editor marks line {main_editor(stopped)['execution']}, addr2line says {where}")
    cards = task_cards(stopped)
    r.check(cards.get(TASK, "").startswith("succeeded"), f"the reset task did not succeed: {cards}")
    ide.activate()
    ide.menu("Debug", "Stop Debugging")
    ide.wait_for("the session to end", lambda t: "(Stopped)" not in window_title(t) and
                 "(Running)" not in window_title(t), 30)

# "broken": chosen in the active-project box, its start fails with the script's message.
text = ide.dump()
box = re.search(r"^combo build-active-project-combo\S* \| (\S+) @(\d+),(\d+)$", text, re.M)
if r.check(box, "no active-project box"):
    road.click(int(box.group(2)), int(box.group(3)))
    row = ide.wait_for("the project list", lambda t: re.search(r"^  listrow broken \| \d+ @(\d+),(\d+)$", t, re.M), 10)
    if row:
        road.click(int(row.group(1)), int(row.group(2)))
    ide.wait_for("broken to be the active project",
                 lambda t: re.search(r"^combo build-active-project-combo\S* \| broken @", t, re.M), 10)


def failure_shown(text):
    shown = [m for m in road.messages(text) if SCRIPT_ERROR in m[0] + m[1]]
    labels = [l for l in text.splitlines() if l.startswith("label ") and SCRIPT_ERROR in l]
    return text if shown or labels or SCRIPT_ERROR in road.status(text) else None


failed = start_debugging(failure_shown, "an error with the script's message")
r.screenshot("broken-failed")
if failed:
    cards = task_cards(failed)
    r.check(cards.get(TASK, "").startswith("failed") and "1 error" in cards.get(TASK, ""),
            f"the task list does not show the reset task failed: {cards}")
    # The failed task is open on its error line: the script's message.
    rows = [cells[0] for cells, _ in road.rows(failed, "Output")]
    under = rows[rows.index(TASK) + 1:] if TASK in rows else []
    r.check(under and under[-1].strip() == SCRIPT_ERROR,
            f"the failed task does not show the script's message beneath it: {rows}")
    r.check(not any(t.startswith("Downloading") for t in cards), f"the program was downloaded after the failure: {cards}")
    r.check("(Stopped)" not in window_title(failed) and "(Running)" not in window_title(failed),
            f"a session runs after the failed start: {window_title(failed)}")
    r.check(all(e["execution"] == 0 for e in road.editors(failed).values()),
            f"an editor marks an execution line after the failed start: {road.editors(failed)}")
    # The error box goes with Return; no session starts behind it.
    road.key("Return")
    after = ide.wait_for("the error box to go", lambda t: t if not failure_shown(t) or not road.messages(t) else None, 10)
    time.sleep(1)
    after = ide.dump()
    r.check(after and "(Running)" not in window_title(after) and "(Stopped)" not in window_title(after),
            f"a session runs after the error: {window_title(after)}")
    r.screenshot("after-error")

r.finish()
