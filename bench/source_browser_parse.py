#!/usr/bin/env python3
"""The source browser's full refresh beside ctags on the same tree (printed, never judged).

    bench/source_browser_parse.py BUILD_DIR [ROUNDS]

Parses the Qt 6 QtCore, QtGui and QtWidgets headers, /usr/include/*.h and the ARM newlib
headers into one database, as the source navigator does on its first show (navdump -q, one
process), and runs `ctags --language-force=C++ -f - -L LIST` (its tags to a discarded pipe) over
the same files, alternately, ROUNDS times (default 5). Prints the median wall time of each, their ratio,
and the peak resident memory that /usr/bin/time -v reports.
"""
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
NAVDUMP = os.path.join(BUILD, "tests", "tools", "navdump", "navdump")
QT = "/usr/include/x86_64-linux-gnu/qt6"


def corpus():
    files = []
    for module in ("QtCore", "QtGui", "QtWidgets"):
        files += sorted(glob.glob(os.path.join(QT, module, "*.h")))
    files += sorted(glob.glob("/usr/include/*.h"))
    files += sorted(glob.glob("/usr/lib/arm-none-eabi/include/**/*.h", recursive=True))
    return [f for f in files if os.path.isfile(f)]


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    return -1


def main():
    files = corpus()
    with tempfile.NamedTemporaryFile("w", suffix=".list", delete=False) as listing:
        listing.write("\n".join(files) + "\n")
    ours = [NAVDUMP, "-q"] + files
    theirs = ["ctags", "--language-force=C++", "-f", "-", "-L", listing.name]
    timed(ours), timed(theirs)  # warm the page cache
    a, b = [], []
    for _ in range(ROUNDS):
        a.append(timed(ours))
        b.append(timed(theirs))
    print(f"{len(files)} files, {sum(os.path.getsize(f) for f in files) // 1024} KiB")
    print(f"navdump -q (full refresh): median {statistics.median(a):.3f} s, "
          f"peak {peak_kib(ours) // 1024} MiB")
    print(f"ctags -L (same files):     median {statistics.median(b):.3f} s, "
          f"peak {peak_kib(theirs) // 1024} MiB")
    print(f"ratio: {statistics.median(x / y for x, y in zip(a, b)):.2f}")
    os.unlink(listing.name)


if __name__ == "__main__":
    main()
