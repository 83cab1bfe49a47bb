#!/usr/bin/env python3
"""Road test: breakpoints against the comparators of an emulated ARM7TDMI board (two watchpoint
units) in the real IDE, over the emulated FT2232 rig (DRAVO_RIG_LIBRARY).

data/counter.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir. As a user: a double
click on "Generic FT2232" in the Targets window connects it; counter.c is opened, Debug > Start
Debugging stops in main (line 5) and F9 sets a breakpoint on line 6 (the hidden catch of the
program's semihosting exit at the SWI vector holds the other unit then). With the user's
breakpoint planted, F10 steps over to line 6, F11 steps into twice (line 2) and Shift+F11
steps out to line 6, each as dravoload's session on the simulator goes (the catch lends
the steps its unit). F9 on line 7 takes
the second unit, and the status bar says the program's exit will not be caught while the
breakpoints take both units; F9 on line 2 is refused: the IDE goes on (no crash), the status bar says "no
hardware breakpoint left: 2 in use", Go stops at line 6 again with both said only once, and the
Breakpoints window still lists the row. With the
breakpoints removed by F9, Go (F5) runs the program to its end, and the exit is caught: "Program
exited with status 0" in the status bar, no session left. Then the same board with a memory map
that has RAM under the program and the vectors: two breakpoints set before Start Debugging, the
start still stops in main, Go stops at line 6 (twice: it is the loop's) and, without it, at
line 7, and the exit is caught once they are removed.
Screenshots go into the work dir.

    check_ide_breakpoint_units_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
env = rigroad.rig_environment(r, "ft2232-arm7")
project, counter_c, _ = rigroad.arm7_program(r, "counter.c")
solution = rigroad.arm7_solution(project, "arm7", "counter.elf", files=("counter.c",))

ide = r.start_ide(solution, env=env)


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def editor(text):
    return road.editors(text).get(counter_c) or {}


def answer_boxes(text):
    """The project is built elsewhere: a question whether to build it is answered No."""
    if re.search(r"^label Project out of date", text, re.M):
        m = re.search(r"^button &No @(\d+),(\d+)$", text, re.M)
        if m:
            road.click(int(m.group(1)), int(m.group(2)))
            return True
    return False


def wait_stop(what, line, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        text = ide.dump()
        if text and answer_boxes(text):
            time.sleep(0.3)
            continue
        if text and "(Stopped)" in title(text) and editor(text).get("execution") == line:
            return text
        if ide.process.poll() is not None:
            r.fail(f"{what}: the IDE ended with status {ide.process.returncode}")
            r.finish()
        time.sleep(0.2)
    return ide.wait_for(f"{what} (line {line})", lambda t: t if "(Stopped)" in title(t) and
                        editor(t).get("execution") == line else None, 1)


def toggle(line):
    ide.activate()
    ide.go_to_line(counter_c, line)
    road.key("F9")


# The Targets window: a double click connects the FT2232 probe.
text = ide.dump()
target = next((at for cells, at in road.rows(text, "Targets") if cells[0] == "Generic FT2232"), None)
if not r.check(target, "the Targets window lists no Generic FT2232"):
    r.finish()
road.click(*target, repeat=2)
if not ide.wait_for("the FT2232 target to connect",
                    lambda t: 'Connected target interface "Generic FT2232"' in road.status(t), 60):
    r.finish()

# Debugging starts: the stop in main; then a breakpoint on line 6 by F9 (the exit's catch holds
# the other unit now).
ide.open_file(counter_c)
ide.activate()
ide.menu("Debug", "Start Debugging")
stops = [wait_stop("the stop in main", 5)]
r.screenshot("stopped-in-main")
if stops[-1]:
    toggle(6)
    ide.wait_for("the breakpoint on line 6", lambda t: 6 in editor(t).get("breakpoints", []), 20)
# The steps beside the user's breakpoint: over, into twice, out.
for keys, line, what in ((("F10",), 6, "step over"), (("F11",), 2, "step into"), (("shift+F11",), 6, "step out")):
    if not stops[-1]:
        break
    ide.activate()
    road.key(*keys)
    stops.append(wait_stop(what, line, 30))
    if stops[-1]:
        r.check("Cannot single step" not in road.status(stops[-1]),
                f"{what}: the status bar says {road.status(stops[-1])!r}")
r.screenshot("after-steps")

# Line 7 takes the second unit (the user's breakpoints win over the exit's catch, and the status
# bar says the exit will not be caught); line 2 is refused, and the IDE goes on.
EXIT_WARNING = "The program's exit will not be caught while breakpoints take both hardware breakpoints"
REFUSAL = "no hardware breakpoint left: 2 in use"


def told(text, words):
    """How often the status bar was given the message (also where it repeated the one shown)."""
    return sum(words in m for m in road.posted_errors(text))


if stops[-1]:
    toggle(7)
    ide.wait_for("the breakpoint on line 7", lambda t: 7 in editor(t).get("breakpoints", []), 20)
    ide.wait_for("the warning that the exit will not be caught", lambda t: t if told(t, EXIT_WARNING) else None, 20)
    r.screenshot("exit-not-caught")
    toggle(2)
    refused = ide.wait_for("the refusal of the breakpoint on line 2",
                           lambda t: t if REFUSAL in road.status(t) else None, 20)
    r.screenshot("refused")
    time.sleep(1)
    alive = ide.dump()
    # Go with the row refused: the store tries it again at the run and at the stop, and the
    # status bar says the refusal (and the exit's warning) once all the same.
    if alive:
        ide.activate()
        road.key("F5")
        alive = wait_stop("Go with line 2 refused", 6, 30)
        if alive:
            r.check(told(alive, REFUSAL) == 1 and told(alive, EXIT_WARNING) == 1,
                    f"the refusal was told {told(alive, REFUSAL)} times and the exit's warning "
                    f"{told(alive, EXIT_WARNING)} times, not once each: {road.posted_errors(alive)}")
    if r.check(ide.process.poll() is None and alive, "the IDE ended after the refused breakpoint"):
        ide.menu("Debug", "Debug Windows", "Breakpoints")
        listed = ide.wait_for("the Breakpoints window", lambda t: t if road.rows(t, "Breakpoints") else None, 20)
        titles = [cells[0].strip() for cells, _ in road.rows(listed or "", "Breakpoints")]
        r.check(any(t.startswith("counter.c, line 2") for t in titles),
                f"the refused breakpoint is not listed: {titles}")
        r.screenshot("breakpoints-window")
    # Off again, all three; Go runs to the end, whose exit is caught.
    for line in (2, 7, 6):
        toggle(line)
    ide.wait_for("no breakpoint left", lambda t: t if not editor(t).get("breakpoints") else None, 20)
    ide.activate()
    road.key("F5")
    ended = ide.wait_for("the program's exit", lambda t: t if "Program exited with status 0" in road.status(t) else None,
                         60)
    r.screenshot("exited")
    if ended:
        r.check("(Running)" not in title(ended) and "(Stopped)" not in title(ended),
                f"a session is left after the exit: {title(ended)}")
ide.exit()

# The same board with a memory map that has RAM where the program and the vectors are: two
# breakpoints set before debugging (software ones, which share one unit, as the exit's catch at
# the SWI vector does), and the start still stops in main; Go stops at each, and with them
# removed the program's exit is caught.
with open(os.path.join(project, "ram.xml"), "w") as f:
    f.write('<!DOCTYPE Board_Memory_Definition_File>\n<Root name="ARM7TDMI board, all RAM">\n'
            '  <MemorySegment name="SRAM" start="0x00000000" size="0x10000" access="Read/Write"/>\n</Root>\n')
mapped = os.path.join(project, "mapped.wzp")
with open(solution) as f:
    text = f.read()
with open(mapped, "w") as f:
    f.write(text.replace('<solution Name="arm7"', '<solution Name="mapped"').replace('arm_core_type="ARM7TDMI"/>',
                         'arm_core_type="ARM7TDMI" linker_memory_map_file="$(ProjectDir)/ram.xml"/>'))
ide = r.start_ide(mapped, env=env)
text = ide.dump()
target = next((at for cells, at in road.rows(text, "Targets") if cells[0] == "Generic FT2232"), None)
if r.check(target, "the Targets window lists no Generic FT2232 (mapped board)"):
    road.click(*target, repeat=2)
    ide.wait_for("the FT2232 target to connect (mapped board)",
                 lambda t: 'Connected target interface "Generic FT2232"' in road.status(t), 60)
    ide.open_file(counter_c)
    for line in (6, 7):
        toggle(line)
        ide.wait_for(f"the breakpoint on line {line}", lambda t: line in editor(t).get("breakpoints", []), 20)
    ide.activate()
    ide.menu("Debug", "Start Debugging")
    at = wait_stop("two breakpoints set before the start: the stop in main", 5)
    r.screenshot("mapped-stopped-in-main")
    # Line 6 is the loop's: Go stops there again; without it, Go stops at line 7 after the loop.
    for line in (6, 6, 7):
        if not at:
            break
        if line == 7:
            toggle(6)
            ide.wait_for("line 6's breakpoint gone", lambda t: t if editor(t).get("breakpoints") == [7] else None, 20)
        ide.activate()
        road.key("F5")
        at = wait_stop(f"Go to the breakpoint on line {line}", line, 30)
    if at:
        toggle(7)
        ide.wait_for("no breakpoint left", lambda t: t if not editor(t).get("breakpoints") else None, 20)
        ide.activate()
        road.key("F5")
        ended = ide.wait_for("the program's exit (mapped board)",
                             lambda t: t if "Program exited with status 0" in road.status(t) else None, 60)
        r.screenshot("mapped-exited")
r.finish()
