#!/usr/bin/env python3
"""Start-up of the IDE (printed, never judged; the goal is under 2 s to the first idle event
loop): from process start until the main window is shown on the display, and until the event
loop first runs (start-up shows it, lets events run for at most 100 ms and enters the event
loop), with an empty user directory each time, with and without the splash screen, and with the
example solution named on the command line.

    bench/ide_startup.py BUILD_DIR [RUNS]

Runs on the current display, or on a virtual one of its own (xvfb-run) when DISPLAY is unset.
Needs xdotool. Each start ends with SIGTERM once the window is there.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

if not os.environ.get("DISPLAY") and os.environ.get("DRAVO_BENCH_XVFB") != "1":
    env = dict(os.environ, DRAVO_BENCH_XVFB="1")
    sys.exit(subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv, env=env))

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
program = os.path.join(build, "bin", "dravoombrel")
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def shown(name, deadline):
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             capture_output=True, text=True).stdout.split()
        if out:
            return True
        time.sleep(0.005)
    return False


def answered(path, deadline):
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return True
        time.sleep(0.002)
    return False


def one(extra, title, idle=False):
    """Seconds until the window is shown, or (idle) until the event loop first runs: the window
    dump's request, there before the start, is answered by a timer of the running event loop."""
    scratch = tempfile.mkdtemp(prefix="dravo-ide-bench-")
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    dump = os.path.join(scratch, "windows.txt")
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    if idle:
        env["DRAVOOMBREL_WINDOW_DUMP"] = dump
        open(dump + ".request", "w").close()
    args = [program, "-rootuserdir", os.path.join(scratch, "user"),
            "-set-setting", "Environment/Internet/Check Updates=No",
            "-set-setting", "Environment/Internet/Check Packages=No"] + extra(scratch)
    start = time.monotonic()
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = answered(dump, start + 30) if idle else shown(title, start + 30)
    elapsed = time.monotonic() - start
    p.terminate()
    p.wait()
    shutil.rmtree(scratch, ignore_errors=True)
    return elapsed if ok else None


def with_solution(scratch):
    example = os.path.join(scratch, "hello-cm3")
    shutil.copytree(os.path.join(source, "examples", "hello-cm3"), example)
    return ["-set-setting", "Environment/Splash Screen=0", os.path.join(example, "hello-cm3.wzp")]


cases = [
    ("empty user dir, no splash", lambda s: ["-set-setting", "Environment/Splash Screen=0"], "DravoOmbrel for ARM"),
    ("empty user dir, splash fading in", lambda s: [], "DravoOmbrel for ARM"),
    ("with the example solution", with_solution, "hello-cm3 - DravoOmbrel for ARM"),
]
print(f"{'start':56} {'min':>8} {'median':>8} {'max':>8}   (seconds, {runs} runs)")
for name, extra, title in cases:
    for idle in (False, True):
        label = name + (", first idle loop" if idle else ", window shown")
        times = [t for t in (one(extra, title, idle) for _ in range(runs)) if t is not None]
        if not times:
            print(f"{label:56} never got there")
            continue
        print(f"{label:56} {min(times):8.3f} {statistics.median(times):8.3f} {max(times):8.3f}")
