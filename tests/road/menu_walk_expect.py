"""What a command of the menu walk must do, as a user sees it or as it lands on disk, and a short
account of what the windows show changed (for the walk's messages).

An expectation is a callable given a Seen (the dumps before and after the command, its path,
the walk's state and folders) that returns None when the command did what it must, or a short
text of what is wrong. The walk asks it again on fresh dumps until it holds or the command's
hang bound runs out, so a command that finishes its work after it returned is judged on its work.
"""
import os
import re

import road


# --- reading the dump's lines that the walk judges by ----------------------------------------

def said(text):
    """The count of the program's own status-bar messages (never a status tip) and the latest
    of them, oldest first."""
    m = re.search(r"^status-said-count (\d+)$", text or "", re.M)
    return (int(m.group(1)) if m else -1,
            [l[len("status-said "):] for l in (text or "").splitlines() if l.startswith("status-said ")])


def new_said(before, after):
    """The messages the program showed between the two dumps."""
    (a, _), (b, texts) = said(before), said(after)
    if a < 0 or b <= a:
        return []
    return texts[-min(b - a, len(texts)):]


def docks(text):
    """The visible dock windows by caption: whether the keyboard is in each."""
    found, current = {}, None
    for line in (text or "").splitlines():
        if line.startswith("dock "):
            caption = line.split(" ", 2)[2] if line.count(" ") >= 2 else ""
            current = caption
            found[caption] = False
            continue
        if current is not None and line == "  hidden":
            found.pop(current, None)
            current = None
        elif current is not None and line == "  focused":
            found[current] = True
        elif not line.startswith("  "):
            current = None
    return found


def toolbars(text):
    found = {}
    for line in (text or "").splitlines():
        m = re.match(r"toolbar (.*) \| (.*) \| (shown|hidden)$", line)
        if m:
            found[m.group(2) or m.group(1)] = m.group(3) == "shown"
    return found


def marks(text):
    """The menu bar's check items by their path of plain texts: True when checked."""
    found = {}
    for line in (text or "").splitlines():
        m = re.match(r"mark (.*) = ([01])$", line)
        if m:
            found[tuple(road.plain(p) for p in m.group(1).split(" > "))] = m.group(2) == "1"
    return found


def fields(text):
    found = {}
    for line in (text or "").splitlines():
        m = re.match(r"statusfield (\S+) \| (.*)$", line)
        if m:
            found[m.group(1)] = m.group(2)
    return found


def contents(text):
    """The editors (with a file) by path: their content line (lines, digest, column, selection,
    top line), caret line and whether they hold unsaved edits."""
    found, current = {}, None
    for line in (text or "").splitlines():
        m = re.match(r"editor (.*) caret=(-?\d+) execution=(-?\d+) @", line)
        if m:
            current = found[m.group(1)] = {"caret": int(m.group(2)), "execution": int(m.group(3)), "content": "",
                                           "modified": False, "bookmarks": ""}
            continue
        if current is None:
            continue
        if line.startswith("  content "):
            current["content"] = line[len("  content "):]
        elif line == "  modified":
            current["modified"] = True
        elif line.startswith("  bookmarks "):
            current["bookmarks"] = line
        elif not line.startswith("  "):
            current = None
    return found


def main_title(text):
    return next((t for c, t in road.windows(text or "") if c == "ARMDravoOmbrelWindow"), "")


def top_windows(text):
    return [w for w in road.windows(text or "") if w[0] != "ARMDravoOmbrelWindow"]


def opened(before, after):
    was = top_windows(before)
    return [w for w in top_windows(after) if w not in was]


def summary(before, after):
    """What changed between the two dumps, in a few words each."""
    out = [f"opened {c} {t!r}" for c, t in opened(before, after)]
    out += [f"said {t!r}" for t in new_said(before, after)]
    if main_title(before) != main_title(after):
        out.append(f"titled {main_title(after)!r}")
    d0, d1 = docks(before), docks(after)
    out += [f"showed {c}" for c in d1 if c not in d0]
    out += [f"hid {c}" for c in d0 if c not in d1]
    out += [f"focused {c}" for c in d1 if d1[c] and not d0.get(c)]
    t0, t1 = toolbars(before), toolbars(after)
    out += [f"{'showed' if t1[n] else 'hid'} tool bar {n}" for n in t1 if n in t0 and t0[n] != t1[n]]
    m0, m1 = marks(before), marks(after)
    out += [f"marked {' > '.join(p)} {int(m1[p])}" for p in m1 if p in m0 and m0[p] != m1[p]]
    f0, f1 = fields(before), fields(after)
    out += [f"field {n} {'shown' if n in f1 else 'hidden'}" for n in set(f0) ^ set(f1)]
    out += [f"set {k}" for k, _ in setting_changes(before, after)]
    e0, e1 = contents(before), contents(after)
    out += [f"editor {os.path.basename(p)} opened" for p in e1 if p not in e0]
    out += [f"editor {os.path.basename(p)} closed" for p in e0 if p not in e1]
    for p in e1:
        if p in e0 and e0[p] != e1[p]:
            what = [k for k in ("caret", "modified", "bookmarks", "execution") if e0[p][k] != e1[p][k]]
            c0, c1 = (dict(kv.split("=", 1) for kv in e[p]["content"].split()) for e in (e0, e1))
            what += [k for k in c1 if c0.get(k) != c1[k]]
            out.append(f"editor {os.path.basename(p)} {'+'.join(what)}")
    return out


# --- the expectations -------------------------------------------------------------------------

class Seen:
    """What a judgement reads: the dumps before and after, the command and the walk's place."""

    def __init__(self, path, state, before, after, folders):
        self.path, self.state, self.before, self.after, self.folders = path, state, before, after, folders


def opens(cls=None, title=None):
    """A new top-level window of that class (exactly) whose title holds or matches title."""
    def check(s):
        for c, t in opened(s.before, s.after):
            if (cls is None or c == cls) and (title is None or title in t or re.search(title, t)):
                return None
        return f"opened no window{' ' + cls if cls else ''}{' titled ' + repr(title) if title else ''}"
    return check


def box(text):
    """A message box (or small dialog) whose texts hold text (a regular expression)."""
    def check(s):
        if opened(s.before, s.after) and re.search(text, road.box_text(s.after) + " " + " ".join(
                f"{m} {i}" for m, i in road.messages(s.after))):
            return None
        return f"showed no box saying {text!r}"
    return check


def says(pattern):
    """The program's own status-bar message (not a status tip) matching the pattern."""
    def check(s):
        texts = new_said(s.before, s.after)
        if any(re.search(pattern, t) for t in texts):
            return None
        return f"said no {pattern!r} in the status bar (said {texts})"
    return check


def dock(caption):
    """The dock window shown, or brought to the keyboard when it showed already."""
    def check(s):
        d0, d1 = docks(s.before), docks(s.after)
        if caption in d1 and (caption not in d0 or d1[caption]):
            return None
        if caption in d1:
            return f"left the {caption} window as it was (shown, the keyboard elsewhere)"
        return f"showed no {caption} window"
    return check


def kept_shown(caption):
    """A tool window's Show command while it shows already: the window stays shown and the
    keyboard stays where it was (Show never takes the keyboard; Focus does)."""
    def check(s):
        d0, d1 = docks(s.before), docks(s.after)
        if caption not in d0:
            return f"found the {caption} window hidden"
        if caption not in d1:
            return f"hid the {caption} window"
        if road.focus(s.before) != road.focus(s.after):
            return f"moved the keyboard from {road.focus(s.before)!r} to {road.focus(s.after)!r}"
        return None
    return check


def hides(caption):
    def check(s):
        return None if caption in docks(s.before) and caption not in docks(s.after) else f"did not hide {caption}"
    return check


def toolbar(title):
    """The main window's tool bar of that title shown or hidden (the other of what it was)."""
    def check(s):
        t0, t1 = toolbars(s.before), toolbars(s.after)
        return None if title in t0 and title in t1 and t0[title] != t1[title] else f"left the {title} tool bar as it was"
    return check


def toolbars_all(shown):
    def check(s):
        t1 = toolbars(s.after)
        wrong = [n for n, v in t1.items() if v != shown]
        return None if t1 and not wrong else f"left tool bars {'hidden' if shown else 'shown'}: {wrong}"
    return check


def field(name):
    """The status bar's field shown or hidden (the other of what it was)."""
    def check(s):
        return None if (name in fields(s.before)) != (name in fields(s.after)) else f"left the {name} field as it was"
    return check


def mark(then=None):
    """The command's own check mark toggled, and what it controls changed (then)."""
    def check(s):
        key = tuple(road.plain(p) for p in s.path)
        m0, m1 = marks(s.before), marks(s.after)
        if key not in m0 or key not in m1:
            return "is no check item"
        if m0[key] == m1[key]:
            return f"kept its mark {'on' if m1[key] else 'off'}"
        return then(s) if then else None
    return check


def checked(then=None):
    """A radio item: its mark on afterwards (one of a group), and what it controls changed."""
    def check(s):
        key = tuple(road.plain(p) for p in s.path)
        if not marks(s.after).get(key):
            return "is not marked afterwards"
        return then(s) if then else None
    return check


def editor(*what):
    """An editor's content line changed in those parts (text digest "digest", "column",
    "selected", "top", "lines", "whitespace" drawn), its caret line ("caret"), its bookmarks ("bookmarks") or its
    unsaved state ("modified"); any of them when none is named."""
    def check(s):
        e0, e1 = contents(s.before), contents(s.after)
        for p, now in e1.items():
            was = e0.get(p)
            if not was:
                continue
            parts0 = dict(kv.split("=", 1) for kv in was["content"].split())
            parts1 = dict(kv.split("=", 1) for kv in now["content"].split())
            names = what or ("digest", "column", "selected", "top", "lines", "caret", "bookmarks", "modified")
            for n in names:
                if n in ("caret", "bookmarks", "modified", "execution"):
                    if was[n] != now[n]:
                        return None
                elif parts0.get(n) != parts1.get(n):
                    return None
        return f"changed no editor's {'/'.join(what) or 'text or caret'}"
    return check


def new_editor(named=None):
    """A document opened in a new editor (with a file) or window."""
    def check(s):
        e0, e1 = contents(s.before), contents(s.after)
        fresh = [p for p in e1 if p not in e0]
        if any(named is None or re.search(named, os.path.basename(p)) for p in fresh):
            return None
        titles = [t for c, t in opened(s.before, s.after)]
        if named is None and titles:
            return None
        return f"opened no editor{' of ' + named if named else ''}"
    return check


def closes_editor():
    def check(s):
        e0, e1 = contents(s.before), contents(s.after)
        return None if any(p not in e1 for p in e0) else "closed no editor"
    return check


def titled(pattern):
    def check(s):
        t = main_title(s.after)
        return None if main_title(s.before) != t and re.search(pattern, t) else f"did not title the window {pattern!r}"
    return check


def lines_change(prefix, within=None):
    """The dump's lines that start with prefix (inside the dock window within, when given)
    changed."""
    def pick(text):
        lines = road.section(text, within) if within else (text or "").splitlines()
        return [l for l in lines if l.lstrip().startswith(prefix)]
    def check(s):
        return None if pick(s.before) != pick(s.after) else f"changed no {prefix.strip()} lines" + \
            (f" of {within}" if within else "")
    return check


def file_changed(relative):
    """A file below the walk's work folder (its path relative to it) written since the command
    was chosen: its time or size moved."""
    def check(s):
        path = os.path.join(s.folders["work"], relative)
        was = s.folders["files"].get(relative)
        try:
            st = os.stat(path)
            now = (st.st_mtime_ns, st.st_size)
        except OSError:
            now = None
        return None if now and now != was else f"did not write {relative}"
    return check


def any_of(*checks):
    def check(s):
        wrong = [c(s) for c in checks]
        return None if any(w is None for w in wrong) else " and ".join(wrong)
    return check


def all_of(*checks):
    def check(s):
        return next((w for w in (c(s) for c in checks) if w), None)
    return check


def nothing(reason):
    """A command that rightly shows nothing in this state (the reason is printed): it must not
    show anything either, so the entry goes once it does."""
    def check(s):
        # A menu built afresh each time it opens shows its marks then; the mark of the item
        # chosen in the last one shown is no sign.
        # Settings written are not what a user sees (window places, histories written by the
        # IDE's own timers among them).
        changed = [c for c in summary(s.before, s.after) if not c.startswith(("marked ", "set "))]
        return f"is listed as showing nothing ({reason}) but {changed}: take it off the list" if changed else None
    check.reason = reason
    return check


def disabled_then(reason):
    """A command enabled when the walk began that is rightly disabled by the time it is chosen
    (the reason is printed): its item shows disabled then, and choosing it shows nothing."""
    quiet = nothing(reason)

    def check(s):
        if s.folders.get("enabled", True):
            return f"is enabled when chosen, though listed as disabled by then ({reason})"
        return quiet(s)
    check.reason = "disabled by then: " + reason
    return check


def setting_changes(before, after):
    """The settings changed between the two dumps, as (key, stored text)."""
    def read(text):
        m = re.search(r"^setting-changes (\d+)$", text or "", re.M)
        lines = [l[len("setting-changed "):] for l in (text or "").splitlines() if l.startswith("setting-changed ")]
        return (int(m.group(1)) if m else -1), lines
    (a, _), (b, lines) = read(before), read(after)
    if a < 0 or b <= a:
        return []
    changes = []
    for line in lines[-min(b - a, len(lines)):]:
        if " = " in line:
            changes.append(tuple(line.split(" = ", 1)))
        else:
            changes.append((line[:-len(" (removed)")] if line.endswith(" (removed)") else line, None))
    return changes


def setting(key):
    """A setting whose key holds key (a regular expression) written by the command; the walk
    checks at its end that the settings file on disk holds the last value written."""
    def check(s):
        changed = setting_changes(s.before, s.after)
        if any(re.search(key, k) for k, _ in changed):
            return None
        return f"wrote no setting {key!r} (wrote {[k for k, _ in changed]})"
    return check
