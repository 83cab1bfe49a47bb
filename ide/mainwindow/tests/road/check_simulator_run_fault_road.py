#!/usr/bin/env python3
"""Road test: a program run without the debugger on the ARM Simulator (Debug > Target >
Download Active Project) that faults at once is told, not ended quietly. A copy of the hello-cm3
example whose vector table gives a stack pointer where no memory is: main's first push faults,
the HardFault handler's own first push faults again, and the core locks up. As a user, built (F7, arm-none-eabi-gcc)
and the ARM Simulator connected from the Targets window, the program started twice (the first
run right after the connect, the second after the first ended):

each time the run ends by itself (the status bar's Stop goes), and the user is told "core locked
up at 0x...: fault during HardFault entry" with the fault handler's address from arm-none-eabi-nm
(where its push faulted), in the
status bar or a box and in the Output window's build log; the debug starts are offered again
and the simulator stays connected.

Then the start-up put right and built again (F7), the program runs to its semihosting exit (a
bkpt 0xab, which stops the simulator): the run ends by itself with "Program exited with status
N" in the status bar and the Debug Terminal, N being the status dravoload -serve
gives for the same ELF.

    check_simulator_run_fault_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import time

import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-nm"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
startup = os.path.join(folder, "startup.s")
with open(startup, encoding="utf-8") as f:
    text = f.read()
faulting = text.replace("    .word __stack_end__\n", "    .word 0x30000000\n", 1)
r.check(faulting != text, "the example's vector table has no stack pointer word to change")
# The fault handler keeps registers on the stack as a C handler does.
handler = faulting.replace("fault:\n    movs r0, #2\n", "fault:\n    push {r4, lr}\n    movs r0, #2\n", 1)
r.check(handler != faulting, "the example's fault handler is not where it was")
faulting = handler
with open(startup, "w", encoding="utf-8") as f:
    f.write(faulting)
with open(os.path.join(folder, "main.c"), "w", encoding="utf-8") as f:
    f.write("""int __attribute__((noinline)) work(int n)
{
    return n * 3;
}

int main(void)
{
    return work(2) - 6;
}
""")


def shown_text(text):
    """What the user reads: the status bar, boxes and the build log's rows."""
    said = [line for line in (text or "").splitlines() if line.startswith(("status", "label ", "message "))]
    return said + [" | ".join(cells) for cells, _ in road.rows(text or "", "Output")]


ide = r.start_ide(solution)
built = ide.build(elf)
nm = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
handler = next((int(m.group(1), 16) for m in re.finditer(r"^([0-9a-f]+) t fault$", nm, re.M)), None)
r.check(handler is not None, f"arm-none-eabi-nm lists no fault handler: {nm}")
expected = f"core locked up at 0x{(handler or 0) & ~1:08X}: fault during HardFault entry"
ide.connect_simulator(built)

for run in ("first run", "second run"):
    r.milestone(f"{run}: Download Active Project of a program that faults at once")
    ide.activate()
    if not ide.menu("Debug", "Target", "Download Active Project"):
        continue
    told = ide.wait_for(f"{run}: the lock-up to be told",
                        lambda t: t if road.status_button(t) is None and
                        any(expected in line for line in shown_text(t)) else None, 60)
    r.screenshot(f"{run.replace(' ', '-')}-told")
    if not told:
        continue
    if road.has_window(told, "OmbrelMessageBox"):
        road.key("Return")
        ide.wait_for(f"{run}: the box to go", lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None, 20)
    time.sleep(1)
    after = ide.dump()
    lines = [line for line in road.log_lines(after, "Debug Terminal") if line.strip()]
    r.check(lines and lines[-1] == expected, f"{run}: the Debug Terminal does not end with {expected!r}: {lines!r}")
    # The build log, brought forward by its menu item where the terminal stands over it.
    def logged(t):
        return [" | ".join(cells) for cells, _ in road.rows(t, "Output")]
    if not any(expected in row for row in logged(after)):
        ide.open_window("Output")
    shown_log = ide.wait_for(f"{run}: the build log's row", lambda t: t if any(expected in row for row in logged(t))
                             else None, 20, fail=False)
    r.check(shown_log, f"{run}: the build log does not say {expected!r}: {logged(ide.last)}")
    r.check(road.starts_offered(after), f"{run}: the debug starts not offered again after the lock-up")
    shown = road.target_indicator(after) or ""
    r.check(shown and "Disconnected" not in shown, f"{run}: the target shows {shown!r} after the lock-up")
    r.check("(Running)" not in road.main_title(after) and "(Stopped)" not in road.main_title(after), f"{run}: a session: {road.main_title(after)}")

# The start-up put right: the semihosting exit ends the run, and is told.
r.milestone("the start-up put right: the program's semihosting exit")
with open(startup, "w", encoding="utf-8") as f:
    f.write(text)
loader = os.path.join(os.path.dirname(r.program), "dravoload")
ide.activate()
rebuilt = ide.build(elf)
try:
    served = subprocess.run([loader, "-quiet", "-target", "sim", "-solution", os.path.basename(solution), "-project",
                             "hello", "-config", "THUMB Debug", "-serve"], cwd=folder, capture_output=True,
                            timeout=60).returncode
except subprocess.TimeoutExpired:
    served = None
r.check(served is not None, "dravoload -serve did not end")
message = f"Program exited with status {served}"
ide.activate()
if ide.menu("Debug", "Target", "Download Active Project"):
    ended = ide.wait_for("the program's exit to be told",
                         lambda t: t if road.status_button(t) is None and road.status(t) == message else None, 60)
    r.screenshot("semihosting-exit-told")
    if ended:
        lines = road.log_lines(ended, "Debug Terminal")
        r.check(message in lines, f"the Debug Terminal does not say {message!r}: {lines!r}")
        r.check(road.starts_offered(ended), "the debug starts not offered again after the program's exit")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
