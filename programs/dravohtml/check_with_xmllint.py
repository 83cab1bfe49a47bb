#!/usr/bin/env python3
"""Checks dravohtml against tools nobody here wrote.

    check_with_xmllint.py DRAVOHTML SOURCE_DIR

- Every C source of the tree (and one with characters beyond Latin-1) becomes a page that
  `xmllint --html` reads without error and whose text, as Python's html.parser gives it back
  with the references resolved, is the source exactly.
- The documentation pages of the generator's fixtures (a documentation source with an include,
  a documented header) are well-formed XML for xmllint and have no HTML errors for tidy.
- A documentation source in ISO-8859-1 with a code block holding "<", ">" and "&" and a form
  feed gives pages that xmllint reads, whose text (as Python's XML parser gives it back) has the
  accented words and the code as written.
- -docgen with a missing input says "Can't open <file>", ends with status 1 and leaves the
  contents file of an earlier run as it was.
- A plain "&", "<" and ">" in a documentation source's text, title and task headings, and "&"
  and quotes in the names of included pages and contents files, are text: the page and the
  contents file pass xmllint and Python's XML parser gives them back as written, status 0.
"""
import glob
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


class Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)


def text_of(page):
    parser = Text()
    parser.feed(page)
    parser.close()
    return "".join(parser.parts)


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


def check_awkward_source(dravohtml, work):
    failures = []
    docs = os.path.join(work, "awkward")
    os.mkdir(docs)
    source = ("\\split awkward\n\\title Caf\u00e9 cr\u00e8me\n"
              "Le caf\u00e9 na\u00eff.\n\f\n"
              "\\code\nif (a<b && c>d) x = \"<p>\";\n\\endcode\n")
    with open(os.path.join(docs, "awkward.dg"), "wb") as f:
        f.write(source.encode("latin-1"))
    result = run([dravohtml, "-docgen", "awkward.dg"], cwd=docs)
    if result.returncode != 0:
        failures.append(f"-docgen awkward.dg: exit {result.returncode}: {result.stdout}{result.stderr}")
    page = os.path.join(docs, "awkward.htm")
    if not os.path.exists(page):
        return failures + ["-docgen awkward.dg wrote no awkward.htm"]
    lint = run(["xmllint", "--noout", page])
    if lint.returncode != 0:
        failures.append(f"awkward.htm: xmllint: {lint.stderr.strip()}")
    try:
        text = "".join(ElementTree.parse(page).getroot().itertext()).replace("\u00a0", " ")
    except ElementTree.ParseError as error:
        return failures + [f"awkward.htm: {error}"]
    for wanted in ("Le caf\u00e9 na\u00eff.", 'if (a<b && c>d) x = "<p>";', "Caf\u00e9 cr\u00e8me"):
        if wanted not in text:
            failures.append(f"awkward.htm: the text lacks {wanted!r}: {text!r}")

    contents = os.path.join(docs, "gone.xml")
    with open(contents, "w") as f:
        f.write("<content url=\"gone.htm\">\n</content>")
    result = run([dravohtml, "-docgen", "gone.dg"], cwd=docs)
    if result.returncode != 1 or result.stdout != "Can't open gone.dg\n":
        failures.append(f"-docgen gone.dg: exit {result.returncode}, {result.stdout!r}")
    with open(contents) as f:
        if f.read() != "<content url=\"gone.htm\">\n</content>":
            failures.append("-docgen gone.dg changed the contents file of the earlier run")
    return failures


def check_plain_text(dravohtml, work):
    failures = []
    docs = os.path.join(work, "plain")
    os.mkdir(docs)
    with open(os.path.join(docs, "plain.dg"), "w") as f:
        f.write("\\split plain\n\\title Tom & Jerry <odd>\nR&D says a<b and c>d; &amp; stays text.\n")
    result = run([dravohtml, "-docgen", "plain.dg"], cwd=docs)
    if result.returncode != 0 or result.stderr:
        failures.append(f"-docgen plain.dg: exit {result.returncode}: {result.stdout}{result.stderr}")
    page = os.path.join(docs, "plain.htm")
    if not os.path.exists(page):
        return failures + ["-docgen plain.dg wrote no plain.htm"]
    lint = run(["xmllint", "--noout", page])
    if lint.returncode != 0:
        failures.append(f"plain.htm: xmllint: {lint.stderr.strip()}")
    try:
        root = ElementTree.parse(page).getroot()
        text = "".join(root.itertext())
        for wanted in ("R&D says a<b and c>d; &amp; stays text.", "Tom & Jerry <odd>"):
            if wanted not in text:
                failures.append(f"plain.htm: the text lacks {wanted!r}: {text!r}")
    except ElementTree.ParseError as error:
        failures.append(f"plain.htm: {error}")

    # Names and headings are text too: a task heading, an included page and contents file
    # whose names hold "&" and a quote give a page and a contents file xmllint reads, with the
    # names as written.
    with open(os.path.join(docs, "names.dg"), "w") as f:
        f.write("\\split names\n\\title Names\nText.\n\\task Save & <quit>\nMore.\n"
                "\\include R&D.htm\n\\include a\"b.xml\n")
    result = run([dravohtml, "-docgen", "names.dg"], cwd=docs)
    if result.returncode != 0 or result.stderr:
        failures.append(f"-docgen names.dg: exit {result.returncode}: {result.stdout}{result.stderr}")
    page, contents = os.path.join(docs, "names.htm"), os.path.join(docs, "names.xml")
    for path in (page, contents):
        if not os.path.exists(path):
            return failures + [f"-docgen names.dg wrote no {os.path.basename(path)}"]
    lint = run(["xmllint", "--noout", page])
    if lint.returncode != 0:
        failures.append(f"names.htm: xmllint: {lint.stderr.strip()}")
    with open(contents, encoding="ascii") as f:
        fragment = "<contents>" + f.read() + "</contents>"
    lint = subprocess.run(["xmllint", "--noout", "-"], input=fragment, capture_output=True, text=True)
    if lint.returncode != 0:
        failures.append(f"names.xml: xmllint: {lint.stderr.strip()}")
    try:
        text = "".join(ElementTree.parse(page).getroot().itertext())
        if "Save & <quit>" not in text:
            failures.append(f"names.htm: the task heading is not 'Save & <quit>': {text!r}")
        root = ElementTree.fromstring(fragment)
        names = [e.get("url") or e.get("filename") for e in root.iter() if e.tag in ("content", "include")]
        for wanted in ("R&D.htm", 'a"b.xml'):
            if wanted not in names:
                failures.append(f"names.xml: no entry for {wanted!r}: {names}")
    except ElementTree.ParseError as error:
        failures.append(f"names: {error}")
    return failures


def main():
    dravohtml, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        sources = sorted(p for p in glob.glob(os.path.join(source, "**", "*.c"), recursive=True)
                         if "/_build" not in p and "/node_modules/" not in p)
        wide = os.path.join(work, "wide.c")
        with open(wide, "w", encoding="utf-8") as f:
            f.write('/* Grüße, ✓ and 𝄞 */\nconst char *s = "naïve & <b>";\n\t// tab\n')
        sources.append(wide)
        checked = 0
        for path in sources:
            with open(path, "rb") as f:
                data = f.read()
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if "\r" in text or not text.endswith("\n"):
                continue  # line ends are normalised by the conversion; compare plain files only
            page = os.path.join(work, "page.html")
            result = run([dravohtml, path, page])
            if result.returncode != 0:
                failures.append(f"{path}: exit {result.returncode}: {result.stdout}{result.stderr}")
                continue
            with open(page, "rb") as f:
                raw = f.read()
            if any(b > 0x7F for b in raw):
                failures.append(f"{path}: the page is not ASCII")
            lint = run(["xmllint", "--html", "--noout", page])
            if lint.returncode != 0 or lint.stderr:
                failures.append(f"{path}: xmllint --html: {lint.stderr.strip()}")
            if text_of(raw.decode("ascii", "replace")) != text:
                failures.append(f"{path}: the page's text differs from the source")
            checked += 1
        if checked < 50:
            failures.append(f"only {checked} sources compared")

        fixtures = os.path.join(source, "ide", "help", "tests", "docgen", "data")
        docs = os.path.join(work, "docs")
        os.mkdir(docs)
        for name in ("guide.dg", "part.dg", "numbers.h"):
            shutil.copy(os.path.join(fixtures, name), docs)
        for name in ("guide.dg", "numbers.h"):
            result = run([dravohtml, "-docgen", name], cwd=docs)
            if result.returncode != 0:
                failures.append(f"-docgen {name}: exit {result.returncode}: {result.stdout}{result.stderr}")
        pages = sorted(glob.glob(os.path.join(docs, "*.htm")))
        if len(pages) < 9:
            failures.append(f"-docgen wrote {len(pages)} pages")
        for page in pages + [os.path.join(docs, "numbers.xml")]:
            lint = run(["xmllint", "--noout", page])
            if lint.returncode != 0:
                failures.append(f"{page}: xmllint: {lint.stderr.strip()}")
        for page in pages:
            tidy = run(["tidy", "-q", "-e", "-asxhtml", page])
            if tidy.returncode >= 2:
                failures.append(f"{page}: tidy: {tidy.stderr.strip()}")
        with open(os.path.join(docs, "guide.xml"), encoding="ascii") as f:
            fragment = "<contents>" + f.read() + "</contents>"
        lint = subprocess.run(["xmllint", "--noout", "-"], input=fragment, capture_output=True, text=True)
        if lint.returncode != 0:
            failures.append(f"guide.xml: xmllint: {lint.stderr.strip()}")

        failures += check_awkward_source(dravohtml, work)
        failures += check_plain_text(dravohtml, work)

    for failure in failures:
        print(failure)
    print(f"{checked} sources converted, {len(pages)} documentation pages checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
