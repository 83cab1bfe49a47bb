#!/usr/bin/env python3
"""A settings file cut short (to two thirds, as a full disk or a crash leaves it) in the real IDE:
the start says so once, in a box that names the file, the line xmllint names for the damage, how
many settings were read and where the damaged original was kept; the settings before the damage
keep their values; the next start says nothing, finds a whole file, and the kept original is
still there byte for byte. Screenshots go into the work directory."""
import os
import re
import subprocess

import road

r = road.Road()
user = os.path.join(r.work, "user")


# A first start writes the settings; many more are added so that two thirds hold hundreds.
ide = r.start_ide(user=user)
r.check(ide.exit() == 0, f"the first start did not end with status 0: {ide.errors()[-2000:]}")
files = []
for folder, _, names in os.walk(user):
    files += [os.path.join(folder, n) for n in names if n == "settings.xml"]
if not files:
    r.fail(f"the first start wrote no settings.xml below {user}")
    r.finish()
settings = max(files, key=os.path.getsize)
with open(settings, encoding="utf-8") as f:
    text = f.read()
extra = "".join(f'  <setting name="Road/Kept {n:03d}">value {n}</setting>\n' for n in range(300))
text = text.replace("<settings>\n", "<settings>\n" + extra, 1)
cut = text.encode("utf-8")[: len(text.encode("utf-8")) * 2 // 3]
with open(settings, "wb") as f:
    f.write(cut)
lint = subprocess.run(["xmllint", "--noout", settings], capture_output=True, text=True)
first = re.search(r":(\d+): parser error", lint.stderr)
if not first:
    r.fail(f"xmllint found nothing wrong in the cut settings file: {lint.stderr!r}")
    r.finish()

ide = r.start_ide(user=user)
shown = ide.wait_for("a box that says the settings file is damaged",
                     lambda t: road.box_text(t) if settings in road.box_text(t) else None, 30)
r.screenshot("damaged-settings")
kept = [n for n in os.listdir(os.path.dirname(settings)) if n.startswith("settings.xml.damaged-")]
r.check(len(kept) == 1, f"the damaged original was not kept once: {kept}")
if shown:
    r.check(f"{settings}:" in shown, f"the box does not name the file: {shown!r}")
    line = re.search(re.escape(settings) + r":(\d+):", shown)
    r.check(line and abs(int(line.group(1)) - int(first.group(1))) <= 1,
            f"the box names line {line.group(1) if line else None}, xmllint line {first.group(1)}: {shown!r}")
    r.check(re.search(r"The \d{3} settings before that point were read", shown),
            f"the box does not say how many settings were read: {shown!r}")
    if kept:
        r.check(os.path.join(os.path.dirname(settings), kept[0]) in shown,
                f"the box does not say where the original was kept: {shown!r}")
    road.key("Return")
    ide.wait_for("the box to close", lambda t: settings not in road.box_text(t), 10)
r.check(ide.exit() == 0, f"the second start did not end with status 0: {ide.errors()[-2000:]}")
with open(settings, encoding="utf-8") as f:
    again = f.read()
r.check('name="Road/Kept 000">value 0<' in again, "a setting read before the damage was lost")
r.check(subprocess.run(["xmllint", "--noout", settings], capture_output=True).returncode == 0,
        "the settings file is still damaged after the exit")
if kept:
    with open(os.path.join(os.path.dirname(settings), kept[0]), "rb") as f:
        r.check(f.read() == cut, "the kept original changed")

# Told once: the next start shows no box.
ide = r.start_ide(user=user)
ide.wait_for("no box about the settings", lambda t: settings in road.box_text(t), 8, fail=False)
r.check(settings not in road.box_text(ide.last), "the third start told of a damaged settings file again")
r.screenshot("next-start")
r.check(ide.exit() == 0, f"the third start did not end with status 0: {ide.errors()[-2000:]}")
r.check(len([n for n in os.listdir(os.path.dirname(settings)) if n.startswith("settings.xml.damaged-")]) == 1,
        "another copy was kept")
r.finish()
