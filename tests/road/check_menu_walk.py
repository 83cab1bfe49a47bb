#!/usr/bin/env python3
"""The menu walk: the real IDE in one of three states, every enabled command of every menu of
the menu bar chosen by the mouse as a user does, each checked to open a window or dialog,
change what the windows show, or show a message. What it opened is closed and the walk goes on.

The state is the environment variable MENU_WALK_STATE (or a fourth argument after the three of
the road layer, road.py):

    none     no solution open (the start page)
    example  the examples/hello-cm3 example open
    debug    the example built and stopped in main on the ARM simulator

A command "does something" when, by the time it has finished, a new top-level window shows
(dialog, message box, popup, a new document or dock window), the status bar's message changes,
the window dump changes in any other way (title, docks, editors, their contents), or the screen
changes beyond the caret's blink and the clock. The IDE says when it has come back from a
choice made in a menu (the dump's "commands-done" count: the command's handler returned, or
waits in a dialog it opened, and what it queued ran), so the walk waits for that, or for an
effect, however slow the machine. Commands that end the program or
destroy the state the walk stands in are not clicked in the walk; the list below says which and
why, and the ones that end the state are checked at the end of the walk.
"""
import os
import re
import subprocess
import sys
import time

import road

STATE = sys.argv[4] if len(sys.argv) > 4 else os.environ.get("MENU_WALK_STATE", "none")
del sys.argv[4:]

# Commands the walk does not click, with the reason. The three that end a state are chosen by
# the mouse after the walk and checked there; Go is what enters the debug state (by its key).
DELIBERATE = {
    "Exit": "ends the program: chosen last, the program must end with status 0",
    "Save All and Exit": "ends the program as Exit does",
    "Close Solution": "ends the example state: chosen after the walk, the title must lose the solution",
    "Stop Debugging": "ends the debugging state: chosen after the walk, the title must lose \"(Stopped)\"",
    "Restart": "starts the debugging state over; the walk stands in it",
    "Go": "starts or resumes the program: the debug state is entered with it (F5), and while stopped it "
          "would leave the target running under the commands after it",
    "Continue": "as Go",
    "Run To Main": "as Go",
    "Auto Step": "steps on a timer until stopped, as Go",
    "Hide DravoOmbrel": "minimises the only window the walk reads",
    "Full Screen": "covers the menu bar the walk clicks",
}

DELIBERATE_LOWER = {k.lower() for k in DELIBERATE}

# Commands still enabled that show nothing a user can see in the walk's states, with the reason.
# A command listed here that does something now fails the walk, so the list stays true.
STILL_DEAD = {
}
STILL_DEAD = {k.lower(): v for k, v in STILL_DEAD.items()}
# Whole submenus still dead in a state, by their path, with the reason.
STILL_DEAD_MENUS = {
    # With one project, its entry is the active project already: choosing it again changes
    # nothing a user can see.
    ("Build", "Active Project"): "the only project is the active one already",
}

# Commands of the current document, the solution or their bookmarks: with no solution and no
# document they have nothing to act on, and the walk in the none state must find them disabled.
NOTHING_TO_ACT_ON = {"Set Bookmark %d" % n for n in range(1, 10)} | {"Go To Bookmark %d" % n for n in range(1, 10)} | {
    "Clear Bookmark", "Delete Bookmark", "Add To Favorites", "Copy Full Path", "Save All", "Set As Active Project",
    "Find In Document", "Find In Project", "Find In Solution", "Disassemble", "Clear Clipboard", "Start Recording",
}
# Whole submenus with nothing to act on then: the code templates insert into a source editor.
NOTHING_TO_ACT_ON_MENUS = {("Edit", "Templates")}


def clipboard():
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10)
    return done.stdout if done.returncode == 0 else None


def copied_message(before, after):
    """Copy Message puts the message the status bar showed before the menu opened on the
    clipboard (not the menu item's own status tip)."""
    shown = road.status(before)
    if not shown:
        return None
    got = clipboard()
    return None if got == shown else f"put {got!r} on the clipboard, not the status bar's {shown!r}"


def replace_row(before, after):
    """Replace In Files opens the find window on its replace row, the keyboard in its fields."""
    if not re.search(r"^combo find-window-replace-combo:flat ", after, re.M):
        return "shows no find window with its replace row"
    if "find-window-" not in road.focus(after):
        return f"left the keyboard in {road.focus(after)!r}, not in the find window's fields"
    return None


def tools_file(before, after):
    """Configure Tools opens the user's tools file."""
    return None if any(os.path.basename(p) == "tools.xml" for p in road.editors(after)) else \
        "opened no document of the user's tools.xml"


# What some commands must have done beyond showing something: a check of the dumps before and
# after the click, giving what is wrong (None when right).
EXPECTED = {
    "copy message": copied_message,
    "replace in files": replace_row,
    "configure tools": tools_file,
}

# The bound of a command that neither shows anything nor finishes (a hang), and of a build it
# starts. Neither decides what a command did: the walk goes on as soon as it is known.
COMMAND_BOUND_SECONDS = 90
# The least time between two dumps that must agree for the windows to count as settled.
SETTLE_SECONDS = 0.2
# How often the dump is read while a command's effect is looked for.
EFFECT_POLL_SECONDS = 0.05
BUILD_SECONDS = 180

VOLATILE = ("focus ", "active ", "command ", "commands-done ")


def normal(text):
    """The dump without what moves by itself or by the walk's own hands."""
    out = []
    for line in text.splitlines():
        if line.startswith(VOLATILE) or line.startswith("popup ") or line.startswith("  item ") or \
                line.startswith("  separator"):
            continue
        # The caret's place on the screen follows scrolling; its line is kept.
        out.append(re.sub(r" @-?\d+,-?\d+ focus=[01]", "", line))
    return "\n".join(out)


def submenu(text, title):
    """The items of the open menu of that title (the dump lists open menus in no set order)."""
    return next((items for t, items in road.popups(text) if t == title), None)


def main_title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def count(text):
    """How many status-bar messages the window has shown (a repeated note counts again)."""
    m = re.search(r"^status-count (\d+)$", text, re.M)
    return int(m.group(1)) if m else -1


done = road.commands_done


def numbered_sibling(path, paths):
    """Whether the command is one of a numbered family ("Set Bookmark 2" .. "9", "Heading 2" ..)
    whose first member is walked: the family's members share one handler and differ only in
    their number."""
    m = re.match(r"(.*\D)(\d+)$", path[-1])
    if not m or m.group(2) in ("0", "1"):
        return False
    return any(p[:-1] == path[:-1] and p[-1] in (m.group(1) + "1", m.group(1) + "0") for p in paths)


def park():
    """The pointer to a corner of the screen, away from every button (no --sync: a move to where
    the pointer already is never ends with it)."""
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    time.sleep(0.05)


def top_windows(text):
    return [w for w in road.windows(text) if w[0] != "ARMDravoOmbrelWindow"]


class Screen:
    """The root window's pixels (xwd), compared in cells of 32 x 8 pixels."""

    CELL_W, CELL_H = 32, 8

    def __init__(self):
        self.noise = set()

    @staticmethod
    def grab():
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
        if len(data) < 100:
            return None
        header_size = int.from_bytes(data[0:4], "big")
        width = int.from_bytes(data[16:20], "big")
        height = int.from_bytes(data[20:24], "big")
        line = int.from_bytes(data[48:52], "big")
        colours = int.from_bytes(data[76:80], "big")
        start = header_size + colours * 12
        return width, height, line, data[start:start + line * height]

    def cells(self, a, b):
        if not a or not b or a[:3] != b[:3]:
            return {(-1, -1)}
        width, height, line, pa = a
        pb = b[3]
        step = line // max(width, 1) * self.CELL_W
        changed = set()
        for y in range(height):
            row_a = pa[y * line:(y + 1) * line]
            row_b = pb[y * line:(y + 1) * line]
            if row_a == row_b:
                continue
            for x in range(0, line, step):
                if row_a[x:x + step] != row_b[x:x + step]:
                    changed.add((x // step, y // self.CELL_H))
        return changed

    def learn_noise(self, seconds=1.6):
        """The cells that change while nobody does anything (the caret, the clock)."""
        first = self.grab()
        deadline = time.time() + seconds
        while time.time() < deadline:
            time.sleep(0.25)
            self.noise |= self.cells(first, self.grab())

    def changed(self, before, after):
        return len(self.cells(before, after) - self.noise) > 2


class Walk:
    def __init__(self, r, ide):
        self.r, self.ide = r, ide
        self.screen = Screen()
        self.dead, self.did, self.skipped = [], [], []
        self.sampled = 0

    def open_windows(self, text):
        """The windows and menus open besides those the walk started with."""
        return len([w for w in top_windows(text) if w[0] not in self.base_windows]) + len(road.popups(text))

    def rest(self, text=None, finished_after=None, label=""):
        """Menus closed, no dialog left open, the IDE come back from the chosen command (its
        count past finished_after), the main window active, the pointer in a corner."""
        for _ in range(4):
            text = text or self.ide.dump()
            shown = self.open_windows(text)
            if not shown:
                break
            road.key("Escape")
            text = self.ide.wait_for("Escape to close a window", lambda t: t if self.open_windows(t) < shown else None,
                                     10, fail=False)
        if finished_after is not None and done(text) <= finished_after:
            text = self.ide.wait_for(f"{label} to finish once its windows closed",
                                     lambda t: t if done(t) > finished_after else None, COMMAND_BOUND_SECONDS)
        if text and not road.active(text).startswith("ARMDravoOmbrelWindow"):
            self.ide.activate()
        park()
        return text

    def wait_idle(self, text):
        """A build or a long operation the command started ends before the next command."""
        busy = ("(Building)",) if STATE == "debug" else ("(Building)", "(Running)")
        if text and not any(b in text for b in busy):
            return text
        return self.ide.wait_for("the IDE to be idle", lambda t: t if not any(b in t for b in busy) else None,
                                 BUILD_SECONDS, fail=False)

    def leaves(self, path, items, depth=1):
        """The enabled leaf items under the open menu, each as its path of plain texts."""
        found = []
        for item in items:
            if not item["text"] or not item["enabled"]:
                continue
            if item["submenu"]:
                road.click(*item["at"])
                sub = self.ide.wait_for(f"the submenu {item['text']}", lambda t: submenu(t, item["text"]), 30, fail=False)
                print(f"    submenu {' > '.join(path + [item['text']])}: {'open' if sub else 'DID NOT OPEN'}", flush=True)
                if sub:
                    found += self.leaves(path + [item["text"]], sub, depth + 1)
                road.key("Left")
                self.ide.wait_for(f"the submenu {item['text']} to close",
                                  lambda t: t if submenu(t, item["text"]) is None else None, 5, fail=False)
            else:
                found.append(path + [item["text"]])
        return found

    def collect(self):
        everything = []
        for title in road.menubar(self.ide.dump()):
            started = time.time()
            items = self.ide.open_menu(title)
            if items:
                everything += self.leaves([title], items)
            self.ide.close_menus()
            print(f"  {title}: {len(everything)} commands so far, {time.time() - started:.1f} s", flush=True)
        return everything

    def run(self):
        self.base_windows = {w[0] for w in top_windows(self.ide.dump())}
        self.rest()
        self.screen.learn_noise()
        paths = self.collect()
        print(f"menu walk ({STATE}): {len(paths)} enabled commands", flush=True)
        text = self.ide.dump()
        for path in paths:
            name = path[-1].rstrip(".").split("\t")[0]
            if name.lower() in DELIBERATE_LOWER:
                self.skipped.append(" > ".join(path))
                continue
            if numbered_sibling(path, paths):
                self.sampled += 1
                continue
            text = self.one(path, text) or self.ide.dump()
        return paths

    def choose(self, path):
        """Clicks the command at the path of plain menu texts; False when an item is not there."""
        items = self.ide.open_menu(path[0])
        for depth, name in enumerate(path[1:], start=1):
            # A submenu and a command may share a text ("Go To Bookmark"): the path's last
            # name is the command, the others submenus.
            leaf = depth == len(path) - 1
            named = [i for i in items or [] if i["text"] == name]
            item = next((i for i in named if bool(i["submenu"]) != leaf), named[0] if named else None)
            if item is None:
                self.r.fail(f"{' > '.join(path[:depth])} has no item {name!r} any more")
                return False
            road.click(*item["at"])
            if depth == len(path) - 1:
                return True
            items = self.ide.wait_for(f"the submenu {name}", lambda t: submenu(t, name), 30)
        return False

    def settled(self, text):
        """The dump once two in a row, taken SETTLE_SECONDS apart at least, agree (what the last
        command started has finished)."""
        deadline = time.time() + 1.0
        taken = self.ide.last_taken if text is self.ide.last else 0.0
        while time.time() < deadline:
            time.sleep(max(0.05, taken + SETTLE_SECONDS - time.time()))
            again = self.ide.dump()
            taken = self.ide.last_taken
            if normal(again) == normal(text):
                return again
            text = again
        return text

    def one(self, path, before_text):
        label = " > ".join(path)
        before_text = self.settled(before_text)
        before_shot = self.screen.grab()
        before = normal(before_text)
        before_title = main_title(before_text)
        before_done = done(before_text)
        if not self.choose(path):
            self.rest()
            return
        # An effect, or the IDE's word that the command has finished: what a finished command
        # shows is in the dump taken after its count moved.
        effect = None
        finished = False
        text = ""
        deadline = time.time() + COMMAND_BOUND_SECONDS
        while not effect and not finished and time.time() < deadline:
            time.sleep(EFFECT_POLL_SECONDS)
            text = self.ide.dump(5)
            if not text:
                if self.ide.process.poll() is not None:
                    self.r.fail(f"{label} ended the program (status {self.ide.process.returncode})")
                    self.r.finish()
                continue
            opened = [w for w in top_windows(text) if w not in top_windows(before_text)]
            if opened:
                effect = f"opened {opened[0][0]} {opened[0][1]}"
            elif count(text) != count(before_text) and road.status(text):
                effect = f"status {road.status(text)!r}"
            elif normal(text) != before:
                effect = "the windows changed"
            finished = done(text) > before_done
        if not effect and not finished:
            self.r.fail(f"{label} neither showed anything nor finished within {COMMAND_BOUND_SECONDS} s")
        if not effect:
            # The pointer away from the menu; the dump answered after that is drawn on the screen
            # (the IDE paints what its event loop queued before it answers).
            park()
            self.ide.dump()
            if self.screen.changed(before_shot, self.screen.grab()):
                effect = "the screen changed"
        if not effect and path[1:2] in (["Tool Windows"], ["Debug Windows"]) and \
                any(l.startswith("dock ") and l.endswith(" " + path[-1]) for l in before_text.splitlines()):
            effect = "its window was showing already"
        if STATE != "none" and "hello-cm3" in before_title and "hello-cm3" not in main_title(text or self.ide.dump()):
            self.r.fail(f"{label} closed the example")
        name = path[-1].rstrip(".").lower()
        if name in EXPECTED:
            wrong = EXPECTED[name](before_text, text or self.ide.dump())
            if wrong:
                self.r.fail(f"{label} {wrong}")
                self.r.screenshot("wrong-" + re.sub(r"[^A-Za-z0-9]+", "-", label)[:60])
        if effect:
            self.did.append((label, effect))
            if name in STILL_DEAD:
                self.r.fail(f"{label} is listed as doing nothing but {effect}: take it off the list")
        elif name in STILL_DEAD or tuple(path[:2]) in STILL_DEAD_MENUS:
            self.skipped.append(label + " (still dead: " + STILL_DEAD.get(name, STILL_DEAD_MENUS.get(tuple(path[:2]), "")) + ")")
        else:
            self.dead.append(label)
            self.r.fail(f"{label} is enabled and does nothing visible")
            self.r.screenshot("dead-" + re.sub(r"[^A-Za-z0-9]+", "-", label)[:60])
        return self.rest(self.wait_idle(text), None if finished or not effect else before_done, label)


def enter_state(r):
    if STATE == "none":
        return r.start_ide()
    ide = r.start_ide(r.copy_example("hello-cm3"))
    if STATE == "example":
        return ide
    # Build (F7), connect the simulator from the targets window, start (F5): stopped in main.
    road.key("F7")
    built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                         BUILD_SECONDS)
    if not built or road.status(built) != "Build complete":
        r.fail(f"the example did not build: {road.status(built or '')!r}")
        r.finish()
    row = re.search(r"    row ARM Simulator @(\d+),(\d+)", built)
    if not row:
        r.fail("the targets window lists no ARM Simulator")
        r.finish()
    road.click(int(row.group(1)), int(row.group(2)), 2)
    ide.wait_for("the simulator to connect", lambda t: 'Connected target interface "ARM Simulator"' in road.status(t))
    road.key("F5")
    if not ide.wait_for("the stop in main", lambda t: t if "(Stopped)" in t else None, 60):
        r.finish()
    return ide


r = road.Road(tools=("xdotool", "import", "xwd", "xclip"))
ide = enter_state(r)
ide.activate()
r.screenshot(f"{STATE}-start")
walk = Walk(r, ide)
started = time.time()
walked = walk.run()
if STATE == "none":
    wrongly = [" > ".join(p) for p in walked if p[-1].rstrip(".").split("\t")[0] in NOTHING_TO_ACT_ON or
               tuple(p[:2]) in NOTHING_TO_ACT_ON_MENUS]
    r.check(not wrongly, f"enabled with no solution and no document: {wrongly}")
print(f"menu walk ({STATE}): {len(walk.did)} did something, {len(walk.dead)} did nothing, "
      f"{len(walk.skipped)} left out, {walk.sampled} numbered siblings of a walked first, "
      f"in {time.time() - started:.0f} s", flush=True)
for label, effect in walk.did:
    print(f"  ok   {label}: {effect}")
for label in walk.skipped:
    print(f"  left {label}")

# The commands that end the state, last.
if STATE == "example" and ide.menu("File", "Close Solution"):
    closed = ide.wait_for("the solution to close", lambda t: t if not any(
        c == "ARMDravoOmbrelWindow" and t_.startswith("hello-cm3") for c, t_ in road.windows(t)) else None, 30)
    r.check(closed, "File > Close Solution left the solution open")
if STATE == "debug":
    title = main_title(ide.dump())
    if "(Stopped)" in title or "(Running)" in title:
        if ide.menu("Debug", "Stop Debugging"):
            r.check(ide.wait_for("the debugging to stop",
                                 lambda t: t if "(Stopped)" not in t and "(Running)" not in t else None, 30),
                    "Debug > Stop left the debugger running")
    else:
        # A walked command ran the program to its exit, which ends the session: nothing to stop.
        print(f"  the program ended during the walk: {title!r}", flush=True)
r.screenshot(f"{STATE}-end")
if ide.menu("File", "Exit"):
    # Exit ends the program, unless documents the walk's editing commands changed are unsaved
    # (in the debug state main.c and the new documents): then it asks, and Cancel keeps the
    # program and the edits.
    # (wait_for ends as soon as the program has ended; the bound only stops a hang.)
    asked = ide.wait_for("the program to end or ask about unsaved edits",
                         lambda t: t if road.has_window(t, "OmbrelMessageBox") else None, 120, fail=False)
    if asked:
        road.key("Escape")
        # The box closes; a dump answered after that shows the program still running.
        kept = ide.wait_for("the question to close", lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None,
                            30, fail=False)
        r.check(kept and ide.process.poll() is None and main_title(ide.dump()),
                "Cancel on the question about unsaved edits did not keep the program running")
    else:
        try:
            status = ide.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            status = None
        r.check(status == 0, f"File > Exit did not end the program with status 0: {status}")
r.finish()
