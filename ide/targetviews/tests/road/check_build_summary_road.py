#!/usr/bin/env python3
"""The memory summary of a build in the real IDE, on a copy of the hello-cm3 example: Build > Build
(F7) from a window that has built nothing yet, then F7 again with the project up to date. After
each, the Output's build log ends with the summary's row, one bar per memory segment in address
order: its name and its size as arm-none-eabi-nm gives them (the segment's start, end and
used-end symbols: the larger of its size and the bytes its used-end marks), with some bytes used
in FLASH. A failed build adds none.

    check_build_summary_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-nm"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
elf = os.path.join(folder, "THUMB Debug", "hello.elf")
ide = r.start_ide(solution)

SUMMARY = re.compile(r"^\w+ \d+ of \d+ bytes(; \w+ \d+ of \d+ bytes)*$")


def summaries(text):
    return [cells[0] for cells, _ in road.rows(text, "Output") if SUMMARY.match(cells[0])]


def expected_segments():
    nm = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
    bounds = {}
    for m in re.finditer(r"^([0-9a-f]+) \w __(\w+)_segment_(start|end|used_end)__$", nm, re.M):
        bounds.setdefault(m.group(2), {})[m.group(3)] = int(m.group(1), 16)
    out = []
    for name, b in sorted(bounds.items(), key=lambda kv: kv[1].get("start", 0)):
        if "start" in b and "end" in b:
            out.append((b["start"], name, max(b["end"] - b["start"], b.get("used_end", b["start"]) - b["start"])))
    return nm, out


def check_summary(text, when):
    shown = summaries(text)
    if not r.check(shown, f"{when}: the build log shows no memory summary: {road.rows(text, 'Output')}"):
        return
    rows = road.rows(text, "Output")
    r.check(rows[-1][0][0] == shown[-1], f"{when}: the summary is not the log's last row: {rows[-1][0]}")
    nm, segments = expected_segments()
    bars = [re.match(r"(\w+) (\d+) of (\d+) bytes", part).groups() for part in shown[-1].split("; ")]
    names = [name for name, _, _ in bars]
    listed = [name for _, name, _ in segments]
    r.check(all(n in listed for n in names) and names == [n for n in listed if n in names],
            f"{when}: the bars {names} are not nm's segments in address order {listed}")
    sizes = {name: size for _, name, size in segments}
    for name, used, size in bars:
        r.check(int(size) == sizes.get(name), f"{when}: {name} is {size} bytes, nm's symbols give {sizes.get(name)}")
    r.check(any(name == "FLASH" and int(used) > 0 for name, used, _ in bars), f"{when}: FLASH shows no bytes used: {shown[-1]}")


built = ide.build(elf)
done = ide.wait_for("the memory summary after the build", lambda t: t if summaries(t) else None, 15)
r.screenshot("summary-after-build")
check_summary(done or built, "built")

road.key("F7")
again = ide.wait_for("the up-to-date build to end",
                     lambda t: t if road.status(t) == "Build up to date" and summaries(t) else None, 120)
check_summary(again or ide.last, "up to date")

# A failed build: no summary.
with open(main_c, encoding="utf-8") as f:
    source = f.read()
with open(main_c, "w", encoding="utf-8") as f:
    f.write(source + "\nint broken(void) { return undeclared_name; }\n")
road.key("F7")
failed = ide.wait_for("the build to fail", lambda t: t if road.status(t) == "Build failed" else None, 120)
r.check(failed and not summaries(failed), f"a failed build shows a memory summary: {failed and summaries(failed)}")
r.check(ide.exit() == 0, "the IDE did not end with status 0")
r.finish()
