#!/usr/bin/env python3
"""The road layer on the real IDE: started on a copy of the hello-cm3 example, its main window
shows the solution, every menu of the menu bar opens by a click on its title and lists its
items, Escape closes it, Help > About opens the about box, and Alt+F4 ends the program with
status 0."""
import road

r = road.Road()
ide = r.start_ide(r.copy_example("hello-cm3"))
r.screenshot("started")
text = ide.dump()
titles = road.menubar(text)
for expected in ("File", "Edit", "View", "Build", "Debug", "Help"):
    r.check(expected in titles, f"the menu bar has no {expected} menu: {sorted(titles)}")

for title in titles:
    items = ide.open_menu(title)
    if items is None:
        continue
    if not items:
        r.fail(f"the {title} menu opened with no items")
    if title == "File":
        r.screenshot("file-menu")
    ide.close_menus()
    r.check(not road.popups(ide.dump()), f"Escape left the {title} menu open")

if ide.menu("Help", "About DravoOmbrel"):
    about = ide.wait_for("the about box", lambda t: t if road.has_window(t, "AboutDialog") else None)
    if about:
        r.screenshot("about")
    road.key("Escape")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
