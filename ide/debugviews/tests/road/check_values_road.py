#!/usr/bin/env python3
"""The debug windows' values on the real IDE against gdb: on a copy of the bundled hello-serve
example (built by the IDE at its optimisation level) the simulator is connected, a breakpoint is
set in isPrime by the keyboard (Go To Line, F9), and Go (F5) runs to it. The Call Stack then
shows every parameter of each frame as gdb's backtrace does on qemu-system-arm running the same
ELF, "<optimized out>" included (main's argv), and the Locals window lists every local gdb's
info locals lists. Screenshots of each step go into the work directory.

    check_values_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "gdb-multiarch", "qemu-system-arm"))
example = r.copy_example("hello-serve")
folder = os.path.dirname(example)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
bp_line = next(i + 1 for i, l in enumerate(source_lines) if "if (n % d == 0)" in l)

ide = r.start_ide(example)
r.screenshot("started")
built = ide.build(elf)

# The targets window: a double click on the simulator connects it.
ide.connect_simulator(built)

# main.c by the quick-open popup, the line by Go To Line, the breakpoint by F9.
ide.open_file(main_c)
ide.go_to_line(main_c, bp_line)
road.key("F9")
ide.wait_for(f"the breakpoint on line {bp_line}",
             lambda t: bp_line in (road.editors(t).get(main_c) or {}).get("breakpoints", []), 20)

# Go: the start stops in main; Go again stops at the breakpoint in isPrime.
road.key("F5")
ide.wait_for("the first stop", lambda t: "(Stopped)" in t and (road.editors(t).get(main_c) or {}).get("execution", 0) > 0)
road.key("F5")
at_stop = ide.wait_for(f"the stop on line {bp_line} with the Locals window's rows",
                       lambda t: t if (road.editors(t).get(main_c) or {}).get("execution") == bp_line
                       and road.rows(t, "Locals") else None, 60)
r.screenshot("stopped-with-locals")


def open_call_stack():
    """The Call Stack window by its menu item, wherever the menus keep it (a debug windows
    submenu of Debug or View)."""
    def same(a, b):
        return road.plain(a).rstrip(".") == road.plain(b).rstrip(".")
    for top in ("Debug", "View", "Window"):
        items = ide.open_menu(top)
        for depth in range(2):
            if not items:
                break
            hit = next((i for i in items if same(i["text"], "Call Stack")), None)
            if hit:
                road.click(*hit["at"])
                return True
            sub = next((i for i in items if i["submenu"] and "Debug" in road.plain(i["text"])), None)
            if not sub:
                break
            road.move(*sub["at"])
            road.click(*sub["at"])
            name = sub["text"]
            items = ide.wait_for(f"the submenu {name}",
                                 lambda t: next((m[1] for m in road.popups(t) if same(m[0], name) and m[1]), None), 10)
        ide.close_menus()
    r.fail("no menu lists the Call Stack window")
    return False


if not road.rows(ide.dump(), "Call Stack"):
    open_call_stack()
stopped = ide.wait_for("the Call Stack's rows", lambda t: t if road.rows(t, "Call Stack") else None, 20)
r.screenshot("stopped-in-isPrime")

# gdb on qemu: the same breakpoint, the debug I/O calls skipped (they return 0).
script = os.path.join(r.work, "oracle.gdb")
with open(script, "w") as f:
    f.write("\n".join([
        "set confirm off", "set pagination off", "set width 0",
        'target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"',
        "break debug_getargs", "commands", "silent", "return 0", "continue", "end",
        "break printf", "commands", "silent", "return 0", "continue", "end",
        f"break main.c:{bp_line}", "continue", "bt", "echo @@locals\\n", "info locals", "echo @@end\\n", "kill"]) + "\n")
oracle = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                        timeout=120).stdout


def pairs(text):
    """The parameters of a frame's text: each name, and whether its value is "<optimized out>".
    (The values themselves differ: gdb's run skips the debug I/O calls that give main its
    arguments on the simulator.)"""
    out = []
    for part in [p.strip() for p in text.split(",") if p.strip()]:
        name, _, value = part.partition("=")
        value = re.sub(r"^\w+@entry=", "", value.strip())
        out.append(f"{name.strip()}={'<optimized out>' if value == '<optimized out>' else 'value'}")
    return out


gdb_frames = {}
for m in re.finditer(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(\w+) \((.*)\) at ", oracle, re.M):
    gdb_frames.setdefault(m.group(1), pairs(m.group(2)))
r.check("isPrime" in gdb_frames and "main" in gdb_frames, f"gdb did not stop in isPrime called from main: {oracle}")
r.check(any("<optimized out>" in p for p in gdb_frames.get("main", []) + gdb_frames.get("isPrime", [])),
        f"gdb shows no optimised-out parameter at the stop: {gdb_frames}")

if stopped:
    shown = {}
    for cells, _ in road.rows(stopped, "Call Stack"):
        # "int main(argc=0x00000001, argv=<optimized out>)" and its file cell
        m = re.match(r"(?:.*\s)?\**(\w+)\((.*)\)$", cells[0]) or (re.match(r"(?:.*\s)?\**(\w+)\((.*)\)$", cells[1])
                                                                  if len(cells) > 1 else None)
        if m:
            shown.setdefault(m.group(1), pairs(m.group(2)))
    for function in ("isPrime", "main"):
        r.check(shown.get(function) == gdb_frames.get(function),
                f"the Call Stack shows {function}({shown.get(function)}) where gdb's bt shows {gdb_frames.get(function)}; "
                f"rows: {road.rows(stopped, 'Call Stack')}")
    locals_text = oracle[oracle.find("@@locals"):oracle.find("@@end")]
    gdb_locals = sorted(m.group(1) for m in re.finditer(r"^(\w+) = ", locals_text, re.M))
    our_locals = sorted({cells[0] for cells, _ in road.rows(at_stop or "", "Locals")})
    r.check(our_locals == gdb_locals, f"the Locals window lists {our_locals}, gdb's info locals {gdb_locals}")

road.key("shift+F5")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
