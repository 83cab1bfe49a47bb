#!/usr/bin/env python3
"""A breakpoint's condition on the real IDE against gdb: on a copy of the bundled hello-serve
example the simulator is connected, a breakpoint is set by F9 on the primes loop's printf line,
and its "Condition" property is typed in the Properties Window (opened from the row's context
menu in the Breakpoints window) by the mouse and keys: "n == 13".

- Go (F5) stops at the start, Go again stops on the breakpoint's line with n 13 in the Locals
  window, the value gdb's "break main.c:<line> if n == 13" on qemu-system-arm stops with; later
  the program runs on past the loop without stopping there again (gdb's next continue does not
  stop there either).
- The condition is kept in the session file: the next start of the IDE on the same solution
  shows it in the row's properties again.
- A condition naming nothing the line knows ("nosuch == 1") is refused when typed, and the status
  bar says why in gdb's words (once: F9 elsewhere retries the row without saying it again); one that cannot be evaluated at a hit (a division by zero where n
  is 17) stops the program at that hit (n 17) and the status bar says why; "n == 13" typed
  again, Go runs on past the loop.
- A condition that does not parse ("n ==") typed while stopped refuses the breakpoint and the
  row's Reason property says why.

Screenshots of each step go into the work directory.

    check_breakpoint_condition_road.py <dravoombrel> <source dir> <work dir>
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
CONDITION = "n == 13"


def open_properties():
    return road.open_breakpoint_properties(r, ide, f"main.c, line {bp_line}", ("Condition", "Ignore Count"))


def type_condition(text, condition):
    """Clicks the Condition row (its value takes the keys), selects what it holds and types."""
    cells, at = road.property_row(text, "Condition")
    road.click(*at)
    road.key("ctrl+a")
    road.type_text(condition)
    road.key("Return")
    return ide.wait_for(f"the Condition property to read {condition!r}",
                        lambda t: t if road.property_text(t, "Condition") == condition else None, 15)


# gdb on qemu: the same breakpoint with the same condition, the debug I/O calls skipped (they
# return 0); its stop's n, then whether the next continue stops there again.
script = os.path.join(r.work, "oracle.gdb")
with open(script, "w") as f:
    f.write("\n".join([
        "set confirm off", "set pagination off", "set width 0",
        'target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"',
        "break debug_getargs", "commands", "silent", "return 0", "continue", "end",
        "break printf", "commands", "silent", "return 0", "continue", "end",
        f"break main.c:{bp_line} if {CONDITION}", f"break main.c:{bp_line + 1}",
        "continue", "echo @@n\\n", "print n", "continue", "echo @@next\\n", "info line *$pc", "kill"]) + "\n")

ide = r.start_ide(example, user=user)
built = ide.build(elf)
oracle = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                        timeout=120).stdout
gdb_n = re.search(r"@@n\n\$\d+ = (-?\d+)", oracle)
r.check(gdb_n and gdb_n.group(1) == "13", f"gdb's conditional breakpoint did not stop with n 13: {oracle}")
after = oracle[oracle.find("@@next"):]
r.check(f"Line {bp_line + 1} of" in after,
        f"gdb's next continue did not run on to line {bp_line + 1} (the line after the loop): {after}")

ide.connect_simulator(built)
ide.open_file(main_c)
ide.go_to_line(main_c, bp_line)
road.key("F9")
ide.wait_for(f"the breakpoint on line {bp_line}", lambda t: bp_line in road.editor_of(t, main_c).get("breakpoints", []), 20)

shown = open_properties()
if shown:
    r.screenshot("properties-before")
    typed = type_condition(shown, CONDITION)
    r.screenshot("condition-typed")

# Go: the start stops in main; Go again stops on the breakpoint's line where n is 13.
road.key("F5")
ide.wait_for("the first stop", lambda t: "(Stopped)" in t and road.editor_of(t, main_c).get("execution", 0) > 0, 60)
road.key("F5")
stop = ide.wait_for(f"the stop on line {bp_line} with n in the Locals window",
                    lambda t: t if "(Stopped)" in t and road.editor_of(t, main_c).get("execution") == bp_line
                    and road.locals_value(t, "n") is not None else None, 60)
r.screenshot("stopped-where-the-condition-holds")
if stop:
    r.check(road.leading_number(road.locals_value(stop, "n")) == 13,
            f"the breakpoint with the condition {CONDITION!r} stopped with n {road.locals_value(stop, 'n')}; gdb's with "
            f"{gdb_n.group(1) if gdb_n else None}")

# A condition naming what the line does not know: refused when typed, with gdb's words (its
# "break ... if nosuch == 1" says the same).
gdb_unknown = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-ex", f"break main.c:{bp_line} if nosuch == 1", elf],
                             capture_output=True, text=True, timeout=120)
r.check('No symbol "nosuch" in current context.' in gdb_unknown.stdout + gdb_unknown.stderr,
        f"gdb took the condition nosuch == 1: {gdb_unknown.stdout}{gdb_unknown.stderr}")
shown = open_properties()
if shown:
    type_condition(shown, "nosuch == 1")
    told = ide.wait_for("the refusal of a condition naming nothing the line knows",
                        lambda t: next((m for m in road.recent_status(t) if m.endswith(
                            '"nosuch == 1": No symbol "nosuch" in current context.')), None), 20, fail=False)
    r.screenshot("condition-unknown-name-refused")
    r.check(told, f"the status bar did not say why nosuch == 1 was refused: {road.recent_status(ide.dump())}")
    # F9 on the line before, twice (a breakpoint set and gone): the store tries the refused row
    # again each time, and the same refusal is not said again.
    UNKNOWN = '"nosuch == 1": No symbol "nosuch" in current context.'
    said = sum(m.endswith(UNKNOWN) for m in road.posted_errors(ide.dump()))
    ide.go_to_line(main_c, bp_line - 1)
    for marked in (True, False):
        road.key("F9")
        ide.wait_for(f"the breakpoint on line {bp_line - 1} {'set' if marked else 'gone'}",
                     lambda t: (bp_line - 1 in road.editor_of(t, main_c).get("breakpoints", [])) == marked, 20)
    later = sum(m.endswith(UNKNOWN) for m in road.posted_errors(ide.dump()))
    r.check(said >= 1 and later == said, f"the refusal of nosuch == 1 was said {said} times when typed, then "
                                         f"{later - said} times more as the store tried the row again: {road.posted_errors(ide.dump())}")
    shown = open_properties()
    reason = road.property_text(shown or "", "Reason") or ""
    r.check(reason == 'Error in the breakpoint condition "nosuch == 1": No symbol "nosuch" in current context.',
            f"the row refused for the condition nosuch == 1 gives the reason {reason!r}")
# A condition that cannot be evaluated at a hit: false up to 13, a division by zero where n is 17
# (the next prime): that hit stops, and the status bar says why (gdb: "Error in testing
# condition for breakpoint 1: Division by zero").
FAILING = "100 / (n - 17) == 1000"
shown = open_properties()
if shown:
    type_condition(shown, FAILING)
    road.key("F5")
    failed = ide.wait_for("the stop at the next hit with the condition's error",
                          lambda t: t if "Error in testing the breakpoint condition" in road.status(t) else None, 60)
    r.screenshot("condition-error-at-a-hit")
    if failed:
        r.check(f'"{FAILING}"' in road.status(failed),
                f"the status bar's message does not name the condition: {road.status(failed)!r}")
        stopped = ide.wait_for(f"the stop on line {bp_line} with n in the Locals window",
                               lambda t: t if "(Stopped)" in t and road.editor_of(t, main_c).get("execution") == bp_line
                               and road.leading_number(road.locals_value(t, "n")) is not None else None, 30)
        r.check(stopped and road.leading_number(road.locals_value(stopped, "n")) == 17,
                f"the hit after n 13 stopped with n {road.locals_value(stopped or '', 'n')}, not the next prime 17")
    shown = open_properties()
    if shown:
        type_condition(shown, CONDITION)

# Go again: no more stops on the line (the program prints the rest of its primes and goes on).
# A breakpoint on the line after the loop shows where it went.
ide.go_to_line(main_c, bp_line + 1)
road.key("F9")
ide.wait_for(f"the breakpoint on line {bp_line + 1}",
             lambda t: bp_line + 1 in road.editor_of(t, main_c).get("breakpoints", []), 20)
road.key("F5")
next_stop = ide.wait_for("the next stop", lambda t: t if "(Stopped)" in t and road.editor_of(t, main_c).get("execution")
                         not in (None, 0, bp_line) else None, 60, fail=False)
r.screenshot("next-stop")
r.check(next_stop and road.editor_of(next_stop, main_c).get("execution") == bp_line + 1,
        f"Go after the stop at n 13 did not run on to line {bp_line + 1}: the execution line is "
        f"{road.editor_of(ide.dump(), main_c).get('execution')}, n {road.locals_value(ide.dump(), 'n')}")

# While stopped, a condition that does not parse: the row is refused, and the status bar says why.
shown = open_properties()
if shown:
    type_condition(shown, "n ==")
    # The row's properties shown again give the debugger's reason.
    shown = open_properties()
    reason = road.property_text(shown or "", "Reason") or ""
    r.screenshot("condition-refused")
    r.check(reason.startswith('Error in the breakpoint condition "n ==": ') and reason.endswith("expression expected"),
            f"the refused condition's row gives the reason {reason!r}")
    if shown:
        type_condition(shown, CONDITION)

road.key("shift+F5")
ide.wait_for("debugging to stop", lambda t: "(Stopped)" not in t and "(Running)" not in t, 30)
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")

# The session file keeps the condition: the next start shows it again.
sessions = [p for place in (folder, user) for p in glob.glob(os.path.join(place, "**", "*"), recursive=True)
            if os.path.isfile(p) and f'condition="{CONDITION}"' in open(p, errors="replace").read()]
r.check(sessions, f"no file in {folder} or {user} keeps the condition")
ide = r.start_ide(example, user=user)
shown = open_properties()
r.check(shown and road.property_text(shown, "Condition") == CONDITION,
        f"after a restart the Condition property reads {road.property_text(shown or '', 'Condition')!r}")
r.screenshot("restarted")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
