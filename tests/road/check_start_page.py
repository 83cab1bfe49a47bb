#!/usr/bin/env python3
"""The start page's links and buttons reach the main window's commands, and its lists are the
window's histories: after a first start on the hello-cm3 example, a second start with no solution
lists hello-cm3 among the start page's recent projects; "Create a new project" opens the new
project dialog; "Manage projects" brings the Recent Projects window forward with the keyboard in
it; "Manage packages" opens the package manager; "Open an existing project" opens the "Open
Solution" chooser, and the solution typed there opens."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
user = os.path.join(r.work, "user")


def page_links(text):
    """The start page's links and buttons by their text: (enabled, place). (They have no names,
    so road.tools, which keys by name, would keep only one.)"""
    found = {}
    for line in road.section(text, "Dashboard"):
        m = re.match(r"  tool \S* \| (.+) \| (enabled|disabled) @(-?\d+),(-?\d+)$", line)
        if m:
            found[road.plain(m.group(1))] = (m.group(2) == "enabled", (int(m.group(3)), int(m.group(4))))
    return found


def click_link(ide, name):
    """Clicks the start page's link or button of that text; False (a failure recorded) when the
    page does not show it."""
    links = ide.wait_for(f"the start page's {name!r}", lambda t: page_links(t) if name in page_links(t) else None, 20)
    if not links:
        return False
    enabled, at = links[name]
    if not r.check(enabled, f"the start page's {name!r} is disabled"):
        return False
    road.click(*at)
    return True


# A first start on the example puts it among the recent projects.
first = r.start_ide(solution, user=user)
r.check(first.exit() == 0, f"the first start did not end with status 0: {first.errors()}")
first.kill()

# The second start opens no solution by itself, so the page is all there is.
ide = r.start_ide(user=user, args=("-set-setting", "Environment/Startup Action=No"))
r.milestone("started with no solution")
ide.wait_for("the start page listing hello-cm3 among its projects",
                     lambda t: page_links(t) if any("hello-cm3" in name for name in page_links(t)) else None, 30)
r.screenshot("start-page")

# Create a new project: the new project dialog over the window.
if click_link(ide, "Create a new project"):
    if ide.wait_for("the new project dialog", lambda t: road.has_window(t, class_name="NewProjectDialog"), 15):
        road.key("Escape")
        ide.wait_for("the new project dialog to close", lambda t: not road.has_window(t, class_name="NewProjectDialog"), 10)

# Manage projects: the Recent Projects window with the keyboard.
if click_link(ide, "Manage projects"):
    ide.wait_for("the Recent Projects window with the keyboard",
                 lambda t: "  focused" in road.section(t, "Recent Projects"), 15)

# Manage packages: the package manager.
if click_link(ide, "Manage packages"):
    if ide.wait_for("the package manager", lambda t: road.has_window(t, class_name="PackageManagerDialog"), 15):
        road.key("Escape")
        ide.wait_for("the package manager to close", lambda t: not road.has_window(t, class_name="PackageManagerDialog"), 10)

# Open an existing project: the window's solution chooser, and the solution chosen opens (the
# link that was clicked is replaced on the page as the project becomes the newest).
if click_link(ide, "Open an existing project"):
    if ide.wait_for("the Open Solution chooser", lambda t: road.has_window(t, title="Open Solution"), 15):
        road.type_text(solution)
        road.key("Return")
        ide.wait_for("the main window on hello-cm3",
                     lambda t: any(c == "ARMDravoOmbrelWindow" and title.startswith("hello-cm3")
                                   for c, title in road.windows(t)), 30)
        ide.activate()
        ide.wait_for("the start page still offering Open an existing project",
                     lambda t: "Open an existing project" in page_links(t), 15)

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()}")
r.finish()
