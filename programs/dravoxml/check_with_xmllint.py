#!/usr/bin/env python3
"""dravoxml beside xmllint.

Every output must be well-formed (xmllint --noout). For files without preprocessor directives
the output must hold the same document as xmllint --format of the input: the same elements in
the same order with the same attributes and the same text, text that is only white space
(layout) left aside. The inputs are XML files of the source tree.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

program, source = sys.argv[1], sys.argv[2]
xmllint = shutil.which("xmllint")
if not xmllint:
    print("required tool missing: xmllint")
    sys.exit(1)

inputs = [
    "tests/data/svd/STM32F103.svd",
    "tests/data/svd/STM32F0x0.svd",
    "programs/dravoxml/tests/plain_document/input/plain.xml",
    "buildsystem/data/build_options.xml",
]
# Files with directives: only well-formedness is checked.
preprocessed = [
    ("programs/dravoxml/tests/preprocess_macros/input/device.xml", "A=1;B=2"),
]
DIRECTIVES = {"if", "ifnot", "ifex", "ifdef", "ifndef", "switch", "include", "define", "for",
              "xmldef", "xmlput", "foreach"}


def shape(element, path="", out=None):
    """The element tree as a list of comparable lines."""
    if out is None:
        out = []
    path = path + "/" + element.tag
    out.append((path, tuple(sorted(element.attrib.items()))))
    text = element.text or ""
    if text.strip():
        out.append((path, "text", text))
    for child in element:
        shape(child, path, out)
        tail = child.tail or ""
        if tail.strip():
            out.append((path, "tail", tail))
    return out


failures = []
with tempfile.TemporaryDirectory() as work:
    for rel, macros in [(i, None) for i in inputs] + preprocessed:
        path = os.path.join(source, rel)
        out = os.path.join(work, os.path.basename(rel) + ".out.xml")
        args = [program, path, out] + ([macros] if macros else [])
        r = subprocess.run(args, capture_output=True, cwd=os.path.dirname(path))
        if r.returncode != 0:
            failures.append("%s: status %d: %s" % (rel, r.returncode, r.stderr.decode(errors="replace")))
            continue
        lint = subprocess.run([xmllint, "--noout", out], capture_output=True)
        if lint.returncode != 0:
            failures.append("%s: output not well-formed: %s" % (rel, lint.stderr.decode(errors="replace")))
            continue
        if macros is not None:
            continue
        formatted = subprocess.run([xmllint, "--format", path], capture_output=True, check=True).stdout
        theirs = ET.fromstring(formatted)
        if any(e.tag in DIRECTIVES for e in theirs.iter()):
            failures.append("%s holds preprocessor directives; choose another input" % rel)
            continue
        ours = ET.parse(out).getroot()
        a, b = shape(ours), shape(theirs)
        if a != b:
            for i, (x, y) in enumerate(zip(a, b)):
                if x != y:
                    failures.append("%s: first difference at item %d:\n  ours    %r\n  xmllint %r" % (rel, i, x, y))
                    break
            else:
                failures.append("%s: %d items, xmllint --format %d" % (rel, len(a), len(b)))

# What xmllint refuses, dravoxml refuses too (status 1, the output file left as it was), and
# what xmllint reads with an entity, dravoxml writes as xmllint --noent expands it. The inputs
# are those of the golden cases that load strictly.
REFUSED = ["truncated_document", "junk_after_root", "invalid_utf8", "empty_input", "binary_input",
           "undefined_entity", "nesting_too_deep", "not_well_formed"]
with tempfile.TemporaryDirectory() as work:
    for case in REFUSED:
        folder = os.path.join(source, "programs/dravoxml/tests", case, "input")
        name = next(n for n in sorted(os.listdir(folder)) if n != "out.xml")
        path = os.path.join(folder, name)
        if subprocess.run([xmllint, "--noout", path], capture_output=True).returncode == 0:
            failures.append("%s: xmllint reads it; choose another input" % case)
            continue
        out = os.path.join(work, case + ".xml")
        with open(out, "w") as f:
            f.write("earlier\n")
        r = subprocess.run([program, path, out], capture_output=True)
        if r.returncode != 1 or not r.stderr.startswith(b"load error ") or open(out).read() != "earlier\n":
            failures.append("%s: xmllint refuses it, dravoxml: status %d, %r, output %s" % (
                case, r.returncode, r.stderr, "kept" if open(out).read() == "earlier\n" else "replaced"))
    path = os.path.join(source, "programs/dravoxml/tests/entity_expanded/input/in.xml")
    out = os.path.join(work, "entity.xml")
    r = subprocess.run([program, path, out], capture_output=True)
    expanded = subprocess.run([xmllint, "--noent", "--dropdtd", path], capture_output=True, check=True).stdout
    if r.returncode != 0 or shape(ET.parse(out).getroot()) != shape(ET.fromstring(expanded)):
        failures.append("entity_expanded: status %d, %r; ours %r, xmllint --noent %r" % (
            r.returncode, r.stderr, open(out, "rb").read() if r.returncode == 0 else b"", expanded))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dravoxml output agrees with xmllint")
