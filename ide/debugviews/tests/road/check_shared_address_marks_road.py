#!/usr/bin/env python3
"""A breakpoint on a line whose code begins at the same address as another line's, in the real
IDE on the ARM Simulator. On a copy of the hello-cm3 example whose main counts for ever, built at
its -O1 (the loop's line 6 and its body's line 7 begin at one address, as gdb-multiarch's
"break main.c:6" and "break main.c:7" both say), built (F7) and stopped in main (F5):

- F9 on line 7: the margin marks line 7 only (gdb's line for "break main.c:7"), and the
  Breakpoints window lists "main.c, line 7" only.
- F9 on line 6 makes a second breakpoint, as gdb does: lines 6 and 7 marked, two rows. F9 on
  line 6 again takes only that one away: line 7 stays marked.
- F5: the program stops on line 7. Stop Debugging, then F5: a new session from the saved row
  stops in main and then on line 7, line 7 still the only one marked.

Screenshots of each step go into the work directory.

    check_shared_address_marks_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

PROGRAM = """/* Counts for ever; the breakpoint goes on the loop's body. */
int twice(int x) { return 2 * x; }
int main(void)
{
    volatile int counter = 0;
    for (;;)
        counter += twice(1);
}
"""
LOOP, BODY = 6, 7

r = road.Road(tools=("xdotool", "import", "gdb-multiarch"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, "w", encoding="utf-8") as f:
    f.write(PROGRAM)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")


def gdb_breaks(*locations):
    """(address, line) of gdb's breakpoint at each location ("main.c:7", "*0x4c"), over the ELF
    file the IDE built."""
    args = ["gdb-multiarch", "-q", "-batch", "-nx"]
    for place in locations:
        args += ["-ex", "break " + place]
    out = subprocess.run(args + [elf], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120).stdout.decode()
    return [(m.group(1), int(m.group(2)))
            for m in re.finditer(r"^Breakpoint \d+ at (0x[0-9a-f]+): file .*, line (\d+)\.$", out, re.M)]


def marks(text):
    return road.editor_of(text or "", main_c).get("breakpoints")


def rows(text):
    """The Breakpoints window's rows of main.c."""
    return [cells[0].strip() for cells, _ in road.rows(text or "", "Breakpoints")
            if cells and cells[0].strip().startswith("main.c")]


def f9_on(line, wanted, what):
    """F9 on the line; the dump once the margin marks the wanted lines (or the last one)."""
    ide.go_to_line(main_c, line)
    road.key("F9")
    shown = ide.wait_for(what, lambda t: t if marks(t) == wanted else None, 20, fail=False)
    return shown or ide.dump()


ide = r.start_ide(solution)
ide.build_and_stop_in_main(elf, main_c)
theirs = gdb_breaks(f"main.c:{BODY}", f"main.c:{LOOP}")
if not r.check(len(theirs) == 2 and theirs[0][0] == theirs[1][0],
               f"gdb does not put lines {LOOP} and {BODY} at one address: {theirs}"):
    r.finish()
gdb_line = theirs[0][1]

r.milestone(f"F9 on line {BODY}")
shown = f9_on(BODY, [gdb_line], f"the margin's mark on line {gdb_line} only")
r.screenshot("f9-on-the-body")
r.check(marks(shown) == [gdb_line], f"after F9 on line {BODY} the margin marks lines {marks(shown)}; gdb's "
                                    f"'break main.c:{BODY}' is on line {gdb_line}")
listed = ide.debug_window("Breakpoints")
r.screenshot("breakpoints-window")
r.check(rows(listed) == [f"main.c, line {BODY}"], f"the Breakpoints window lists {rows(listed)}")

r.milestone(f"F9 on line {LOOP}, twice")
shown = f9_on(LOOP, [LOOP, BODY], f"the marks on lines {LOOP} and {BODY}")
r.check(marks(shown) == [LOOP, BODY], f"after F9 on line {LOOP} too the margin marks lines {marks(shown)}")
listed = ide.debug_window("Breakpoints")
r.check(sorted(rows(listed)) == [f"main.c, line {LOOP}", f"main.c, line {BODY}"],
        f"with F9 on lines {LOOP} and {BODY} the Breakpoints window lists {rows(listed)}")
shown = f9_on(LOOP, [BODY], f"the mark on line {BODY} only again")
r.check(marks(shown) == [BODY], f"after F9 on line {LOOP} again the margin marks lines {marks(shown)}")

r.milestone("F5 to the breakpoint")
ide.activate()
road.key("F5")
stop = ide.wait_for(f"the stop on line {BODY}",
                    lambda t: t if road.editor_of(t, main_c).get("execution") == BODY and "(Stopped)" in t else None,
                    60)
r.screenshot("stopped-at-the-breakpoint")
r.check(marks(stop) == [BODY], f"stopped at the breakpoint, the margin marks lines {marks(stop)}")

# A new session from the saved rows: the start stops in main, F5 on the breakpoint's line.
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
ide.activate()
road.key("F5")
again = ide.wait_for("the new session's stop in main", lambda t: road.stopped_in(t, main_c), 60)
r.check(marks(again) == [BODY], f"in the new session the margin marks lines {marks(again)}")
road.key("F5")
stop = ide.wait_for(f"the new session's stop on line {BODY}",
                    lambda t: t if road.editor_of(t, main_c).get("execution") == BODY and "(Stopped)" in t else None,
                    60)
r.screenshot("the-new-session-at-the-breakpoint")
r.check(marks(stop) == [BODY], f"in the new session, stopped at the breakpoint, the margin marks lines {marks(stop)}")
ide.menu("Debug", "Stop Debugging")
ide.wait_for("the debugging to stop", lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30)
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
