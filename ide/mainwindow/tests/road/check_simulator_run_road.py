#!/usr/bin/env python3
"""Road test: Debug > Target > Download Active Project on the ARM Simulator (the run without the
debugger the simulator offers: reset, download and start) runs the program on the target worker,
so a program that runs on leaves the window answering and stoppable. A copy of the hello-cm3
example whose main counts for ever. As a user, built (F7) and the ARM Simulator connected from
the Targets window, three times the program started and, while it runs (the window answers its
dumps, the status bar shows its Stop, no debug start is offered):

1. the status bar's Stop ends the run: "The program was stopped", no session, the simulator
   connected and the debug starts offered again;
2. Debug > Stop Debugging ends the run the same way;
3. Debug > Target > Disconnect Target ends the run and disconnects the simulator.

Connected again, the program started once more runs until the IDE's File > Exit, which ends it
(the IDE ends with status 0).

The first run after each connect is one of those checked: right after a connect the memory held
no program when the reset before the download read the vector table, and the core must start
from the downloaded program's.

A dump that comes while the program runs is an event the window answered during the run (no
clock is read for that).

    check_simulator_run_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import road

STOPPED = "The program was stopped"

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
with open(os.path.join(folder, "main.c"), "w", encoding="utf-8") as f:
    f.write("""int main(void)
{
    volatile unsigned counted = 0;
    for (;;)
        ++counted;
}
""")


def run_under_way(text):
    """The run is still out: the status bar's Stop shows, no box, no debug start offered."""
    return road.status_button(text) is not None and not road.shown_boxes(text) and not road.starts_offered(text)


def told(text, message):
    return any(message in line for line in (text or "").splitlines()
               if line.startswith(("status", "label ", "message ")))


ide = r.start_ide(solution)
built = ide.build(elf)
ide.connect_simulator(built)


def run_started(what):
    """Download Active Project: true once the window answered 3 dumps while the program runs."""
    ide.activate()
    if not ide.menu("Debug", "Target", "Download Active Project"):
        return None
    if not ide.wait_for(f"{what}: the run to start", lambda t: t if run_under_way(t) else None, 60):
        return None
    return ide.answered_during(f"{what}: the running program", run_under_way)


def check_stopped(what, disconnected=False):
    done = ide.wait_for(f"{what}: the run to end",
                        lambda t: t if road.status_button(t) is None and not road.in_session(t)
                        and ("Disconnected" in (road.target_indicator(t) or "")) == disconnected else None, 60)
    r.screenshot(what.replace(" ", "-"))
    if not done:
        return
    time.sleep(1)
    after = ide.dump()
    r.check(not road.shown_boxes(after), f"{what}: boxes {road.shown_boxes(after)}")
    r.check(not road.in_session(after), f"{what}: a session runs: {road.main_title(after)}")
    if not disconnected:
        r.check(told(after, STOPPED), f"{what}: not told {STOPPED!r}: {road.status(after)!r}")
        r.check(road.starts_offered(after), f"{what}: the debug starts not offered again after the stop")


# 1. The status bar's Stop while the program runs.
r.milestone("the program runs; the status bar's Stop")
if run_started("stop button"):
    button = road.status_button(ide.last)
    r.screenshot("program-runs")
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the program runs: {button}"):
        road.click(*button[2])
        check_stopped("stop button")

# 2. Stop Debugging while the program runs.
r.milestone("the program runs; Debug > Stop Debugging")
if run_started("stop debugging"):
    ide.activate()
    if r.check(ide.menu("Debug", "Stop Debugging"), "Debug > Stop Debugging could not be chosen during the run"):
        check_stopped("stop debugging")

# 3. Disconnect Target while the program runs.
r.milestone("the program runs; Debug > Target > Disconnect Target")
if run_started("disconnect"):
    ide.activate()
    if r.check(ide.menu("Debug", "Target", "Disconnect Target"),
               "Debug > Target > Disconnect Target could not be chosen during the run"):
        check_stopped("disconnect", disconnected=True)
    ide.connect_simulator(ide.dump())

# 4. Running when the IDE exits: the exit ends the run.
r.milestone("the program runs; File > Exit")
run_started("exit")
st = ide.exit(); r.check(st == 0, f"the IDE did not end with status 0 (status {st}): {ide.errors()[-2000:]}")
r.finish()
