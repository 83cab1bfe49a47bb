#!/usr/bin/env python3
"""View menu commands of places and windows, used by the mouse in the real IDE on a copy of the
hello-cm3 example with main.c and startup.s open, as a user does:

- View > Remember Location on line 10 and on line 40 of main.c (the status bar names each),
  then View > Navigate Back takes the caret to line 10 and Navigate Forward to line 40 again;
- View > Go To Address Bar is disabled while the layout shows no address bar;
- View > Dock Windows: of Single Document Button and Document Buttons only the one of the other
  mode is enabled; after Document Buttons (the editors' group then shows a button per document,
  seen in the screenshots) only Single Document Button is enabled;
- View > Outline > Refresh Preview with the Outline window never opened: the Outline window
  shows, on its preview.

    check_navigation_commands_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
ide = r.start_ide(solution)
ide.open_file(os.path.join(folder, "startup.s"))
if not ide.open_file(main_c):
    r.finish()


def view_items(*path):
    """The items of a View submenu (or of View itself), by their plain texts."""
    items = ide.open_menu("View") or []
    for name in path:
        entry = next((i for i in items if i["text"].rstrip(".") == name), None)
        if not r.check(entry, f"View > {' > '.join(path)}: no {name!r}"):
            ide.close_menus()
            return {}
        road.move(*entry["at"])
        items = ide.wait_for(f"the submenu {name}", lambda t: next((e for n, e in road.popups(t) if n == name), None),
                             10) or []
    ide.close_menus()
    return {i["text"].rstrip("."): i for i in items if i["text"]}


def caret(text):
    return (road.editors(text).get(main_c) or {}).get("caret")


# Remember Location.
for line in (10, 40):
    ide.go_to_line(main_c, line)
    ide.menu("View", "Remember Location")
    said = ide.wait_for(f"the status bar to name line {line}",
                        lambda t: t if road.status(t) == f"Remembered main.c, line {line}" else None, 10)
    r.check(said, f"View > Remember Location on line {line}: the status bar says {road.status(ide.last)!r}")
ide.menu("View", "Navigate Back")
r.check(ide.wait_for("the caret back on line 10", lambda t: caret(t) == 10, 10),
        f"View > Navigate Back left the caret on line {caret(ide.last)}, not 10")
ide.menu("View", "Navigate Forward")
r.check(ide.wait_for("the caret forward on line 40", lambda t: caret(t) == 40, 10),
        f"View > Navigate Forward left the caret on line {caret(ide.last)}, not 40")

# Go To Address Bar has no address bar to go to in this layout.
shown = "AddressComboBox" in ide.dump()
address = view_items().get("Go To Address Bar")
if address and not address["enabled"]:
    # The status line tells why while the pointer is on the entry.
    items = ide.open_menu("View") or []
    entry = next((i for i in items if i["text"] == "Go To Address Bar"), None)
    if entry:
        road.move(*entry["at"])
        r.check(ide.wait_for("the reason on the status line",
                             lambda t: road.status(t) == "No address bar is shown in this layout", 5),
                f"with Go To Address Bar under the pointer the status line says {road.status(ide.last)!r}")
    ide.close_menus()
r.check(address and address["enabled"] == shown,
        f"View > Go To Address Bar is {'enabled' if address and address['enabled'] else 'disabled'} with the "
        f"address bar {'shown' if shown else 'not shown'}")

# The document button modes.
docks = view_items("Dock Windows")
single, buttons = docks.get("Single Document Button"), docks.get("Document Buttons")
if r.check(single and buttons, f"View > Dock Windows lists {sorted(docks)}"):
    r.check(not single["enabled"] and buttons["enabled"],
            f"in the single-button mode Single Document Button is enabled={single['enabled']}, Document Buttons "
            f"enabled={buttons['enabled']} (only the other mode expected)")
    r.screenshot("single-document-button")
    ide.menu("View", "Dock Windows", "Document Buttons")
    ide.wait_for("the mode to change", lambda t: t, 2)
    r.screenshot("document-buttons")
    docks = view_items("Dock Windows")
    r.check(docks.get("Single Document Button", {}).get("enabled") and
            not docks.get("Document Buttons", {}).get("enabled", True),
            "after Document Buttons the Dock Windows menu does not offer Single Document Button alone")

# Refresh Preview with the Outline window never opened.
r.check(not any(l.startswith("dock ") and l.endswith(" Outline") for l in ide.dump().splitlines()),
        "the Outline window shows before Refresh Preview")
ide.menu("View", "Outline", "Refresh Preview")
outline = ide.wait_for("the Outline window", lambda t: t if any(l.startswith("dock ") and l.endswith(" Outline")
                                                              for l in t.splitlines()) else None, 10)
r.screenshot("refresh-preview")
r.check(outline, "View > Outline > Refresh Preview did not show the Outline window")
preview = view_items("Outline").get("Preview View")
r.check(preview and preview["checked"], f"after Refresh Preview the Outline window is not on its preview: {preview}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
