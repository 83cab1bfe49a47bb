#!/usr/bin/env python3
"""The menu walk: the real IDE in one of three states, every enabled command of every menu of
the menu bar chosen by the mouse as a user does, each judged by what it must do in that state
(menu_walk_expected.py): a window or dialog opened with its title, a tool window shown, a check
mark toggled together with what it controls (a tool bar, a status-bar field, the option written
to the settings, checked in the settings file at the end), the program's own status-bar message
(never the status tip the pointer raised on its way), an editor's text, caret or marks changed,
a document opened or closed. A command the table has no entry for fails the walk by name, and so
does one listed as rightly showing nothing that shows something. What it opened is closed and the
walk goes on.

The state is the environment variable MENU_WALK_STATE (or a fourth argument after the three of
the road layer, road.py):

    none     no solution open (the start page)
    example  the examples/hello-cm3 example open
    debug    the example built and stopped in main on the ARM simulator

The IDE says when it has come back from a choice made in a menu (the dump's "commands-done"
count: the command's handler returned, or waits in a dialog it opened, and what it queued ran), so
the walk judges the command from then on, however slow the machine. Commands that end the program
or destroy the state the walk stands in are not clicked in the walk; the list below says which and
why, and the ones that end the state are checked at the end of the walk.
"""
import os
import re
import shutil
import subprocess
import sys
import time

import road
import menu_walk_expect as E
import menu_walk_expected as expect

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

# Commands of the current document, the solution or their bookmarks: with no solution and no
# document they have nothing to act on, and the walk in the none state must find them disabled.
NOTHING_TO_ACT_ON = {"Set Bookmark %d" % n for n in range(1, 10)} | {"Go To Bookmark %d" % n for n in range(1, 10)} | {
    "Clear Bookmark", "Delete Bookmark", "Add To Favorites", "Copy Full Path", "Save All", "Set As Active Project",
    "Find In Document", "Find In Project", "Find In Solution", "Disassemble", "Clear Clipboard", "Start Recording",
}
# Whole submenus with nothing to act on then: the code templates insert into a source editor.
NOTHING_TO_ACT_ON_MENUS = {("Edit", "Templates")}


# The files whose writing some commands are judged by (relative to the work folder): the
# example's sources and solution.
WATCHED = ("hello-cm3/main.c", "hello-cm3/hello-cm3.wzp")


def watched(work):
    found = {}
    for relative in WATCHED:
        try:
            st = os.stat(os.path.join(work, relative))
            found[relative] = (st.st_mtime_ns, st.st_size)
        except OSError:
            found[relative] = None
    return found


# The bound of a command that neither shows anything nor finishes (a hang), and of a build it
# starts. Neither decides what a command did: the walk goes on as soon as it is known.
COMMAND_BOUND_SECONDS = 90
# The bound of a command's expectation once it has come back: what it does is normally there at
# once (the IDE has run what the command queued); the wait only spares a command that finishes its
# work later (a help page loading) a failure, and ends at the first dump that shows it.
EXPECT_BOUND_SECONDS = float(os.environ.get("MENU_WALK_EXPECT_BOUND", "60"))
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


class Walk:
    def __init__(self, r, ide):
        self.r, self.ide = r, ide
        self.dead, self.did, self.skipped = [], [], []
        self.sampled = 0
        self.settings = {}  # key -> (the last value a command wrote, the command)
        self.original = {}  # the prepared places' files -> the digest of their text as opened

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
        paths = self.collect()
        print(f"menu walk ({STATE}): {len(paths)} enabled commands", flush=True)
        text = self.ide.dump()
        # MENU_WALK_ONLY (a regular expression of command paths, or "prepared" for those chosen
        # from a place made for them) walks only those: for the developer measuring a command.
        only = os.environ.get("MENU_WALK_ONLY")
        later = []
        for path in paths:
            name = path[-1].rstrip(".").split("\t")[0]
            if only and not (re.search(only, " > ".join(path)) or only == "prepared" and expect.place(STATE, path)):
                continue
            if name.lower() in DELIBERATE_LOWER:
                self.skipped.append(" > ".join(path))
                continue
            if numbered_sibling(path, paths):
                self.sampled += 1
                continue
            if expect.place(STATE, path):
                later.append(path)
                continue
            text = self.one(path, text) or self.ide.dump()
        # The commands that act on a word, a selection or a line of the program, each from the
        # place made for it, after the others: what they change stays out of the ordinary walk.
        for path in sorted(later, key=lambda p: expect.place(STATE, p).rank):
            text = self.prepare(path, expect.place(STATE, path))
            if text:
                self.one(path, text)
        return paths

    def file(self, where):
        return os.path.join(self.r.work, where)

    def prepare(self, path, place):
        """The keyboard in the editor of the place's file, its text as it was opened (what an
        editing command changed in it undone), the caret on the place's line and the place's
        words selected by the keys, as a user makes them. The dump then, or None (a failure
        recorded) when that could not be made."""
        label = " > ".join(path)
        target = self.file(place.where)
        self.rest()
        text = self.ide.dump()
        if target not in E.contents(text):
            if place.where == expect.SOURCE:
                self.ide.open_file(target)
            else:
                self.open_by_dialog(target)
            text = self.ide.wait_for(f"{place.where} in an editor", lambda t: t if target in E.contents(t) else None,
                                     20, fail=False)
            if not text:
                self.r.fail(f"{label}: {place.where} could not be opened")
                return None
        if target not in self.original and (E.contents(text).get(target) or {}).get("modified"):
            # The ordinary commands acted on the program's source while it was in front (Cut To
            # New Document cuts its line): its text as the debugger built it comes back first.
            text = self.undo_all(label, place, target, lambda t: not (E.contents(t).get(target) or {}).get("modified"))
            if not text:
                return None
        self.original.setdefault(target, self.digest(text, target))
        if self.digest(text, target) != self.original[target]:
            if place.where == expect.SOURCE:
                self.r.fail(f"a command before {label} changed the text of {place.where}, which no command may")
            if not self.undo_all(label, place, target, lambda t: self.digest(t, target) == self.original[target]):
                return None
        if not self.ide.go_to_line(target, place.line):
            self.r.fail(f"{label}: the caret could not be put on line {place.line} of {place.where}")
            return None
        if place.clipboard is not None:
            subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=place.clipboard, text=True, timeout=10)
        keys = ["ctrl+Right"] * place.skip + ["ctrl+shift+Right"] * place.select + ["shift+Down"] * place.lines
        if keys:
            road.key(*keys)
        want = place.word if place.word is not None else f"lines {place.line} to {place.line + place.lines - 1}"

        def ready(t):
            shown = road.editor_of(t, target)
            if not shown.get("focus") or shown.get("caret") != place.line + place.lines:
                return None
            if place.word is None:
                return t if "selected=0" not in self.content(t, target).split() else None
            return t if self.selected(t, target) == want else None
        text = self.ide.wait_for(f"{want!r} selected on line {place.line} of {place.where}", ready, 20, fail=False)
        if not text:
            self.r.fail(f"{label}: the keys did not select {want!r} on line {place.line} of {place.where} "
                        f"(selected {self.selected(self.ide.dump(), target)!r}, {self.content(self.ide.dump(), target)})")
            return None
        return text

    def undo_all(self, label, place, target, back):
        """Undo All in the file's editor, the keyboard in it; the dump once back(dump) holds, or
        None (a failure recorded)."""
        self.ide.go_to_line(target, 1)
        self.ide.menu("Edit", "Advanced", "Undo All")
        text = self.ide.wait_for(f"{place.where} as it was opened", lambda t: t if back(t) else None, 20, fail=False)
        if not text:
            self.r.fail(f"{label}: Undo All did not bring {place.where} back: {self.content(self.ide.dump(), target)}")
            return None
        self.rest()
        return self.ide.dump()

    def open_by_dialog(self, target):
        """File > Open File, the file's path typed into the dialog."""
        if not self.ide.menu("File", "Open File"):
            return
        if self.ide.wait_for("the Open File dialog", lambda t: t if road.has_window(t, "QFileDialog") else None, 20):
            road.type_text(target)
            road.key("Return")

    @staticmethod
    def content(text, target):
        return (E.contents(text).get(target) or {}).get("content", "")

    def digest(self, text, target):
        return next((kv for kv in self.content(text, target).split() if kv.startswith("digest=")), None)

    @staticmethod
    def selected(text, target):
        """The one-line text selected in the file's editor ("" when none)."""
        inside = False
        for line in (text or "").splitlines():
            if line.startswith("editor "):
                inside = line[len("editor "):].startswith(target + " caret=")
            elif inside and line.startswith("  selected "):
                return line[len("  selected "):]
            elif not line.startswith("  "):
                inside = False
        return ""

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
                self.chosen_enabled = item["enabled"]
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
        before_title = main_title(before_text)
        before_done = done(before_text)
        files = watched(self.r.work)
        if not self.choose(path):
            self.rest()
            return
        # The IDE's word that it has come back from the command (its handler returned, or waits
        # in a dialog it opened), or a window it opened: what it shows is judged from then on.
        opened, finished = False, False
        text = ""
        deadline = time.time() + COMMAND_BOUND_SECONDS
        while not opened and not finished and time.time() < deadline:
            time.sleep(EFFECT_POLL_SECONDS)
            text = self.ide.dump(5)
            if not text:
                if self.ide.process.poll() is not None:
                    self.r.fail(f"{label} ended the program (status {self.ide.process.returncode})")
                    self.r.finish()
                continue
            opened = bool(E.opened(before_text, text))
            finished = done(text) > before_done
        if not opened and not finished:
            self.r.fail(f"{label} neither opened a window nor finished within {COMMAND_BOUND_SECONDS} s")
        park()
        if STATE != "none" and "hello-cm3" in before_title and "hello-cm3" not in main_title(text or self.ide.dump()):
            self.r.fail(f"{label} closed the example")
        text = self.judge(path, label, before_text, text or self.ide.dump(), files)
        return self.rest(self.wait_idle(text), None if finished else before_done, label)

    def judge(self, path, label, before_text, text, files):
        """The command's expectation asked on fresh dumps until it holds (or the hang bound
        runs out); a command without one fails by name. The last dump read is returned."""
        expected = expect.lookup(STATE, path)
        seen = E.Seen(path, STATE, before_text, text, {"work": self.r.work, "files": files,
                                                       "enabled": getattr(self, "chosen_enabled", True)})
        changed = E.summary(before_text, text)
        if expected is None:
            self.r.fail(f"{label} has no expectation of what it does in the {STATE} state "
                        f"(it {', '.join(changed) or 'showed nothing'})")
            self.dead.append(label)
            return text
        wrong = expected(seen)
        deadline = time.time() + EXPECT_BOUND_SECONDS
        while wrong and time.time() < deadline and not getattr(expected, "reason", None):
            time.sleep(EFFECT_POLL_SECONDS)
            seen.after = self.ide.dump(5) or seen.after
            wrong = expected(seen)
        changed = E.summary(before_text, seen.after)
        for key, value in E.setting_changes(before_text, seen.after):
            self.settings[key] = (value, label)
        if wrong:
            self.dead.append(label)
            self.r.fail(f"{label} {wrong} (it {', '.join(changed) or 'showed nothing'})")
            self.r.screenshot("wrong-" + re.sub(r"[^A-Za-z0-9]+", "-", label)[:60])
        elif getattr(expected, "reason", None):
            self.skipped.append(f"{label} (shows nothing: {expected.reason})")
        else:
            self.did.append((label, ", ".join(changed) or "as expected"))
        return seen.after



# The options the walk's commands set, checked in the settings file at the end (the others it
# writes, such as window places and histories, move again as the walk goes on and at the exit).
OPTIONS = (r"^Text Editor/Find/|^Environment/Build/|^Environment/General/Status Bar/|^Environment/Status Bar$|"
           r"^Environment/Dock Window|/Dock Toolbar$|^Environment/Browser/Text Size$")


def stored_settings(user):
    """The settings file's entries below the user folder: key -> stored text."""
    import xml.etree.ElementTree as ElementTree
    found = {}
    for folder, _, names in os.walk(user):
        if "settings.xml" in names:
            try:
                root = ElementTree.parse(os.path.join(folder, "settings.xml")).getroot()
            except ElementTree.ParseError as error:
                r.fail(f"the settings file in {folder} is not well-formed: {error}")
                continue
            for entry in root.iter("setting"):
                found[entry.get("name")] = (entry.text or "").replace("\n", "\\n").replace("\t", " ")
    return found


# The desktop's file manager is started as xdg-open: the IDE gets a PATH without it, so the
# commands that show a folder say that none starts (as the web links say of the browser).
NO_FILE_MANAGER = {"PATH": os.pathsep.join(d for d in os.environ.get("PATH", "").split(os.pathsep)
                                           if d and not os.path.exists(os.path.join(d, "xdg-open")))}


def enter_state(r):
    if STATE == "none":
        return r.start_ide(env=NO_FILE_MANAGER)
    ide = r.start_ide(r.copy_example("hello-cm3"), env=NO_FILE_MANAGER)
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
    # The copy of the program's source the prepared editing commands act on, outside the solution.
    os.makedirs(os.path.dirname(os.path.join(r.work, expect.COPY)), exist_ok=True)
    shutil.copyfile(os.path.join(r.work, expect.SOURCE), os.path.join(r.work, expect.COPY))
    return ide


r = road.Road(tools=("xdotool", "import", "xclip"))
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
if STATE != "none":
    # No command wrote the example's source: the editing commands acted on the document in front.
    with open(os.path.join(r.source, "examples", expect.SOURCE), "rb") as f, \
            open(os.path.join(r.work, expect.SOURCE), "rb") as g:
        r.check(f.read() == g.read(), f"the walk's commands changed {expect.SOURCE} on disk")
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
        # What the walked commands wrote to the settings is in the settings file the exit wrote.
        if status == 0:
            stored = stored_settings(ide.user)
            options = {k: v for k, v in walk.settings.items() if re.search(OPTIONS, k)}
            for key, (value, label) in sorted(options.items()):
                held = stored.get(key)
                if held != value:
                    r.fail(f"{label} set {key} to {'its default' if value is None else repr(value)}, but the "
                           f"settings file holds {'nothing' if held is None else repr(held)}")
            print(f"  {len(options)} options set by the walk's commands, each as the settings file holds it",
                  flush=True)
r.finish()
