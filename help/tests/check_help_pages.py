#!/usr/bin/env python3
"""Checks the generated help against tools nobody here wrote and against the programs it documents.

    check_help_pages.py HTML_DIR NAME=PROGRAM...

- Every page and table of contents in HTML_DIR is well-formed XML for `xmllint --noout`.
- Each program's page (prog_NAME.htm) exists, and every option its tables list (the first
  cell of a row, as <tt> text) appears, as written, in the usage text the program itself
  prints when started with the arguments of USAGE_ARGUMENTS.
- The index cache names every page of the directory, so that the help contents show them.
"""
import glob
import html
import os
import re
import subprocess
import sys

# How each program is asked for its usage text (its output of each run is joined).
USAGE_ARGUMENTS = {
    "dravobuild": [["-help"]],
    "dravocc": [["-help"]],
    "dravoload": [["-help"]],
    "dravocopy": [["-help"]],
    "dravodump": [[]],
    "dravohdr": [[]],
    "dravohtml": [[]],
    "dravommu": [[]],
    "dravopack": [[]],
    "dravoscript": [["-help"]],
    "dravosvd": [[]],
    "dravoxml": [[]],
}

failures = []


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    failures.append(message)


def normalized(text):
    return " ".join(text.split())


def usage_text(program, runs):
    text = ""
    for args in runs:
        r = subprocess.run([program] + args, capture_output=True, text=True, timeout=60,
                           stdin=subprocess.DEVNULL)
        text += r.stdout + "\n" + r.stderr + "\n"
    return normalized(text)


def documented_options(page_text):
    """The first cells of the table rows that hold <tt> text, unescaped."""
    return [normalized(html.unescape(re.sub(r"<[^>]*>", "", m)))
            for m in re.findall(r"<tr><td><tt>(.*?)</tt></td>", page_text, re.S)]


def main():
    html_dir = sys.argv[1]
    programs = dict(a.split("=", 1) for a in sys.argv[2:])

    pages = sorted(glob.glob(os.path.join(html_dir, "*.htm")) + glob.glob(os.path.join(html_dir, "*.xml")))
    if len([p for p in pages if p.endswith(".htm")]) < 10:
        fail(f"{html_dir} holds only {len(pages)} pages")
    for page in pages:
        r = subprocess.run(["xmllint", "--noout", page], capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"xmllint --noout {page}: {r.stderr.strip()}")

    if set(programs) != set(USAGE_ARGUMENTS):
        fail(f"programs given {sorted(programs)}, usage table {sorted(USAGE_ARGUMENTS)}")
    for name, program in sorted(programs.items()):
        page = os.path.join(html_dir, f"prog_{name}.htm")
        if not os.path.exists(page):
            fail(f"no page {page} for {name}")
            continue
        with open(page, encoding="utf-8", errors="replace") as f:
            options = documented_options(f.read())
        if not options:
            fail(f"{page} lists no options")
        usage = usage_text(program, USAGE_ARGUMENTS.get(name, [[]]))
        for option in options:
            if option not in usage:
                fail(f"{name}: the help documents '{option}', which its usage text does not list:\n{usage}")

    cache = os.path.join(html_dir, "contents.bin")
    with open(cache, "rb") as f:
        names = f.read().decode("utf-16-be", errors="replace")
    for page in glob.glob(os.path.join(html_dir, "*.htm")):
        if os.path.basename(page) not in names:
            fail(f"the index cache {cache} does not name {os.path.basename(page)}")

    if failures:
        print(f"check_help_pages.py: {len(failures)} check(s) failed", file=sys.stderr)
        sys.exit(1)
    print("check_help_pages.py: all checks passed")


main()
