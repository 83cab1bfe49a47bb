#!/usr/bin/env python3
"""The README's tour of the command-line programs, run as it stands: the shell block under
"### The command-line programs" runs in a scratch folder (with this build's folder and the
test's work folder in place of _build and /tmp/tour), every command must succeed, and each line
the README shows as output ("#   <text>") must appear in what the block printed.

    check_readme_tour.py <source dir> <build dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import sys

source, build, work = sys.argv[1:4]
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    readme = f.read()
section = readme.split("### The command-line programs", 1)
match = re.search(r"```sh\n(.*?)```", section[1], re.S) if len(section) == 2 else None
if not match:
    print("FAIL: the README has no shell block under '### The command-line programs'", file=sys.stderr)
    sys.exit(1)
block = match.group(1)
expected = [line[4:].strip() for line in block.splitlines() if line.startswith("#   ")]
if not expected:
    print("FAIL: the README's tour shows no output lines", file=sys.stderr)
    sys.exit(1)

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
script = block.replace('"$top"/_build', build).replace("$top/_build", build).replace("/tmp/tour", work)
result = subprocess.run(["bash", "-c", "set -euo pipefail\n" + script], cwd=source, capture_output=True,
                        text=True, timeout=240)
failures = []
if result.returncode != 0:
    failures.append(f"the tour ended with status {result.returncode}: {result.stderr[-2000:]}")
for line in expected:
    if line not in result.stdout:
        failures.append(f"the tour did not print {line!r}")
for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if failures:
    print(result.stdout[-4000:], file=sys.stderr)
    sys.exit(1)
print(f"check_readme_tour.py: {len(expected)} shown lines printed, every command succeeded")
