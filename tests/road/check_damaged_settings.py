#!/usr/bin/env python3
"""A settings file cut short (to two thirds, as a full disk or a crash leaves it) in the real IDE:
the start says so once, in a box that names the file, the line xmllint names for the damage, how
many settings were read and where the damaged original was kept; the settings before the damage
keep their values; the next start says nothing, finds a whole file, and the kept original is
still there byte for byte. Then the same damage while the IDE runs (the example open): File >
Save All, which syncs the settings as a user's save does, says so once in the same kind of box,
keeps the damaged file beside the first kept copy and writes a whole file with the settings
read before the damage. Screenshots go into the work directory."""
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


def kept_copies():
    return sorted(n for n in os.listdir(os.path.dirname(settings)) if n.startswith("settings.xml.damaged-"))


def damage(tag):
    """The settings file with 300 settings more (named after tag), cut to two thirds; its bytes
    and the line xmllint names for the damage."""
    with open(settings, encoding="utf-8") as f:
        text = f.read()
    extra = "".join(f'  <setting name="Road/{tag} {n:03d}">value {n}</setting>\n' for n in range(300))
    text = text.replace("<settings>\n", "<settings>\n" + extra, 1)
    cut = text.encode("utf-8")[: len(text.encode("utf-8")) * 2 // 3]
    with open(settings, "wb") as f:
        f.write(cut)
    lint = subprocess.run(["xmllint", "--noout", settings], capture_output=True, text=True)
    first = re.search(r":(\d+): parser error", lint.stderr)
    if not first:
        r.fail(f"xmllint found nothing wrong in the cut settings file: {lint.stderr!r}")
        r.finish()
    return cut, int(first.group(1))


def check_told(ide, when, cut, first, kept_before, others):
    """The box that tells of the damage, once, with the file, the line, the count read, what the
    other settings have and where the original was kept (a new copy, byte for byte); closed by
    Return. The new kept copy's name, or None."""
    shown = ide.wait_for(f"a box that says the settings file is damaged ({when})",
                         lambda t: road.box_text(t) if settings in road.box_text(t) else None, 60)
    r.screenshot("damaged-settings-" + when.replace(" ", "-"))
    new = [n for n in kept_copies() if n not in kept_before]
    r.check(len(new) == 1, f"{when}: the damaged original was not kept once: {new}")
    if new:
        with open(os.path.join(os.path.dirname(settings), new[0]), "rb") as f:
            r.check(f.read() == cut, f"{when}: the kept copy is not the damaged file")
    if shown:
        r.check(f"{settings}:" in shown, f"{when}: the box does not name the file: {shown!r}")
        line = re.search(re.escape(settings) + r":(\d+):", shown)
        r.check(line and abs(int(line.group(1)) - first) <= 1,
                f"{when}: the box names line {line.group(1) if line else None}, xmllint line {first}: {shown!r}")
        r.check(re.search(r"The \d{3} settings before that point were read; the others " + others, shown),
                f"{when}: the box does not say how many settings were read and what the others have: {shown!r}")
        if new:
            r.check(os.path.join(os.path.dirname(settings), new[0]) in shown,
                    f"{when}: the box does not say where the original was kept: {shown!r}")
        road.key("Return")
        ide.wait_for("the box to close", lambda t: settings not in road.box_text(t), 30)
    return new[0] if new else None


cut, first = damage("Kept")
ide = r.start_ide(user=user)
kept = check_told(ide, "at the start", cut, first, [], "have their default values")
kept = [kept] if kept else []
r.check(ide.exit() == 0, f"the second start did not end with status 0: {ide.errors()[-2000:]}")
with open(settings, encoding="utf-8") as f:
    again = f.read()
r.check('name="Road/Kept 000">value 0<' in again, "a setting read before the damage was lost")
r.check(subprocess.run(["xmllint", "--noout", settings], capture_output=True).returncode == 0,
        "the settings file is still damaged after the exit")
if kept:
    with open(os.path.join(os.path.dirname(settings), kept[0]), "rb") as f:
        r.check(f.read() == cut, "the kept original changed")

# Told once: the next start shows no box. (The box is queued before the window dump is
# answered for the first time, so the dump that shows the main window would show it too.)
ide = r.start_ide(r.copy_example("hello-cm3"), user=user)
r.check(settings not in road.box_text(ide.last) and settings not in road.box_text(ide.dump()),
        "the third start told of a damaged settings file again")
r.screenshot("next-start")
r.check(len(kept_copies()) == 1, "another copy was kept")

# Damaged while the IDE runs: the next sync (File > Save All) keeps it aside and tells it once.
before = kept_copies()
cut, first = damage("Running")
if ide.menu("File", "Save All"):
    check_told(ide, "while running", cut, first, before, "keep the values they had in this program")
with open(settings, encoding="utf-8") as f:
    again = f.read()
r.check(subprocess.run(["xmllint", "--noout", settings], capture_output=True).returncode == 0,
        "the settings file is still damaged after Save All")
r.check('name="Road/Running 000">value 0<' in again, "a setting read before the damage was not written back")
r.check('name="Road/Kept 000">value 0<' in again, "a setting the IDE held was lost")
# Told once: another Save All finds a whole file and says nothing (a box it queued would show
# by the time the IDE counts the command finished).
finished = road.commands_done(ide.dump())
if ide.menu("File", "Save All"):
    after = ide.wait_for("Save All to finish", lambda t: t if road.commands_done(t) > finished else None, 60)
    r.check(after and settings not in road.box_text(after), "a second Save All told of the damage again")
r.check(len(kept_copies()) == 2, f"the copies kept are not the two damaged files: {kept_copies()}")
r.screenshot("after-save-all")
r.check(ide.exit() == 0, f"the third start did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
