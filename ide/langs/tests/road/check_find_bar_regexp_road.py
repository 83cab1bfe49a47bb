#!/usr/bin/env python3
"""The incremental find bar (Ctrl+F) searches as the Search menu's Regular Expression Matching
says, in the real IDE on a copy of the hello-cm3 example whose main.c starts with a comment of
three words that the expression "functio." matches (and no literal "functio."), main.c open with
a word selected:

- with Regular Expression Matching off (as a new user has it), "functio." typed into the bar
  finds nothing ("No match");
- Search > Regular Expression Matching clicked (the menu then shows it checked): "functio."
  typed into the bar selects the first match, "1 of N", N the count Python's re gives over the
  file ignoring case; Tab steps to the second match, "2 of N";
- an expression that does not compile ("functio(") says "Invalid expression";
- the IDE closed: the user's settings keep Use RegExp on.
"""
import glob
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c, encoding="utf-8") as f:
    source = f.read()
source = "/* one function, two Functions, a functional one */\n" + source
with open(main_c, "w", encoding="utf-8") as f:
    f.write(source)
EXPRESSION = "functio."
r.check(EXPRESSION not in source, "the file holds the expression's text literally")
# The oracle: Python's re, ignoring case, over each line.
matches = [(n + 1, m.group(0)) for n, line in enumerate(source.splitlines())
           for m in re.finditer(EXPRESSION, line, re.I)]
r.check(len(matches) == 3, f"Python's re finds {matches}")
ide = r.start_ide(solution)
BAR = "CodeEditFindIncrementalDialog"


def bar_field(text):
    for line in road.window_lines(text, class_name=BAR) or []:
        m = re.match(r"  field \S+ (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            return m.group(1), m.group(2)
    return None


def selected(text):
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(f"editor {main_c} "):
            for follow in lines[i + 1:]:
                if not follow.startswith("  "):
                    break
                if follow.startswith("  selected "):
                    return follow[len("  selected "):]
    return None


def open_bar():
    ide.go_to_line(main_c, 1)
    road.key("Home")
    road.key("ctrl+f")
    return ide.wait_for("the find bar", lambda t: t if bar_field(t) else None, 20)


def type_into_bar(text, status, what):
    road.key("ctrl+a")
    road.type_text(text)
    shown = ide.wait_for(what, lambda t: t if (bar_field(t) or ("", ""))[0] == text
                         and (bar_field(t) or ("", ""))[1] == status else None, 10, fail=False)
    r.check(shown, f"{text!r} in the find bar shows {bar_field(ide.last)}, not the status {status!r} ({what})")
    return shown


ide.open_file(main_c)
ide.go_to_line(main_c, 26)
road.key("ctrl+shift+Right")

# Off, as it starts: the text is searched literally.
if open_bar():
    type_into_bar(EXPRESSION, "No match", "no literal match")
    road.key("Escape")
    ide.wait_for("the bar closed", lambda t: not road.has_window(t, BAR), 10)

# On, by the Search menu.
if ide.menu("Search", "Regular Expression Matching"):
    items = ide.open_menu("Search") or []
    item = next((i for i in items if road.plain(i["text"]) == "Regular Expression Matching"), None)
    r.check(item and item["checked"], f"Search > Regular Expression Matching after a click: {item}")
    ide.close_menus()
    if open_bar():
        first = type_into_bar(EXPRESSION, f"1 of {len(matches)}", "the first match")
        r.screenshot("regexp-first")
        if first:
            r.check(selected(first) == matches[0][1], f"the first match selects {selected(first)!r}, not {matches[0][1]!r}")
            road.key("Tab")
            second = ide.wait_for("Tab to the second match",
                                  lambda t: t if (bar_field(t) or ("", ""))[1] == f"2 of {len(matches)}" else None, 10)
            r.check(second and selected(second) == matches[1][1],
                    f"Tab selects {selected(ide.last)!r} with {bar_field(ide.last)}, not {matches[1][1]!r} (2 of {len(matches)})")
        type_into_bar("functio(", "Invalid expression", "an expression that does not compile")
        r.screenshot("regexp-invalid")
        road.key("Escape")
        ide.wait_for("the bar closed", lambda t: not road.has_window(t, BAR), 10)

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
saved = ""
for path in glob.glob(os.path.join(ide.user, "**", "*.xml"), recursive=True):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if "Use RegExp" in text:
        saved += text
m = re.search(r"<[^>]*Find/Use RegExp[^>]*>[^<]*|Find/Use RegExp[^\n]{0,80}", saved)
r.check(m and re.search(r"true|1|yes", m.group(0), re.I),
        f"the settings files keep no Use RegExp on: {m.group(0) if m else 'no Use RegExp setting'}")
r.finish()
