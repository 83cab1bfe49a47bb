#!/usr/bin/env python3
"""Checks dravohtml against tools nobody here wrote.

    check_with_xmllint.py DRAVOHTML SOURCE_DIR

- Every C source of the tree (and one with characters beyond Latin-1) becomes a page that
  `xmllint --html` reads without error and whose text, as Python's html.parser gives it back
  with the references resolved, is the source exactly.
- The documentation pages of the generator's fixtures (a documentation source with an include,
  a documented header) are well-formed XML for xmllint and have no HTML errors for tidy.
"""
import glob
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile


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

    for failure in failures:
        print(failure)
    print(f"{checked} sources converted, {len(pages)} documentation pages checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
