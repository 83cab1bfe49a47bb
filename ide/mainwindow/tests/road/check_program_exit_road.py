#!/usr/bin/env python3
"""The end of a program debugged in the real IDE: on copies of the bundled examples, each built
by the IDE (F7) and started under the debugger on the simulator (F5, and F5 again from the stop
in main), the program runs to its end by itself: hello-cm3 by its semihosting exit (bkpt 0xab
on the Cortex-M3), hello-arm7 by its semihosting SWI (svc 0x123456, whose vector is `b .`),
hello-serve by the debug I/O channel's exit after printing its primes. Each time the session
ends (the title no longer says "(Running)" or "(Stopped)"), the status bar and the Debug
Terminal say "Program exited with status N" with the status dravoload -serve gives for the same
ELF, and the terminal still shows the program's last output. Screenshots of each end go into
the work directory.

    check_program_exit_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road()
loader = os.path.join(os.path.dirname(r.program), "dravoload")


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def terminal(text):
    return road.log_lines(text, "Debug Terminal")


def served_status(folder, solution):
    """dravoload -serve's exit status for the IDE's build of the example (None: it did not end)."""
    try:
        done = subprocess.run([loader, "-quiet", "-target", "sim", "-solution", solution, "-project", "hello",
                               "-config", "THUMB Debug", "-serve"], cwd=folder, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, done.stdout.decode(errors="replace")


def run_to_end(name, output=None):
    solution = r.copy_example(name)
    folder = os.path.dirname(solution)
    ide = r.start_ide(solution)
    road.key("F7")
    built = ide.wait_for(f"{name}: the build to end",
                         lambda t: t if road.status(t) in ("Build complete", "Build failed") else None, 180)
    if not built or road.status(built) != "Build complete":
        r.fail(f"{name}: the build did not complete: {road.status(built or '')!r}")
        ide.kill()
        return
    row = re.search(r"    row ARM Simulator @(\d+),(\d+)", built)
    if not r.check(row, f"{name}: the targets window lists no ARM Simulator"):
        ide.kill()
        return
    road.click(int(row.group(1)), int(row.group(2)), 2)
    ide.wait_for(f"{name}: the simulator to connect",
                 lambda t: 'Connected target interface "ARM Simulator"' in road.status(t))
    expected = served_status(folder, os.path.basename(solution))
    r.check(expected is not None, f"{name}: dravoload -serve did not end")
    status = expected[0] if expected else 0

    ended = None
    for _ in range(3):
        road.key("F5")
        seen = ide.wait_for(f"{name}: a stop or the program's end",
                            lambda t: t if "(Stopped)" in title(t) or
                            ("Program exited" in road.status(t) and "(Running)" not in title(t)) else None, 90)
        if not seen:
            break
        if "Program exited" in road.status(seen):
            ended = seen
            break
        ide.activate()
    r.screenshot(f"{name}-ended")
    if not r.check(ended, f"{name}: the program did not end under the debugger"):
        ide.kill()
        return
    message = f"Program exited with status {status}"
    r.check(road.status(ended) == message, f"{name}: the status bar says {road.status(ended)!r}, not {message!r}")
    r.check("(Running)" not in title(ended) and "(Stopped)" not in title(ended),
            f"{name}: the title still says {title(ended)!r}")
    lines = terminal(ended)
    r.check(lines and message in lines, f"{name}: the Debug Terminal is not in view or lacks {message!r}: {lines}")
    if output:
        shown = "\n".join(lines)
        r.check(output in shown, f"{name}: the Debug Terminal lost the program's output {output!r}: {lines}")
        served = expected[1] if expected else ""
        r.check(output in served, f"{name}: dravoload -serve printed {served!r}, without {output!r}")
    ide.kill()


run_to_end("hello-cm3")
run_to_end("hello-arm7")
run_to_end("hello-serve", output="primes below 50: 2 3 5 7")
r.finish()
