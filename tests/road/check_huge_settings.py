#!/usr/bin/env python3
"""A settings file grown past the reader's limit (a good file followed by a gigabyte of zero
bytes, sparse here, as a runaway writer or a damaged disk leaves it) in the real IDE: the start
says so once, in a box that names the file, the limit and where the original was moved; the IDE
never reads it whole; the original is kept byte for byte and the next exit writes a new, sound
settings file; the start after that says nothing. Screenshots go into the work directory."""
import os
import re
import subprocess

import road

HUGE = 1 << 30
LIMIT = 16 << 20

r = road.Road()
user = os.path.join(r.work, "user")


def peak_resident_bytes(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


ide = r.start_ide(user=user)
r.check(ide.exit() == 0, f"the first start did not end with status 0: {ide.errors()[-2000:]}")
files = []
for folder, _, names in os.walk(user):
    files += [os.path.join(folder, n) for n in names if n == "settings.xml"]
if not files:
    r.fail(f"the first start wrote no settings.xml below {user}")
    r.finish()
settings = max(files, key=os.path.getsize)
folder = os.path.dirname(settings)
with open(settings, "rb") as f:
    good = f.read()
os.truncate(settings, HUGE)

ide = r.start_ide(user=user)
shown = ide.wait_for("a box that says the settings file is too large",
                     lambda t: road.box_text(t) if settings in road.box_text(t) else None, 60)
r.screenshot("huge-settings")
kept = [n for n in os.listdir(folder) if n.startswith("settings.xml.damaged-")]
r.check(len(kept) == 1, f"the too large original was not kept once: {kept}")
r.check(peak_resident_bytes(ide.process.pid) < HUGE,
        f"the IDE took {peak_resident_bytes(ide.process.pid)} bytes: it read the file whole")
if shown:
    r.check(f"{settings}: the file is larger than the limit of {LIMIT} bytes (it has {HUGE} bytes)" in shown,
            f"the box does not name the file, the limit and the size: {shown!r}")
    if kept:
        r.check(f"The file was kept as {os.path.join(folder, kept[0])}." in shown,
                f"the box does not say where the original was kept: {shown!r}")
    road.key("Return")
    ide.wait_for("the box to close", lambda t: settings not in road.box_text(t), 10)
r.check(ide.exit() == 0, f"the second start did not end with status 0: {ide.errors()[-2000:]}")
r.check(os.path.exists(settings) and os.path.getsize(settings) < LIMIT, "the exit wrote no new settings file")
r.check(subprocess.run(["xmllint", "--noout", settings], capture_output=True).returncode == 0,
        "the new settings file is not well-formed")
if kept:
    original = os.path.join(folder, kept[0])
    r.check(os.path.getsize(original) == HUGE, f"the kept original is {os.path.getsize(original)} bytes")
    with open(original, "rb") as f:
        r.check(f.read(len(good)) == good, "the kept original does not begin with the settings it held")

# Told once: the next start shows no box, and the kept original stays the one copy.
ide = r.start_ide(user=user)
ide.wait_for("no box about the settings", lambda t: settings in road.box_text(t), 8, fail=False)
r.check(settings not in road.box_text(ide.last), "the third start told of the settings file again")
r.screenshot("next-start")
r.check(ide.exit() == 0, f"the third start did not end with status 0: {ide.errors()[-2000:]}")
r.check(len([n for n in os.listdir(folder) if n.startswith("settings.xml.damaged-")]) == 1,
        "another copy was kept")
r.finish()
