#!/usr/bin/env python3
"""Road test: the ARM Simulator's reset script runs on the target worker, so a script that loops
leaves the window answering and stoppable. A copy of the hello-cm3 example whose project has a
reset script that says it started (a file it writes with DWSys), reads the word at address 0
from the simulator, says it waits, loops (no delay, nothing that lets the window's events in)
until the test lets it go (a file the test makes), then writes the word it read into a file. As
a user, built (F7) and the ARM Simulator connected from the Targets window:

1. Let go from the start: Debug > Start Debugging stops in main, and the script's read is the
   program's initial stack pointer, the first word of the image arm-none-eabi-objcopy makes of
   hello.elf (the reset after the download read it). Stop Debugging.
2. Held: while the script loops the window answers its dumps, and the status bar's Stop ends the
   script: the user is told that the target script was stopped, no session runs, the simulator
   stays connected.
3. Held: Debug > Stop Debugging ends the script and the start: no box, no session, still
   connected.
4. Held: Debug > Target > Disconnect Target ends the script and disconnects the simulator: no
   box, no session.
5. Connected again and let go: Start Debugging stops in main as in 1.
6. In that session, Debug > Run To Main resets the simulator again: held, the window answers
   while the script loops and Stop Debugging ends it and the session, with no box.
7. Let go, Run To Main in a session stops in main again with the same read.

A dump that comes while the script loops is an event the window answered during it (no clock is
read for that).

    check_simulator_reset_script_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import struct
import subprocess
import time

import road

STOPPED = "The target script was stopped before it ended."

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-objcopy"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
started = os.path.join(r.work, "script-started")
waiting = os.path.join(r.work, "script-waits")
go = os.path.join(r.work, "script-go")
read_back = os.path.join(r.work, "script-read")
script = (f"DWSys.writeStringToFile('{started}', 'started'); "
          f"var word = TargetInterface.peekUint32(0); "
          f"DWSys.writeStringToFile('{waiting}', 'waiting'); "
          f"while (!DWSys.fileExists('{go}')) {{}} "
          f"DWSys.writeStringToFile('{read_back}', '' + word);")
r.set_common_setting(solution, "target_reset_script", script)


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def start_under_way(text):
    return road.start_under_way(text, road.shown_boxes)


status_button = road.status_button


ide = r.start_ide(solution)
built = ide.build(elf)
ide.connect_simulator(built)
image = os.path.join(r.work, "hello.bin")
objcopy = subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, image], capture_output=True, text=True)
r.check(objcopy.returncode == 0, f"arm-none-eabi-objcopy: {objcopy.stderr}")
with open(image, "rb") as f:
    initial_sp = struct.unpack("<I", f.read(4))[0]


def stop_in_main(what, command="Start Debugging", end=True):
    """Debug > Start Debugging (or Run To Main in a session) with the script let go: the stop in
    main and the script's read; the session ended after it unless told not to."""
    remove(read_back)
    open(go, "w").close()
    ide.activate()
    if not ide.menu("Debug", command):
        return None
    stopped = ide.wait_for(f"{what}: the stop in main", lambda t: road.stopped_in(t, main_c), 90)
    read = open(read_back).read() if os.path.exists(read_back) else None
    r.check(read == str(initial_sp), f"{what}: the reset script read {read!r} at address 0, "
                                     f"not the image's first word {initial_sp}")
    if stopped:
        r.screenshot(what.replace(" ", "-"))
        if end:
            ide.activate()
            ide.menu("Debug", "Stop Debugging")
            ide.wait_for(f"{what}: the session to end", lambda t: t if not road.in_session(t) else None, 30)
    return stopped


def start_to_the_loop(what, command="Start Debugging"):
    """Debug > Start Debugging (or another command that resets) with the script held: true once
    the script says it loops."""
    remove(started, waiting, go, read_back)
    ide.activate()
    if not ide.menu("Debug", command):
        return None
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(waiting):
        time.sleep(0.1)
    if not r.check(os.path.exists(waiting), f"{what}: the reset script never said it loops"):
        return None
    return True


def answered_during(what, count=3):
    """Window dumps answered while the script loops (the start still out)."""
    return ide.answered_during(f"{what}: the reset script", start_under_way, count)


# 1. A script that does not wait: the same start as ever.
r.milestone("the reset script let go")
stop_in_main("let go")

# 2. The status bar's Stop while the script loops.
r.milestone("the script loops; the status bar's Stop")
if start_to_the_loop("stop button") and answered_during("stop button"):
    button = status_button(ide.last)
    r.screenshot("script-loops")
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the script loops: {button}"):
        road.click(*button[2])
        told = ide.wait_for("the stopped script to be told",
                            lambda t: t if any(STOPPED in line for line in t.splitlines()
                                               if line.startswith(("status", "label ", "message ")))
                            else None, 60)
        r.screenshot("script-stopped")
        if told:
            r.check(not road.in_session(told), f"a session runs after the stopped script: {road.main_title(told)}")
            shown = road.target_indicator(told) or ""
            r.check(shown and "Disconnected" not in shown, f"the target shows {shown!r} after the stopped script")
            if road.shown_boxes(told):
                road.key("Return")
            r.check(not os.path.exists(read_back), "the script went on after its Stop")

# 3. Stop Debugging while the script loops.
r.milestone("the script loops; Debug > Stop Debugging")
if start_to_the_loop("stop debugging") and answered_during("stop debugging"):
    ide.activate()
    if r.check(ide.menu("Debug", "Stop Debugging"), "Debug > Stop Debugging could not be chosen during the script"):
        done = ide.wait_for("the start to end", lambda t: t if not road.in_session(t) and status_button(t) is None
                            and "Disconnected" not in (road.target_indicator(t) or "Disconnected") else None, 60)
        r.screenshot("stop-debugging")
        if done:
            time.sleep(1)
            after = ide.dump()
            r.check(not road.shown_boxes(after), f"stop debugging: boxes {road.shown_boxes(after)}")
            r.check(not road.in_session(after), f"stop debugging: a session runs: {road.main_title(after)}")
            r.check(not os.path.exists(read_back), "the script went on after Stop Debugging")

# 4. Debug > Target > Disconnect Target while the script loops: the script ends and the simulator
# is disconnected, with no box and no session.
r.milestone("the script loops; Debug > Target > Disconnect Target")
if start_to_the_loop("disconnect") and answered_during("disconnect"):
    ide.activate()
    if r.check(ide.menu("Debug", "Target", "Disconnect Target"),
               "Debug > Target > Disconnect Target could not be chosen during the script"):
        done = ide.wait_for("the simulator to disconnect",
                            lambda t: t if not road.in_session(t) and "Disconnected" in (road.target_indicator(t) or "")
                            and "Disconnecting" not in road.status(t) else None, 60)
        r.screenshot("disconnect")
        if done:
            time.sleep(1)
            after = ide.dump()
            r.check(not road.shown_boxes(after), f"disconnect: boxes {road.shown_boxes(after)}")
            r.check(not road.in_session(after), f"disconnect: a session runs: {road.main_title(after)}")
            r.check(not os.path.exists(read_back), "the script went on after the disconnection")
    ide.connect_simulator(ide.dump())

# 5. Let go again: the start is as it was.
r.milestone("the reset script let go again")
if stop_in_main("let go again", end=False):
    # 6. In the session, Run To Main resets the simulator again: held, the window answers while
    # the script loops, then Stop Debugging ends it and the session.
    r.milestone("stopped in main; Run To Main with the script held")
    if start_to_the_loop("run to main", "Run To Main") and answered_during("run to main"):
        r.screenshot("run-to-main-loops")
        ide.activate()
        if r.check(ide.menu("Debug", "Stop Debugging"), "Debug > Stop Debugging could not be chosen during the script"):
            done = ide.wait_for("the session to end", lambda t: t if not road.in_session(t) else None, 60)
            if done:
                time.sleep(1)
                after = ide.dump()
                r.check(not road.shown_boxes(after), f"run to main: boxes {road.shown_boxes(after)}")
                r.check(not road.in_session(after), f"run to main: a session runs: {road.main_title(after)}")
                r.check(not os.path.exists(read_back), "the script went on after Stop Debugging")

# 7. Let go: Run To Main in a session stops in main again, with the script's read.
r.milestone("Run To Main with the script let go")
if stop_in_main("run to main let go, the start", end=False):
    stop_in_main("run to main let go", "Run To Main")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
