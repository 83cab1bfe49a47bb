#!/usr/bin/env python3
"""A step into a function whose source file is gone, in the real IDE: on a copy of the bundled
hello-serve example whose main calls isPrime from a second file, prime.c, the IDE builds the
program (F7), prime.c is moved away, and Go (F5) stops in main. Step Into (F11) enters isPrime:
the IDE cannot find prime.c and asks for it ("Locate" chooser, then the "Can't find source file"
question). While each question is open the IDE already shows the stop: the title says
"(Stopped)", the Call Stack lists isPrime and main, the Locals window lists the locals gdb's `info locals`
lists, and the Disassembly window's execution line is objdump's instruction at the address gdb
stops at for `step` on qemu-system-arm running the same ELF. Screenshots of each question go
into the work directory.

    check_missing_source_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "gdb-multiarch", "qemu-system-arm", "arm-none-eabi-objdump"))
solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
prime_c = os.path.join(folder, "prime.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
with open(main_c, "w") as f:
    f.write("#include <stdio.h>\n\nint isPrime(int n);\n\nint main(void)\n{\n    int found = isPrime(7);\n"
            "    printf(\"isPrime(7) = %d\\n\", found);\n    return 0;\n}\n")
with open(prime_c, "w") as f:
    f.write("int isPrime(int n)\n{\n    int divisors = 0;\n    for (int d = 2; d * d <= n; ++d)\n"
            "        if (n % d == 0)\n            ++divisors;\n    return n > 1 && divisors == 0;\n}\n")
with open(solution, encoding="utf-8") as f:
    project = f.read()
with open(solution, "w", encoding="utf-8") as f:
    f.write(project.replace('<file file_name="main.c"/>', '<file file_name="main.c"/>\n    <file file_name="prime.c"/>'))


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def disassembly_execution(text):
    """The encoding the Disassembly window's execution line shows ("4602", "F0100001"; None:
    it marks no instruction line)."""
    lines, inside, execution = [], False, 0
    for line in text.splitlines():
        m = re.match(r"editor disassembly caret=-?\d+ execution=(-?\d+) ", line)
        if m:
            inside, execution = True, int(m.group(1))
            continue
        if inside and not line.startswith("  "):
            break
        if inside and line.startswith("    line "):
            lines.append(line[len("    line "):])
    if not 0 < execution <= len(lines):
        return None
    m = re.match(r"\s*([0-9A-Fa-f]{4,8})\s", lines[execution - 1])
    return m.group(1).upper() if m else None


def objdump_encoding(address):
    """The encoding of the instruction at the address, as arm-none-eabi-objdump shows it."""
    out = subprocess.run(["arm-none-eabi-objdump", "-d", f"--start-address={address:#x}",
                          f"--stop-address={address + 2:#x}", elf], capture_output=True, text=True).stdout
    m = re.search(rf"^\s*{address:x}:\s+((?:[0-9a-f]{{4}} ?)+)\s", out, re.M)
    return m.group(1).replace(" ", "").upper() if m else None


def question(text, heading):
    """A message box with the heading is open."""
    return any(line == f"label {heading}" for line in text.splitlines())


def shows_stop(text, what, calls=False):
    """Records what the windows lack of the stop in isPrime while a question is open. (The
    Call Stack shares its place with the Locals window in the Debug layout: it is read once
    it is brought up after the questions.)"""
    r.check("(Stopped)" in title(text), f"{what}: the title says {title(text)!r}, not (Stopped)")
    if calls:
        frames = [cells for cells, _ in road.rows(text, "Call Stack")]
        r.check(any("isPrime" in " ".join(c) for c in frames) and any("main" in " ".join(c) for c in frames),
                f"{what}: the Call Stack does not show isPrime above main: {frames}")
        return
    local_names = sorted({cells[0] for cells, _ in road.rows(text, "Locals")})
    r.check(gdb_locals and local_names == gdb_locals,
            f"{what}: the Locals window lists {local_names}, gdb's info locals at the stop {gdb_locals}")
    shown = disassembly_execution(text)
    expected = objdump_encoding(gdb_pc) if gdb_pc is not None else None
    r.check(expected and shown == expected,
            f"{what}: the Disassembly window's execution line shows {shown}, objdump's instruction at gdb's stop "
            f"{gdb_pc and hex(gdb_pc)} is {expected}")


ide = r.start_ide(solution)
built = ide.build(elf)
ide.connect_simulator(built)

# gdb on qemu: where `step` from the call in main stops (the debug I/O call skipped).
script = os.path.join(r.work, "oracle.gdb")
with open(script, "w") as f:
    f.write("\n".join([
        "set confirm off", "set pagination off", "set width 0",
        'target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
        '-serial none -S -gdb stdio -kernel "' + elf + '"',
        "break debug_getargs", "commands", "silent", "return 0", "continue", "end",
        "break main", "continue", "step", "step", "printf \"@@pc %#x\\n\", $pc", "echo @@locals\\n", "info locals", "echo @@end\\n", "kill"]) + "\n")
oracle = subprocess.run(["gdb-multiarch", "-nx", "-batch", "-x", script, elf], capture_output=True, text=True,
                        timeout=120).stdout
m = re.search(r"@@pc (0x[0-9a-f]+)", oracle)
r.check(m and "isPrime" in oracle, f"gdb's step from main did not enter isPrime: {oracle}")
gdb_pc = int(m.group(1), 16) if m else None
gdb_locals = sorted(set(re.findall(r"^(\w+) = ", oracle[oracle.find("@@locals"):oracle.find("@@end")], re.M)))
r.check(gdb_locals, f"gdb's info locals in isPrime lists nothing: {oracle}")

os.rename(prime_c, prime_c + ".moved")

road.key("F5")
# The project is out of date without prime.c: debug the program as built.
asked = ide.wait_for("the stop in main or the out-of-date question",
                     lambda t: t if "Project out of date" in t or ("(Stopped)" in title(t) and
                                                                   (road.editors(t).get(main_c) or {}).get("execution", 0) > 0)
                     else None, 90)
no = re.search(r"^button &No @(\d+),(\d+)$", asked or "", re.M) if asked and "Project out of date" in asked else None
if no:
    road.click(int(no.group(1)), int(no.group(2)))
    ide.wait_for("the stop in main", lambda t: "(Stopped)" in title(t) and
                 (road.editors(t).get(main_c) or {}).get("execution", 0) > 0, 90)
# The stop in main may be at its opening brace: step over to the call.
call_line = 7
if (road.editors(ide.dump()).get(main_c) or {}).get("execution") != call_line:
    road.key("F10")
    ide.wait_for(f"the stop on line {call_line}",
                 lambda t: "(Stopped)" in title(t) and (road.editors(t).get(main_c) or {}).get("execution") == call_line,
                 60)
ide.activate()
ide.menu("Debug", "Step Into")
chooser = ide.wait_for("the Locate chooser for prime.c",
                       lambda t: t if any("Locate" in name and "prime.c" in name for _, name in road.windows(t)) else None,
                       60)
r.screenshot("locate-chooser")
if chooser:
    shows_stop(chooser, "with the Locate chooser open")
    road.key("Escape")
    asking = ide.wait_for("the Can't find source file question",
                            lambda t: t if question(t, "Can't find source file") else None,
                            30)
    r.screenshot("cant-find-question")
    if asking:
        shows_stop(asking, "with the Can't find source file question open")
        road.key("Escape")
after = ide.wait_for("no question open", lambda t: t if not question(t, "Can't find source file") and
                     not any("Locate" in n for _, n in road.windows(t)) else None, 30)
if after:
    shows_stop(after, "after the questions")
    r.screenshot("after-questions")
    ide.open_window("Call Stack")
    calls = ide.wait_for("the Call Stack's rows", lambda t: t if road.rows(t, "Call Stack") else None, 20)
    if calls:
        shows_stop(calls, "in the Call Stack after the questions", calls=True)
    r.screenshot("call-stack")
road.key("shift+F5")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
