#!/usr/bin/env python3
"""What a user does while a long build runs, on the real IDE program on a virtual X display with a
window manager (run by with-window-manager.sh), by keys as a user would (xdotool). A copy of the
bundled hello-serve example whose main.c has a pre-compile command that waits at a gate (a fifo
this script holds): the build cannot end before the script opens the gate, whatever the
machine's speed. While the build waits there:

  - the window answers (its window dump, served by the event loop, comes) and says "Building";
  - F7 (another build) is refused with a status message, and no second build starts;
  - main.c, edited in its editor, is not saved by Ctrl+S: a message says why, the file on disk
    keeps its text, the editor keeps the edit;
  - F5 (start debugging) is refused with a status message;
  - File > Close Solution is refused with a message box: the solution stays open (the title
    and the Project Explorer keep it), the edit in main.c's editor stays, nothing is written;
  - Alt+F4 (exit) is refused with a message box, and the program keeps running;
  - Delete on main.c in the Project Explorer (the file being built) is refused with a message
    (the status bar's, or a box), and main.c stays in the project;
  - Rename in the project's context menu and a double click on a row of the Properties window (a change of the
    project the build reads) are refused with a message box, the solution file untouched;

then the gate opens and the build completes (the ELF is made), the edit saves, a second build
is cancelled at the gate by Ctrl+Pause ("Build terminated", the gate's shell killed), and the
program ends by Alt+F4 with status 0. Screenshots of each step go into the work directory.

    check_build_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import threading
import time

import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
work = r.work
solution = r.copy_example("hello-serve")
example = os.path.dirname(solution)
main_c = os.path.join(example, "main.c")
elf = os.path.join(example, "THUMB Debug", "hello.elf")
gate_fifo = os.path.join(work, "gate.fifo")
gate_started = os.path.join(work, "gate.started")
gate_script = os.path.join(work, "gate.sh")
os.mkfifo(gate_fifo)
# The gate: marks that it runs, then waits for a line on the fifo.
with open(gate_script, "w") as f:
    f.write(f'#!/bin/sh\necho gate waiting\n: > "{gate_started}"\nread line < "{gate_fifo}"\necho gate open\n')
with open(solution, encoding="utf-8") as f:
    text = f.read()
text = text.replace('<file file_name="main.c"/>',
                    '<file file_name="main.c">\n      <configuration Name="Common" '
                    f'compile_pre_build_command="/bin/sh {gate_script}"/>\n    </file>')
with open(solution, "w", encoding="utf-8") as f:
    f.write(text)
with open(main_c, encoding="utf-8") as f:
    original_main = f.read()


def status_count(text):
    m = re.search(r"^status-count (\d+)$", text, re.M)
    return int(m.group(1)) if m else -1


def title(text):
    m = re.search(r"^window ARMDravoOmbrelWindow (.*)$", text, re.M)
    return m.group(1) if m else ""


def editor_state(text):
    return road.editors(text).get(main_c)


def build_log(text):
    """The rows of the build log's task list."""
    return "\n".join(" | ".join(cells) for cells, _ in road.rows(text, "Output"))


def explorer_row(text, name):
    return next((at for cells, at in road.rows(text, "Project Explorer") if cells[0].strip() == name), None)


def message_box(text):
    """The texts of a message box on the screen, or None."""
    if "window OmbrelMessageBox" not in text:
        return None
    return "\n".join(l for l in text.splitlines() if l.startswith("label "))


def refused_by_box(what, shot, words):
    """Waits for the box that refuses `what`, checks it holds `words`, and closes it by Return."""
    box = wait_for(f"the message that {what} waits for the build", message_box, 20)
    screenshot(shot)
    if box is None:
        return
    if words not in box:
        fail(f"the {what}'s message box says {box!r}")
    key("Return")
    wait_for("the message box to close", lambda t: t if message_box(t) is None else None, 20)


def open_gate():
    """Opens the gate once: the waiting shell reads a line and ends."""
    def write():
        with open(gate_fifo, "w") as f:
            f.write("go\n")
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def wait_gate_started(seconds=120):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(gate_started):
            return True
        time.sleep(0.1)
    fail("the build never reached the pre-compile gate")
    return False


def built(text):
    return text if road.status(text) in ("Build complete", "Build failed", "Build terminated") else None


ide = r.start_ide(solution)
dump = ide.dump
wait_for = ide.wait_for
fail = r.fail
status = road.status
key = road.key
type_text = road.type_text
click = road.click
screenshot = r.screenshot
try:
    # main.c in an editor, by quick open (or the file dialog), as the debug road opens it.
    key("ctrl+o")
    opener = wait_for("the quick-open popup or the file dialog",
                      lambda t: t if "window QuickOpenDialog" in t or "window QFileDialog" in t else None, 20)
    type_text("main.c" if opener and "window QuickOpenDialog" in opener else main_c)
    key("Return")
    if not wait_for("main.c in an editor with the keyboard",
                    lambda t: (lambda e: e if e and e["focus"] else None)(editor_state(t)), 20):
        r.finish()

    # F7: the build runs up to the gate and waits there.
    key("F7")
    if not wait_gate_started():
        r.finish()
    during = dump()
    if not during:
        fail("the window did not answer (no window dump) while the build waited")
        r.finish()
    if "(Building)" not in title(during):
        fail(f"the title does not say the build runs: {title(during)!r}")
    screenshot("building")

    # Another build: F7 is refused with a message; the gate's shell is the only one started.
    before = status_count(during)
    key("F7")
    refused = wait_for("F7's refusal during the build",
                       lambda t: t if status_count(t) > before and "A build is running" in status(t) else None, 20)
    if refused:
        screenshot("second-build-refused")

    # Edit main.c and save it: refused with a message, the file on disk untouched.
    type_text("/* edited during the build */")
    key("Return")
    key("ctrl+s")
    refused_by_box("the save", "save-refused", "A build is running")
    with open(main_c, encoding="utf-8") as f:
        if f.read() != original_main:
            fail("main.c on disk changed while the build was reading it")

    # Start debugging: refused with a message.
    before = status_count(dump())
    key("F5")
    if wait_for("F5's refusal during the build",
                lambda t: t if status_count(t) > before and "A build is running" in status(t) else None, 20):
        screenshot("debug-refused")

    # Close the solution: refused with a message box; the solution, its editor and its files stay.
    with open(solution, encoding="utf-8") as f:
        solution_before = f.read()
    title_before = title(dump())
    if ide.menu("File", "Close Solution"):
        refused_by_box("closing the solution", "close-solution-refused", "You cannot exit or close a solution while building.")
    after = dump()
    if title(after) != title_before:
        fail(f"the title changed from {title_before!r} to {title(after)!r} on Close Solution during the build")
    if not explorer_row(after, "Project 'hello'"):
        fail("the Project Explorer lost the project on Close Solution during the build")
    state = editor_state(after)
    if not state:
        fail("main.c's editor closed on Close Solution during the build")
    with open(solution, encoding="utf-8") as f:
        if f.read() != solution_before:
            fail("the solution file changed on Close Solution during the build")
    with open(main_c, encoding="utf-8") as f:
        if f.read() != original_main:
            fail("main.c on disk changed on Close Solution during the build")
    if state:
        click(state["x"], state["y"])

    # Exit: refused with a message box; the program goes on.
    key("alt+F4")
    refused_by_box("exit", "exit-refused", "while building")
    if ide.process.poll() is not None:
        fail(f"the program ended ({ide.process.returncode}) on Alt+F4 during the build")
        r.finish()

    # Remove main.c from the project in the explorer: refused with a message box, the file
    # stays in the project (the walk holds it).
    row = explorer_row(dump(), "main.c")
    if not row:
        fail("the Project Explorer lists no main.c")
    else:
        click(*row)
        before = status_count(dump())
        key("Delete")
        told = wait_for("the message that removing waits for the build",
                        lambda t: t if message_box(t) is not None or
                        (status_count(t) > before and "A build is running" in status(t)) else None, 20)
        screenshot("remove-refused")
        if told and message_box(told) is not None:
            if "A build is running" not in message_box(told):
                fail(f"the remove's message box says {message_box(told)!r}")
            key("Return")
            wait_for("the message box to close", lambda t: t if message_box(t) is None else None, 20)
        with open(solution, encoding="utf-8") as f:
            if 'file_name="main.c"' not in f.read():
                fail("main.c left the solution file during the build")
        if not explorer_row(dump(), "main.c"):
            fail("main.c left the Project Explorer during the build")

        # Rename the project (Rename in its row's context menu): refused with a message box,
        # the name kept.
        click(*explorer_row(dump(), "Project 'hello'"), button=3)
        item = wait_for("the project's context menu", lambda t: next(
            (i for _, items in road.popups(t) for i in items if i["text"] == "Rename"), None), 10)
        if item:
            click(*item["at"])
        refused_by_box("renaming", "rename-refused", "Rename items of the project once it has ended")
        if not explorer_row(dump(), "Project 'hello'"):
            fail("the project lost its name in the Project Explorer during the build")

    # Change a property of the project in the Properties window (a double click on a row):
    # refused with a message box; the solution file keeps its text.
    with open(solution, encoding="utf-8") as f:
        solution_before = f.read()
    if not road.section(dump(), "Properties Window"):
        ide.open_window("Properties Window")
    editable = next(((cells, at) for cells, at in road.rows(dump(), "Properties Window")
                     if cells[0] == "Additional Assembler Options"), None)
    if not editable:
        fail("the Properties window shows no Additional Assembler Options row during the build:\n"
             + "\n".join(road.section(dump(), "Properties Window")))
    else:
        click(*editable[1], repeat=2)
        refused_by_box("a property change", "property-refused", "Change the project's properties once it has ended")
    with open(solution, encoding="utf-8") as f:
        if f.read() != solution_before:
            fail("the solution file changed during the build")
    # The keyboard back to the editor, by a click on its caret.
    state = editor_state(dump())
    if state:
        click(state["x"], state["y"])

    # The gate opens: the build completes, once.
    open_gate()
    text = wait_for("the build to end", built, 180)
    screenshot("built")
    if not text or status(text) != "Build complete":
        fail(f"the build did not complete: {status(text or '')!r}; the build log shows:\n" + build_log(text or ""))
    if not os.path.isfile(elf):
        fail(f"the build made no {elf}")
    if "(Building)" in title(text or ""):
        fail("the title still says Building after the build")

    # Now the edit saves.
    key("ctrl+s")
    deadline = time.time() + 20
    while time.time() < deadline:
        with open(main_c, encoding="utf-8") as f:
            if "edited during the build" in f.read():
                break
        time.sleep(0.2)
    else:
        fail("Ctrl+S after the build did not save the edit")

    # A second build waits at the gate again; Ctrl+Pause cancels it there.
    os.remove(gate_started)
    key("F7")
    if wait_gate_started():
        key("ctrl+Pause")
        text = wait_for("the cancelled build's end", built, 60)
        screenshot("cancelled")
        if text and status(text) != "Build terminated":
            fail(f"Ctrl+Pause at the gate ended the build with {status(text)!r}")
        # The gate's shell was killed with the step (it still waits on the fifo otherwise).
        left = subprocess.run(["pgrep", "-f", gate_script], capture_output=True, text=True).stdout.split()
        if left:
            fail(f"the cancelled step's shell still runs: {left}")

    # File > Exit by Alt+F4 now ends the program.
    key("alt+F4")
    try:
        code = ide.process.wait(timeout=60)
        if code != 0:
            fail(f"the IDE ended with status {code}")
    except subprocess.TimeoutExpired:
        screenshot("not-ended")
        fail("the IDE did not end after Alt+F4 once the build had ended")
finally:
    ide.kill()
    # A gate left waiting is opened, so that no shell stays.
    try:
        fd = os.open(gate_fifo, os.O_WRONLY | os.O_NONBLOCK)
        os.write(fd, b"go\n")
        os.close(fd)
    except OSError:
        pass

r.finish()
