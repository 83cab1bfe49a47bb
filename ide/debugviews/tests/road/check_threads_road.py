#!/usr/bin/env python3
"""The Threads window of the real IDE on the kernel program (arm/isa/tests/data/rtos: six tasks
switched by SysTick and PendSV on their own stacks), whose project holds the threads script
threads.js of loader/tests/data/rtos. The IDE builds the program (F7), connects the simulator,
sets a breakpoint in the consumer task by the keyboard (Go To Line, F9) and runs to it (F5).
The Threads window then lists the rows dravoload -debug lists with the same script at the same
stop (threads-listing.js, which check_rtos_with_gdb.py checks against gdb's reading of the task
table on qemu): the script reads the program through the IDE's Debug object. A double click on
a task that is not running shows that task's call stack: its innermost frame is the function
arm-none-eabi-addr2line names for the pc saved on its stack. Screenshots go into the work
directory.

    check_threads_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-addr2line"))
folder = os.path.join(r.work, "rtos")
os.makedirs(folder)
rtos = os.path.join(r.source, "arm", "isa", "tests", "data", "rtos")
data = os.path.join(r.source, "loader", "tests", "data", "rtos")
for name in ("app.c", "kernel.c", "kernel.h", "port_cm3.c"):
    shutil.copy(os.path.join(rtos, name), folder)
shutil.copy(os.path.join(r.source, "arm", "isa", "tests", "data", "cortexm", "link.ld"), folder)
for name in ("report.c", "threads.js"):
    shutil.copy(os.path.join(data, name), folder)
solution = os.path.join(folder, "rtos.wzp")
with open(os.path.join(data, "rtos.wzp"), encoding="utf-8") as f:
    project = f.read()
with open(solution, "w", encoding="utf-8") as f:
    f.write(project.replace('<file file_name="link.ld"/>', '<file file_name="link.ld"/>\n    <file file_name="threads.js"/>'))
app_c = os.path.join(folder, "app.c")
with open(app_c, encoding="utf-8") as f:
    line = next(i + 1 for i, text in enumerate(f) if "sum += v;" in text)
elf = os.path.join(folder, "THUMB Debug", "rtos.elf")

ide = r.start_ide(solution)
built = ide.build(elf)

# dravoload -debug with the same script at the same stop.
with open(os.path.join(data, "threads-listing.js"), encoding="utf-8") as f:
    listing = f.read().replace("@LINE@", str(line))
with open(os.path.join(folder, "listing.js"), "w", encoding="utf-8") as f:
    f.write(listing)
loader = subprocess.run([os.path.join(os.path.dirname(r.program), "dravoload"), "-quiet", "-target", "sim",
                         "-solution", "rtos.wzp", "-project", "rtos", "-config", "THUMB Debug", "-debug", "-break",
                         "app_main", "-script", "listing.js"], cwd=folder, capture_output=True, text=True, timeout=120)
listed = re.findall(r"^thread (task \d+) \| (\d+) \| (\w+) \| (0x[0-9a-f]+) \| id (\d+)$", loader.stdout, re.M)
saved = {int(i): [int(w) for w in words.split()] for i, words in re.findall(r"^registers (\d+) (.*)$", loader.stdout, re.M)}
r.check(len(listed) >= 2 and saved, f"dravoload listed no tasks: {loader.stdout}{loader.stderr}")

ide.connect_simulator(built)

ide.open_file(app_c)
ide.go_to_line(app_c, line)
road.key("F9")
ide.wait_for(f"the breakpoint on line {line}", lambda t: line in (road.editors(t).get(app_c) or {}).get("breakpoints", []),
             20)


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


stop = None
for _ in range(3):
    road.key("F5")
    seen = ide.wait_for("a stop", lambda t: t if "(Stopped)" in title(t) else None, 90)
    if not seen or (road.editors(seen).get(app_c) or {}).get("execution") == line:
        stop = seen
        break
    ide.activate()
if not r.check(stop, f"the program did not stop on line {line} of app.c"):
    r.finish()

ide.open_window("Threads")
shown = ide.wait_for("the Threads window's rows", lambda t: t if road.rows(t, "Threads") else None, 30)
r.screenshot("threads")
rows = [(cells, at) for cells, at in road.rows(shown or "", "Threads") if at != (-1, -1)]
ours = sorted(tuple(cells[:4]) for cells, _ in rows)
theirs = sorted(tuple(t[:4]) for t in listed)
r.check(ours == theirs, f"the Threads window shows {ours}, dravoload's listing with the same script {theirs}")

# A task that is not running: its call stack.
other = next((t for t in listed if t[4] != "0" and int(t[4]) in saved), None)
if other and shown:
    place = next((at for cells, at in rows if cells and cells[0] == other[0]), None)
    pc = saved[int(other[4])][15]
    named = subprocess.run(["arm-none-eabi-addr2line", "-f", "-e", elf, hex(pc & ~1)], capture_output=True,
                           text=True).stdout.split()
    function = named[0] if named else "?"
    if r.check(place, f"the Threads window has no row for {other[0]}"):
        road.click(*place, repeat=2)
        if not road.rows(ide.dump(), "Call Stack"):
            ide.open_window("Call Stack")
        calls = ide.wait_for(f"the Call Stack of {other[0]} with {function}",
                             lambda t: t if any(function in " ".join(c) for c, _ in road.rows(t, "Call Stack")) else None,
                             30)
        r.screenshot("thread-call-stack")
        r.check(calls, f"choosing {other[0]} does not show its call stack (saved pc {pc:#x} in {function})")
road.key("shift+F5")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
