#!/usr/bin/env python3
"""Road test: a program run without the debugger on the ARM Simulator (Debug > Target >
Download Active Project) talks to the user through the Debug Terminal. A copy of the
hello-serve example (the target runtime libraries' debug I/O channel) whose main prints its
greeting and primes, asks for a name and reads a line, prints what it read and ends with a
status that says whether the line was the one typed. As a user, built (F7) and the ARM
Simulator connected from the Targets window:

1. Download Active Project: while the program waits for its line, the Debug Terminal shows the
   greeting and the primes (computed here) and the window answers its dumps, the status bar's
   Stop shown;
2. the line typed into the Debug Terminal (a click in it, the keys, Return) reaches the
   program: the run ends by itself with "Program exited with status 5" in the status bar and
   the terminal, which shows the program's echo of the line; the debug starts are offered again
   and the simulator stays connected;
3. run again and stopped by the status bar's Stop while it waits: "The program was stopped", as
   before;
4. run again and given a line that makes it report a run-time error through the channel: the
   "Target server error" box says it, and the run ends as a Stop ends it.

A dump that comes while the program runs is an event the window answered during the run (no
clock is read for that).

    check_simulator_run_output_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import road

TYPED = "road user"
PRIMES = "primes below 50: " + " ".join(str(n) for n in range(2, 50) if all(n % d for d in range(2, n)))

r = road.Road()
solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
with open(os.path.join(folder, "main.c"), "w", encoding="utf-8") as f:
    f.write(r"""#include <stdio.h>
#include <string.h>

void debug_runtime_error(const char *text);

static int isPrime(int n)
{
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return 0;
    return n > 1;
}

int main(void)
{
    printf("Hello from the simulated Cortex-M3\n");
    printf("primes below 50:");
    for (int n = 2; n < 50; ++n)
        if (isPrime(n))
            printf(" %d", n);
    printf("\nyour name?\n");
    char line[64] = "";
    if (!fgets(line, sizeof line, stdin))
        return 2;
    line[strcspn(line, "\r\n")] = 0;
    if (strcmp(line, "fail") == 0) {
        debug_runtime_error("the name was refused");
        for (;;)
            ;
    }
    printf("hello, %s\n", line);
    return strcmp(line, "road user") == 0 ? 5 : 6;
}
""")


def terminal(text):
    return road.log_lines(text or "", "Debug Terminal")


def run_under_way(text):
    return road.status_button(text) is not None and not road.shown_boxes(text) and not road.starts_offered(text)


def waits_for_its_line(text):
    """The run is out and the terminal's last line is the program's question (after a run, its
    last line is the program's end)."""
    shown = [line for line in terminal(text) if line.strip()]
    return run_under_way(text) and shown and shown[-1] == "your name?"


def terminal_place(text):
    m = re.search(r"^dock \S+ Debug Terminal\n(?:  focused\n)?  place @(-?\d+),(-?\d+) (\d+)x(\d+)$", text or "", re.M)
    return (int(m.group(1)) + int(m.group(3)) // 2, int(m.group(2)) + int(m.group(4)) // 2) if m else None


ide = r.start_ide(solution)
built = ide.build(elf)
ide.connect_simulator(built)


def start(what):
    ide.activate()
    if not ide.menu("Debug", "Target", "Download Active Project"):
        return None
    shown = ide.wait_for(f"{what}: the program's question in the Debug Terminal",
                         lambda t: t if waits_for_its_line(t) else None, 90)
    if not shown:
        r.screenshot(f"{what.replace(' ', '-')}-not-asked")
    return shown


# 1. The output while the program waits, the window answering.
r.milestone("Download Active Project: the program's output")
shown = start("first run")
if shown:
    lines = terminal(shown)
    r.check("Hello from the simulated Cortex-M3" in lines and PRIMES in lines,
            f"the Debug Terminal shows {lines!r}, not the greeting and {PRIMES!r}")
    ide.answered_during("the program waiting for its line", waits_for_its_line)
    r.screenshot("program-waits")

    # 2. The line typed into the terminal reaches the program, which ends by itself.
    r.milestone("a line typed into the Debug Terminal")
    place = terminal_place(ide.dump())
    if r.check(place, "the Debug Terminal's place is not in the dump"):
        road.click(*place)
        road.type_text(TYPED)
        road.key("Return")
        message = "Program exited with status 5"
        ended = ide.wait_for("the program's end", lambda t: t if road.status_button(t) is None and
                             road.status(t) == message else None, 60)
        r.screenshot("program-ended")
        if ended:
            lines = terminal(ended)
            r.check(f"hello, {TYPED}" in lines, f"the program's echo of the typed line is not shown: {lines!r}")
            r.check(message in lines, f"the Debug Terminal does not say {message!r}: {lines!r}")
            r.check(not road.shown_boxes(ended), f"boxes after the program's end: {road.shown_boxes(ended)}")
            r.check(not road.in_session(ended), f"a session runs after the program's end: {road.main_title(ended)}")
            r.check(road.starts_offered(ended), "the debug starts not offered again after the program's end")
            shown = road.target_indicator(ended) or ""
            r.check(shown and "Disconnected" not in shown, f"the target shows {shown!r} after the program's end")

# 3. Stopped while it waits: told as before.
r.milestone("run again; the status bar's Stop while it waits")
if start("second run"):
    button = road.status_button(ide.last)
    if r.check(button and button[1], f"the status bar shows no enabled Stop while the program runs: {button}"):
        road.click(*button[2])
        done = ide.wait_for("the stopped run to be told",
                            lambda t: t if road.status_button(t) is None and
                            road.status(t) == "The program was stopped" else None, 60)
        if done:
            time.sleep(1)
            after = ide.dump()
            r.check(not road.shown_boxes(after), f"boxes after the Stop: {road.shown_boxes(after)}")
            r.check(road.starts_offered(after), "the debug starts not offered again after the Stop")

# 4. A run-time error the program reports through the channel ends the run and is told.
r.milestone("run again; a line that makes the program report a run-time error")
if start("third run"):
    place = terminal_place(ide.dump())
    if r.check(place, "the Debug Terminal's place is not in the dump"):
        road.click(*place)
        road.type_text("fail")
        road.key("Return")
        error = "the name was refused"
        box = ide.wait_for("the run-time error's box", lambda t: t if road.has_window(t, "OmbrelMessageBox") and
                           error in road.box_text(t) else None, 60)
        r.screenshot("run-time-error")
        if box:
            r.check("Target server error" in road.box_text(box), f"the box says {road.box_text(box)!r}")
            road.key("Return")
            done = ide.wait_for("the run to end after the error",
                                lambda t: t if road.status_button(t) is None and
                                not road.has_window(t, "OmbrelMessageBox") else None, 60)
            if done:
                r.check(road.starts_offered(done), "the debug starts not offered again after the run-time error")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
