#!/usr/bin/env python3
"""Combo box lists and dialogs on the screen, in the real IDE on a copy of the hello-serve
example: the tool bar's active project, configuration and perspective boxes open, by a click,
a list under the box in which every row fits (its width at least the width each row needs) and
which lies on the screen; Project > Configurations... opens the Project Manager inside the
screen, its View box's list fits its rows too, and in its Properties view (chosen from that
list by a click) the dialog, its OK and its Cancel button stay on the screen. Screenshots of
each list and of the dialog go into the work directory."""
import re

import road

r = road.Road()
ide = r.start_ide(r.copy_example("hello-serve"))


def tops(text):
    """The top-level windows: a list of dicts with class, title, frame and screen (x, y, w, h)
    and, for an open combo list, the rows' (text, needed width, place) and the list's width."""
    found = []
    for line in text.splitlines():
        m = re.match(r"window (\S+) ?(.*)$", line)
        if m:
            found.append({"class": m.group(1), "title": m.group(2), "rows": [], "list": None, "buttons": {},
                          "combos": {}})
            continue
        if not found:
            continue
        top = found[-1]
        m = re.match(r"frame (-?\d+) (-?\d+) (\d+) (\d+) screen (-?\d+) (-?\d+) (\d+) (\d+)$", line)
        if m:
            n = [int(g) for g in m.groups()]
            top["frame"], top["screen"] = tuple(n[:4]), tuple(n[4:])
        m = re.match(r"list (\d+)$", line)
        if m:
            top["list"] = int(m.group(1))
        m = re.match(r"  listrow (.*) \| (\d+) @(-?\d+),(-?\d+)$", line)
        if m:
            top["rows"].append((m.group(1), int(m.group(2)), (int(m.group(3)), int(m.group(4)))))
        m = re.match(r"button (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            top["buttons"][road.plain(m.group(1))] = (int(m.group(2)), int(m.group(3)))
        m = re.match(r"combo (\S*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            top["combos"][m.group(1)] = (m.group(2), (int(m.group(3)), int(m.group(4))))
    return found


def inside(frame, screen):
    x, y, w, h = frame
    sx, sy, sw, sh = screen
    return x >= sx and y >= sy and x + w <= sx + sw and y + h <= sy + sh


def combo(text, window_class, name):
    for top in tops(text):
        if top["class"] == window_class and name in top["combos"]:
            return top["combos"][name]
    return None


def open_list():
    return ide.wait_for("a combo box list to open",
                        lambda t: next((w for w in tops(t) if w["class"] == "QComboBoxPrivateContainer"), None), 10)


def check_list(what, shot):
    """The open list: every row fits and the list lies on the screen; the list, or None."""
    lst = open_list()
    if not lst:
        return None
    r.screenshot(shot)
    if not lst["rows"]:
        r.fail(f"the {what} list opened without rows")
    needed = max((width for _, width, _ in lst["rows"]), default=0)
    r.check(lst["list"] is not None and lst["list"] >= needed,
            f"the {what} list is {lst['list']} pixels wide, its widest row needs {needed}: "
            f"{[(t, w) for t, w, _ in lst['rows']]}")
    r.check(inside(lst["frame"], lst["screen"]), f"the {what} list {lst['frame']} is not on the screen {lst['screen']}")
    return lst


def close_list():
    road.key("Escape")
    ide.wait_for("the combo box list to close",
                 lambda t: not any(w["class"] == "QComboBoxPrivateContainer" for w in tops(t)), 10)


# The tool bar's boxes.
for what, name in (("active project", "build-active-project-combo:flat"),
                   ("configuration", "build-configuration-combo:flat"),
                   ("perspective", "active-perspective-combo::gradient")):
    found = combo(ide.dump(), "ARMDravoOmbrelWindow", name)
    if not found:
        r.fail(f"the main window shows no {what} box ({name})")
        continue
    road.click(*found[1])
    check_list(what, "list-" + what.replace(" ", "-"))
    close_list()

# The Project Manager, then its Properties view chosen from the View box's list.
if ide.menu("Project", "Configurations..."):
    dialog = ide.wait_for("the Project Manager",
                          lambda t: next((w for w in tops(t) if w["title"] == "Project Manager"), None))
    if dialog:
        r.check(inside(dialog["frame"], dialog["screen"]),
                f"the Project Manager {dialog['frame']} is not on the screen {dialog['screen']}")
        view = dialog["combos"].get("project-manager-view-combo:flat")
        if not view:
            r.fail(f"the Project Manager shows no View box: {sorted(dialog['combos'])}")
        else:
            road.click(*view[1])
            lst = check_list("Project Manager's View", "list-project-manager-view")
            row = next((at for text, _, at in (lst["rows"] if lst else []) if text == "Properties"), None)
            if row is None:
                r.fail("the View list has no Properties row")
                close_list()
            else:
                road.click(*row)
                shown = ide.wait_for("the Properties view", lambda t: next(
                    (w for w in tops(t) if w["title"] == "Project Manager"
                     and w["combos"].get("project-manager-view-combo:flat", ("",))[0] == "Properties"), None))
                if shown:
                    r.screenshot("project-manager-properties")
                    r.check(inside(shown["frame"], shown["screen"]),
                            f"the Project Manager in its Properties view {shown['frame']} is not on the screen "
                            f"{shown['screen']}")
                    sx, sy, sw, sh = shown["screen"]
                    for button in ("OK", "Cancel"):
                        at = shown["buttons"].get(button)
                        r.check(at is not None and sx <= at[0] < sx + sw and sy <= at[1] < sy + sh,
                                f"the Project Manager's {button} button is at {at}, off the screen {shown['screen']}")
                    at = shown["buttons"].get("Cancel")
                    if at:
                        road.click(*at)
                        ide.wait_for("the Project Manager to close",
                                     lambda t: not any(w["title"] == "Project Manager" for w in tops(t)), 10)

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
