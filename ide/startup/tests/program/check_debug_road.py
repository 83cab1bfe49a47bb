#!/usr/bin/env python3
"""The IDE program end to end on a virtual X display with a window manager (run by
with-window-manager.sh), driven with real keys and clicks (xdotool): on a copy of the bundled
hello-serve example it builds the solution (F7), connects the simulator target from the targets
window, sets a breakpoint in main (F9 on the line), starts debugging (F5), stops in main and at
the breakpoint, steps over (F10), reads a local in the Locals window and the program's output in
the Debug Terminal, and lets the program run to its end. What the windows show is read through
the program's window dump (DRAVOOMBREL_WINDOW_DUMP) and compared with the ELF: the stop lines
with arm-none-eabi-addr2line on gdb's breakpoint addresses, the local's values with gdb-multiarch
running the same ELF on qemu-system-arm (the debug I/O calls skipped), the output with the primes
computed here. Screenshots of each step go into the work directory.

    check_debug_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import sys
import time

program, source, work = sys.argv[1:4]
failures = []


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    failures.append(message)


def finish():
    if failures:
        print(f"check_debug_road.py: {len(failures)} check(s) failed", file=sys.stderr)
        sys.exit(1)
    print("check_debug_road.py: all checks passed")
    sys.exit(0)


for tool in ("xdotool", "xwininfo", "import", "gdb-multiarch", "qemu-system-arm", "arm-none-eabi-addr2line"):
    if shutil.which(tool) is None:
        print(f"check_debug_road.py: {tool} is missing (scripts/install-deps)", file=sys.stderr)
        sys.exit(1)

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
example = os.path.join(work, "hello-serve")
shutil.copytree(os.path.join(source, "examples", "hello-serve"), example)
main_c = os.path.join(example, "main.c")
elf = os.path.join(example, "THUMB Debug", "hello.elf")
dump_file = os.path.join(work, "windows.txt")
shots = 0


def screenshot(name):
    global shots
    shots += 1
    subprocess.run(["import", "-window", "root", os.path.join(work, f"{shots:02d}-{name}.png")], check=False)


def dump():
    """The program's text picture of its windows, freshly written."""
    if os.path.exists(dump_file):
        os.remove(dump_file)
    open(dump_file + ".request", "w").close()
    deadline = time.time() + 10
    while time.time() < deadline:
        if os.path.exists(dump_file):
            with open(dump_file, encoding="utf-8") as f:
                text = f.read()
            if text.endswith("end\n"):
                return text
        time.sleep(0.05)
    return ""


def wait_for(what, predicate, seconds=60):
    deadline = time.time() + seconds
    text = ""
    while time.time() < deadline:
        text = dump()
        found = predicate(text)
        if found:
            return found
        time.sleep(0.2)
    fail(f"timed out waiting for {what}; the windows showed:\n" +
         "\n".join(l for l in text.splitlines() if not l.startswith("command")))
    return None


def section(text, dock_caption):
    """The lines of the visible dock window with the caption."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("dock "):
            inside = line.endswith(" " + dock_caption)
            continue
        if inside and not line.startswith("  "):
            inside = False
        if inside:
            lines.append(line)
    return lines


def editor_state(text):
    for line in text.splitlines():
        m = re.match(r"editor (.*) caret=(-?\d+) execution=(-?\d+) @(-?\d+),(-?\d+) focus=([01]) breakpoints=([\d,]*)$",
                     line)
        if m and m.group(1) == main_c:
            return {"caret": int(m.group(2)), "execution": int(m.group(3)), "x": int(m.group(4)), "y": int(m.group(5)),
                    "focus": m.group(6) == "1", "breakpoints": [int(n) for n in m.group(7).split(",") if n]}
    return None


def status(text):
    for line in text.splitlines():
        if line.startswith("status "):
            return line[len("status "):]
    return ""


def local_value(text, name):
    for line in section(text, "Locals"):
        m = re.match(r"    row (\S+) \| (\S+) @", line)
        if m and m.group(1) == name:
            return int(m.group(2), 0)
    return None


def register_values(text):
    """The registers the Registers 1 window lists, by name (its rows of name and value)."""
    values = {}
    for line in section(text, "Registers 1"):
        m = re.match(r"    row\s+(\w+) \| (0x[0-9a-fA-F]+|\d+)\b", line)
        if m:
            values.setdefault(m.group(1).lower(), int(m.group(2), 0))
    return values


def terminal_lines(text):
    return [l[len("    line "):] for l in section(text, "Debug Terminal") if l.startswith("    line ")]


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=False)


# The dump's places are in Qt's device-independent pixels; the display's are scaled.
SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1)


def click(x, y, repeat=1):
    x, y = round(x * SCALE), round(y * SCALE)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", str(repeat),
                    "--delay", "80", "1"], check=False)


def run_gdb(commands):
    """gdb-multiarch on the ELF; with a target, qemu runs it and the debug I/O calls return 0."""
    script = os.path.join(work, "oracle.gdb")
    with open(script, "w") as f:
        f.write("set confirm off\nset pagination off\n" + "\n".join(commands) + "\n")
    r = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                       timeout=120)
    return r.stdout + r.stderr


QEMU = ('target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"')
SKIP_IO = ["break debug_getargs", "commands", "silent", "return 0", "continue", "end",
           "break printf", "commands", "silent", "return 0", "continue", "end"]


def breakpoint_line(location):
    """The line of the address gdb puts a breakpoint for the location at, by addr2line."""
    out = run_gdb([f"break {location}"])
    m = re.search(r"Breakpoint 1 at (0x[0-9a-f]+)", out)
    if not m:
        fail(f"gdb set no breakpoint at {location}: {out}")
        return None
    where = subprocess.run(["arm-none-eabi-addr2line", "-e", elf, m.group(1)], capture_output=True,
                           text=True).stdout.strip()
    return int(where.rsplit(":", 1)[1].split()[0]) if ":" in where else None


with open(main_c, encoding="utf-8") as f:
    source_lines = f.read().splitlines()
bp_line = next(i + 1 for i, l in enumerate(source_lines) if 'printf(" %d", n);' in l)

env = dict(os.environ, DRAVOOMBREL_WINDOW_DUMP=dump_file)
ide = subprocess.Popen([program, "-rootuserdir", os.path.join(work, "user"),
                        "-set-setting", "Environment/Splash Screen=0",
                        "-set-setting", "Environment/Internet/Check Updates=No",
                        "-set-setting", "Environment/Internet/Check Packages=No",
                        os.path.join(example, "hello-serve.wzp")], env=env, cwd=work)
try:
    title = " - DravoOmbrel for ARM"
    if not wait_for("the main window on the solution", lambda t: ("window ARMDravoOmbrelWindow hello-serve" + title) in t):
        finish()
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "hello-serve" + title],
                            capture_output=True, text=True).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], check=False)
    time.sleep(0.5)
    screenshot("idle-on-solution")

    # Build > Build Project by its key.
    key("F7")
    text = wait_for("the build to end", lambda t: t if status(t) in ("Build complete", "Build failed") else None,
                    180)
    screenshot("built")
    if not text or status(text) != "Build complete":
        fail(f"the build did not complete: {status(text or '')!r}")
        finish()
    if not os.path.isfile(elf):
        fail(f"the build made no {elf}")
        finish()

    # The targets window: a double click on the simulator connects it.
    row = re.search(r"    row ARM Simulator @(\d+),(\d+)", text)
    if not row:
        fail("the targets window lists no ARM Simulator")
        finish()
    click(int(row.group(1)), int(row.group(2)), 2)
    if not wait_for("the simulator to connect", lambda t: 'Connected target interface "ARM Simulator"' in status(t)):
        finish()

    # File > Open File with Control held: over a document of the open solution (the start page)
    # that is the quick-open popup of the solution's files, else the file dialog. Then Edit > Go
    # To Line, a click on the caret (focus to the editor) and F9.
    key("ctrl+o")
    opener = wait_for("the quick-open popup or the file dialog",
                      lambda t: t if "window QuickOpenDialog" in t or "window QFileDialog" in t else None, 20)
    if opener and "window QuickOpenDialog" in opener:
        subprocess.run(["xdotool", "type", "--delay", "10", "main.c"], check=False)
    else:
        subprocess.run(["xdotool", "type", "--delay", "10", main_c], check=False)
    key("Return")
    wait_for("main.c in an editor", editor_state, 20)
    key("ctrl+g")
    wait_for("the Go To Line box", lambda t: "Go To Line" in t, 20)
    subprocess.run(["xdotool", "type", "--delay", "20", str(bp_line)], check=False)
    key("Return")
    placed = wait_for(f"the caret on line {bp_line} with the keyboard back in the editor",
                      lambda t: (lambda e: e if e and e["caret"] == bp_line and e["focus"] else None)(editor_state(t)),
                      20)
    # F9 at once, as a user does: the breakpoint is kept before any debug session exists, and
    # set when Go starts one.
    key("F9")
    if not wait_for(f"the breakpoint mark on line {bp_line} before debugging",
                    lambda t: (lambda e: e if e and bp_line in e["breakpoints"] else None)(editor_state(t)), 20):
        fail(f"F9 after Go To Line set no breakpoint on line {bp_line}")
    screenshot("breakpoint-set")
    # Debug > Go: the start stops in main, Go again stops at the breakpoint.
    main_line = breakpoint_line("main")
    stop_line = breakpoint_line(f"main.c:{bp_line}")
    key("F5")
    first = wait_for("the first stop",
                     lambda t: (lambda e: e if e and e["execution"] > 0 and "(Stopped)" in t else None)(editor_state(t)))
    screenshot("stopped-at-main")
    # The start's own stop is in main, at or after the line gdb's "break main" names and before
    # the breakpoint (where each debugger ends main's prologue may differ).
    if first and not (main_line is not None and main_line <= first["execution"] < bp_line):
        fail(f"the debug start stopped at line {first['execution']}, not in main (gdb's break main: line {main_line})")
    key("F5")
    stopped = wait_for(f"the stop at the breakpoint on line {stop_line}",
                       lambda t: t if (editor_state(t) or {}).get("execution") == stop_line and
                       local_value(t, "n") is not None else None)
    screenshot("stopped-at-breakpoint")
    # The debug layout keeps the main window on the screen (xwininfo: the window's absolute
    # place and size, and the root window's size).
    if window:
        def geometry(*args):
            info = subprocess.run(["xwininfo"] + list(args), capture_output=True, text=True).stdout
            values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info, re.M))
            return {k: int(v) for k, v in values.items()}
        main_window, root = geometry("-id", window[0]), geometry("-root")
        if len(main_window) == 4 and {"Width", "Height"} <= root.keys():
            right = main_window["Absolute upper-left X"] + main_window["Width"]
            bottom = main_window["Absolute upper-left Y"] + main_window["Height"]
            if right > root["Width"] or bottom > root["Height"]:
                fail(f"the main window reaches {right}x{bottom} in the debug layout, past the "
                     f"{root['Width']}x{root['Height']} screen")
        else:
            fail(f"xwininfo gave no geometry of the main window or the screen: {main_window} {root}")

    # gdb on qemu: the same stop, then the same step; the local n at each.
    oracle = run_gdb([QEMU] + SKIP_IO + [
        f"break main.c:{bp_line}", "continue", "printf \"stop 1 n=%d\\n\", n", "info registers",
        "printf \"end of registers\\n\"",
        "delete 2", "break printf", "commands", "silent", "return 0", "end", "next", "next",
        "info line *$pc", "printf \"step n=%d\\n\", n", "kill"])
    gdb_stop = re.search(r"stop 1 n=(-?\d+)", oracle)
    gdb_step = re.search(r'Line (\d+) of "[^"]*main.c".*\n(?:.*\n)*?step n=(-?\d+)', oracle)
    if not gdb_stop or not gdb_step:
        fail(f"gdb did not run the program to the breakpoint and step: {oracle}")
        finish()
    if stopped:
        value = local_value(stopped, "n")
        if value != int(gdb_stop.group(1)):
            fail(f"the Locals window shows n = {value} at the breakpoint, gdb {gdb_stop.group(1)}")
        shown = terminal_lines(stopped)
        if "Hello from the simulated Cortex-M3" not in shown:
            fail(f"the Debug Terminal shows {shown!r} at the breakpoint")
        # The Registers window shows the stopped core's registers: the program counter, the stack
        # pointer and the registers the calls keep (r4 to r11) as gdb reads them on qemu at the
        # same stop. r0 to r3, r12 and lr hold what the skipped debug I/O calls left and differ;
        # so does the register holding argc (gdb's skipped argument call gives none, the
        # simulator's serves the program's name, argv[0], alone): that one must hold 1.
        registers_text = oracle[oracle.find("stop 1 n="):oracle.find("end of registers")]
        gdb_registers = {m.group(1): int(m.group(2), 16)
                         for m in re.finditer(r"^(\w+)\s+(0x[0-9a-f]+)", registers_text, re.M)}
        argc_register = None
        scope = run_gdb([f"info scope main.c:{bp_line}"])
        argc_block = re.search(r"Symbol argc is (.*?)(?=\nSymbol |\Z)", scope, re.S)
        for m in re.finditer(r"Range (0x[0-9a-f]+)-(0x[0-9a-f]+): a variable in \$(\w+)",
                             argc_block.group(1) if argc_block else ""):
            if int(m.group(1), 16) <= gdb_registers.get("pc", -1) < int(m.group(2), 16):
                argc_register = m.group(3)
        shown_registers = register_values(stopped)
        for name in ["pc", "sp"] + [f"r{i}" for i in range(4, 12)]:
            expected = 1 if name == argc_register else gdb_registers.get(name)
            if expected is None:
                fail(f"no value of {name} to compare (gdb: {registers_text})")
            elif shown_registers.get(name) != expected:
                fail(f"the Registers window shows {name} = {shown_registers.get(name)!r}, expected {expected:#x}; "
                     f"it showed {section(stopped, 'Registers 1')!r}")

    key("F10")
    step_line = int(gdb_step.group(1))
    stepped = wait_for(f"the step to line {step_line}",
                       lambda t: t if (editor_state(t) or {}).get("execution") == step_line else None)
    screenshot("stepped")
    if stepped and local_value(stepped, "n") != int(gdb_step.group(2)):
        fail(f"the Locals window shows n = {local_value(stepped, 'n')} after the step, gdb {gdb_step.group(2)}")

    # F9 again removes the breakpoint; Go runs the program to its end. The debug layout places
    # the editor elsewhere than the layout the breakpoint was set in: a click on its caret
    # where it is now gives it the keyboard, and Go To Line takes the caret to the line.
    now = editor_state(dump())
    if placed and now:
        click(now["x"], now["y"])
        key("ctrl+g")
        wait_for("the Go To Line box", lambda t: "Go To Line" in t, 20)
        subprocess.run(["xdotool", "type", "--delay", "20", str(bp_line)], check=False)
        key("Return")
        wait_for(f"the caret on line {bp_line}",
                 lambda t: (lambda e: e if e and e["caret"] == bp_line and e["focus"] else None)(editor_state(t)), 20)
        key("F9")
        wait_for(f"F9 to remove the breakpoint on line {bp_line}",
                 lambda t: (lambda e: e if e and bp_line not in e["breakpoints"] else None)(editor_state(t)), 20)
    key("F5")
    primes = " ".join(str(n) for n in range(2, 50) if all(n % d for d in range(2, n)))
    expected = ["Hello from the simulated Cortex-M3", "primes below 50: " + primes,
                "read back from the host: 1234 written"]
    # The end of the program ends the session and the window leaves the debug layout, which
    # hides the Debug Terminal; its text stays.
    ended = wait_for("the program's output in the Debug Terminal",
                     lambda t: t if all(e in terminal_lines(t) for e in expected) else None, 60)
    screenshot("program-ended")
    if not ended:
        fail("the Debug Terminal does not show the program's output")
    # The session ended with the program: the editor marks no execution line any more.
    if not wait_for("the execution line to go", lambda t: (editor_state(t) or {}).get("execution") == 0, 20):
        fail("the editor still marks an execution line after the program ended")
    # The program's relative file names are served from the IDE's working directory.
    written = [p for p in (os.path.join(example, "hello-serve.txt"), os.path.join(work, "hello-serve.txt"))
               if os.path.exists(p)]
    if not written:
        fail("the program's file hello-serve.txt was not written")
    else:
        with open(written[0]) as f:
            if f.read() != "1234 written by the target\n":
                fail("the file the program wrote through the debug I/O server has other contents")

    # Stop debugging (the title loses the session's state), then File > Exit.
    key("shift+F5")
    wait_for("the debugging to stop", lambda t: t if not re.search(r"^window ARMDravoOmbrelWindow .*\((Running|Stopped)\)",
                                                                   t, re.M) else None)
    key("Escape")
    key("alt+F4")
    try:
        code = ide.wait(timeout=30)
        if code != 0:
            fail(f"the IDE ended with status {code}")
    except subprocess.TimeoutExpired:
        screenshot("not-ended")
        fail("the IDE did not end after File > Exit")
finally:
    if ide.poll() is None:
        ide.kill()
        ide.wait()

finish()
