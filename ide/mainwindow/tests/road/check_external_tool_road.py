#!/usr/bin/env python3
"""An external tool of the user's tools file (DravoWorks for ARM/tools.xml in the user folder) run
from the Tools menu on main.c, selected in the Project Explorer, of a copy of the hello-cm3
example, in the real IDE. The tool's command waits at a gate (a fifo this script holds), so it
cannot end before the script opens it, whatever the machine's speed. While it waits:

  - the window answers (its window dump, served by the event loop, comes) and the tool's tab of
    the Output window shows the command line;
  - the tool chosen again is refused: its log says "Gate Count is still running" and no second
    command starts;

then the gate opens and the log shows the command's output (the line count of main.c, as wc
counts it) and "Finished Gate Count". The tool is started again and Alt+F4 chosen while it
waits: the program ends with status 0 and its command ends with it (no gate shell is left).
Screenshots go into the work directory.

    check_external_tool_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import subprocess
import threading
import time

import road

r = road.Road(tools=("xdotool", "import"))
work = r.work
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
gate_fifo = os.path.join(work, "gate.fifo")
gate_started = os.path.join(work, "gate.started")
gate_script = os.path.join(work, "gate.sh")
os.mkfifo(gate_fifo)
# The gate: marks that it runs, waits for a line on the fifo, then counts the file's lines.
with open(gate_script, "w") as f:
    f.write(f'#!/bin/sh\n: > "{gate_started}"\nread line < "{gate_fifo}"\nwc -l < "$1"\n')
user = os.path.join(work, "user")
os.makedirs(os.path.join(user, "DravoWorks for ARM"))
with open(os.path.join(user, "DravoWorks for ARM", "tools.xml"), "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0"?>\n<ombrel><tools><item name="GateCount"><menu>&amp;Gate Count</menu>'
            f'<message>Gate Count</message><commands>/bin/sh {gate_script} $(InputPath)</commands>'
            '<match>*.c</match></item></tools></ombrel>\n')
with open(main_c, encoding="utf-8") as f:
    lines = f.read().count("\n")


def output_rows(text):
    return [" | ".join(cells) for cells, _ in road.rows(text, "Output")]


def explorer_row(text, name):
    return next((at for cells, at in road.rows(text, "Project Explorer") if cells[0].strip() == name), None)


def open_gate():
    def write():
        with open(gate_fifo, "w") as f:
            f.write("go\n")
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def wait_gate_started(seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(gate_started):
            return True
        time.sleep(0.1)
    r.fail("the tool's command never reached its gate")
    return False


def gate_shells():
    return subprocess.run(["pgrep", "-f", gate_script], capture_output=True, text=True).stdout.split()


ide = r.start_ide(solution, user=user)
try:
    # main.c selected in the Project Explorer: its project opened by the keyboard first.
    project = ide.wait_for("the project in the Project Explorer", lambda t: explorer_row(t, "Project 'hello'"), 20)
    if not project:
        r.finish()
    road.click(*project)
    road.key("Right")
    row = ide.wait_for("main.c in the Project Explorer", lambda t: explorer_row(t, "main.c"), 20)
    if not row:
        r.finish()
    road.click(*row)
    if not ide.menu("Tools", "Gate Count"):
        r.finish()
    if not wait_gate_started():
        r.finish()
    during = ide.dump()
    r.screenshot("tool-waiting")
    if not during:
        r.fail("the window did not answer (no window dump) while the tool's command ran")
        r.finish()
    r.check(any("Command line: /bin/sh" in row for row in output_rows(during)),
            "the tool's log shows no command line while it runs:\n" + "\n".join(output_rows(during)))
    r.check(not any("Finished Gate Count" in row for row in output_rows(during)),
            "the tool's log says it finished while its command waits")

    # Chosen again: refused in its log, no second command.
    os.remove(gate_started)
    if ide.menu("Tools", "Gate Count"):
        told = ide.wait_for("the refusal of a second run",
                            lambda t: t if any("Gate Count is still running" in row for row in output_rows(t)) else None,
                            20)
        r.screenshot("second-run-refused")
        r.check(told, "choosing the tool again during its run said nothing:\n" + "\n".join(output_rows(ide.dump())))
    r.check(len(gate_shells()) == 1, f"the gate shells running: {gate_shells()}")

    # The gate opens: the output and the end of the run.
    open_gate()
    done = ide.wait_for("the tool's end", lambda t: t if any("Finished Gate Count" in row
                                                             for row in output_rows(t)) else None, 60)
    r.screenshot("tool-finished")
    if r.check(done, "the tool's run never finished:\n" + "\n".join(output_rows(ide.dump()))):
        # The run's group opened whole (its row, then "*"): the file's group holds wc's count.
        group = next((at for cells, at in road.rows(done, "Output") if cells[0] == "Gate Count"), None)
        if r.check(group, "the log shows no Gate Count group"):
            road.click(*group)
            road.key("asterisk")
            counted = ide.wait_for("wc's count in the tool's log", lambda t: t if any(
                row.strip() == str(lines) or row.strip().startswith(str(lines) + " ") for row in output_rows(t)) else None,
                20)
            r.screenshot("tool-output")
            r.check(counted, f"the log does not show wc's count {lines}:\n" + "\n".join(output_rows(ide.dump())))
    r.check(not os.path.exists(gate_started), "a second command ran after the refusal")

    # Again, and Alt+F4 while its command waits: the program ends, and the command with it.
    if ide.menu("Tools", "Gate Count") and wait_gate_started():
        ide.activate()
        road.key("alt+F4")
        try:
            code = ide.process.wait(timeout=60)
            r.check(code == 0, f"the IDE ended with status {code}")
        except subprocess.TimeoutExpired:
            r.screenshot("not-ended")
            r.fail("the IDE did not end on Alt+F4 while the tool's command ran")
        deadline = time.time() + 10
        while gate_shells() and time.time() < deadline:
            time.sleep(0.1)
        r.check(not gate_shells(), f"the tool's command outlived the IDE: {gate_shells()}")
finally:
    ide.kill()
    try:
        fd = os.open(gate_fifo, os.O_WRONLY | os.O_NONBLOCK)
        os.write(fd, b"go\n")
        os.close(fd)
    except OSError:
        pass

r.finish()
