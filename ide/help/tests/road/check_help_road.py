#!/usr/bin/env python3
"""The help of the real IDE, started on a copy of the hello-cm3 example from the build tree:

- Help > Contents shows the help's table of contents: the titles of the generated pages, in the
  order of the definition file and the tables of contents dravohtml wrote (read here with
  Python's XML parser, following the includes).
- Clicking a page shows it in the browser: the dump names the page's title and file.
- The search box finds pages by their words: "breakpoint" and Return list exactly the pages
  that hold the word (counted here from the page files: markup dropped, entities decoded, words
  split as the help splits them), the most hits first, and the first result opens its page.
- F1 in the Project Explorer opens the Project Explorer's page; F1 in the code editor on a
  selected word opens the page that holds the word most often.
"""
import collections
import os
import re
import time
import xml.etree.ElementTree as ElementTree

import road

r = road.Road()
html = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(r.program))), "html")
if not os.path.exists(os.path.join(html, "contents.bin")):
    r.fail(f"the build tree has no help index {html}/contents.bin")
    r.finish()


def page_title(name):
    return " ".join(ElementTree.parse(os.path.join(html, name)).getroot().findtext("head/title").split())


def contents_order(path):
    """The pages of a table of contents in order, with their depth, following include elements."""
    pages = []

    def walk(element, depth):
        for child in element:
            if child.tag == "include":
                # The included root element takes the include's place, or only its children
                # with no_root.
                root = ElementTree.parse(os.path.join(html, child.get("filename"))).getroot()
                walk(root if child.get("no_root") else [root], depth)
            elif child.get("url"):
                pages.append((child.get("url"), depth))
                walk(child, depth + 1)
            else:
                walk(child, depth)

    walk(ElementTree.parse(path).getroot(), 0)
    return pages


WORD = re.compile(r"[A-Za-z0-9!#$%&\-/@\\_]+")
ENTITIES = [("&amp;", "&"), ("&apos;", "'"), ("&gt;", ">"), ("&lt;", "<"), ("&nbsp;", " "), ("&quot;", '"'),
            ("&middot;", " ")]


def hits(word):
    """Pages by how often the word stands in their text."""
    counts = {}
    for name in os.listdir(html):
        if not name.endswith(".htm"):
            continue
        with open(os.path.join(html, name), encoding="latin-1") as f:
            text = re.sub(r"<[^>]*>", " ", f.read())
        for entity, char in ENTITIES:
            text = text.replace(entity, char)
        n = collections.Counter(w.lower() for w in WORD.findall(text))[word]
        if n:
            counts[name] = n
    # Most hits first; equal counts in descending URL order.
    return sorted(counts.items(), key=lambda item: (-item[1], [-ord(c) for c in item[0]]))


def view_rows(text, dock_caption, view_class):
    """(title, depth, place) of the rows of one list of a dock window, depth from the indentation."""
    found, inside = [], False
    for line in road.section(text, dock_caption):
        if line.startswith("  view "):
            inside = line.split()[1] == view_class
            continue
        m = re.match(r"    row( *)(.*?)(?: \|.*)? @(-?\d+),(-?\d+)$", line)
        if inside and m:
            found.append((m.group(2), len(m.group(1)) // 2, (int(m.group(3)), int(m.group(4)))))
    return found


def help_page(text):
    m = re.search(r"^  helpview (.*) \| (.*)$", text, re.M)
    return (m.group(1), os.path.basename(m.group(2)).split("#")[0]) if m else None


def search_box(text):
    inside = False
    for line in text.splitlines():
        if line.startswith("dock "):
            inside = line.endswith(" Contents")
        m = re.match(r"  field \S+ (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if inside and m:
            return int(m.group(3)), int(m.group(4))
    return None


solution = r.copy_example("hello-cm3")
example = os.path.dirname(solution)
ide = r.start_ide(solution)

# --- F1 in the Project Explorer -----------------------------------------------------------------
node = ide.wait_for("the Project Explorer", lambda t: next(
    (at for cells, at in road.rows(t, "Project Explorer") if cells[0].strip() == "Project 'hello'"), None), 20)
if node:
    road.click(*node)
    ide.wait_for("the Project Explorer focused", lambda t: "ProjectListView" in road.focus(t), 10)
    road.key("F1")
    r.check(ide.wait_for("the Project Explorer's page", lambda t: help_page(t) == ("The Project Explorer",
                                                                                 "ide_project_explorer.htm"), 20),
            f"F1 in the Project Explorer showed {help_page(ide.last)}")
    r.screenshot("f1-project-explorer")

# --- Help > Contents ------------------------------------------------------------------------
expected = [(page_title(url), depth) for url, depth in contents_order(os.path.join(html, "contents.xml"))]
if ide.menu("Help", "Contents"):
    shown = ide.wait_for("the help contents", lambda t: [
        (title, depth) for title, depth, _ in view_rows(t, "Contents", "ContentsListView")
        if title != "Support Packages"] or None, 20)
    r.screenshot("contents")
    r.check(shown == expected, f"Help > Contents shows {shown}, the generated contents are {expected}")

    row = next((at for cells, at in road.rows(ide.last, "Contents") if cells[0].strip() == "The Targets Window"), None)
    if r.check(row, "no Targets Window entry in the contents"):
        road.click(*row)
        page = ide.wait_for("the Targets Window page", lambda t: help_page(t) == ("The Targets Window",
                                                                               "ide_targets_window.htm"), 20)
        r.screenshot("targets-page")

# --- Search --------------------------------------------------------------------------------------
wanted = hits("breakpoint")
box = search_box(ide.dump())
if r.check(box, "the Contents window shows no search box") and r.check(wanted, "no generated page holds 'breakpoint'"):
    road.click(*box)
    road.type_text("breakpoint")
    road.key("Return")
    results = ide.wait_for("the search results", lambda t: view_rows(t, "Contents", "HelpSearchList") or None, 20)
    r.screenshot("search-breakpoint")
    if results:
        titles = [title for title, _, _ in results]
        r.check(titles == [page_title(name) for name, _ in wanted],
                f"searching 'breakpoint' lists {titles}; the pages that hold it, most hits first, are "
                f"{[(page_title(name), n) for name, n in wanted]}")
        road.click(*results[0][2])
        r.check(ide.wait_for("the first result's page", lambda t: help_page(t) == (titles[0], wanted[0][0]), 20),
                f"clicking the first result {titles[0]} did not show {wanted[0][0]}")

# --- F1 in the code editor: help on the word selected -------------------------------------------
ide.activate()
road.key("ctrl+o")
ide.wait_for("quick open", lambda t: road.has_window(t, "QuickOpenDialog"), 10)
road.type_text("main.c")
road.key("Return")
main_c = os.path.join(example, "main.c")
if ide.wait_for("main.c in an editor", lambda t: (road.editors(t).get(main_c) or {}).get("focus"), 20):
    with open(main_c, encoding="utf-8") as f:
        line = next(i + 1 for i, l in enumerate(f.read().splitlines()) if l.startswith("int main("))
    road.key("ctrl+g")
    ide.wait_for("the Go To Line box", lambda t: "Go To Line" in t, 10)
    road.type_text(str(line))
    road.key("Return")
    ide.wait_for(f"the caret on line {line}", lambda t: (road.editors(t).get(main_c) or {}).get("caret") == line, 10)
    # "int main(void)": the caret to the start of "main", the word selected.
    road.key("Home", "ctrl+Right", "ctrl+shift+Right")
    time.sleep(0.3)
    road.key("F1")
    best = hits("main")
    if r.check(best, "no generated page holds 'main'"):
        want = (page_title(best[0][0]), best[0][0])
        r.check(ide.wait_for(f"the page that holds 'main' most often ({want[1]})", lambda t: help_page(t) == want, 20),
                f"F1 on 'main' in the editor showed {help_page(ide.last)}, not {want}")
    r.screenshot("f1-editor")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
