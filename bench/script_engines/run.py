#!/usr/bin/env python3
"""Runs the script suite with our engine (esrun) and beside it duk, mujs and node --jitless.

Every engine must print the same text for a case; the times are the least CPU time of five
runs in milliseconds, process start included (an empty script's time is shown as the first row),
and beside each the peak resident memory of the process in MB (address-space randomisation off,
see FIXED_LAYOUT). Then: the geometric mean of the
in-script times (each case's time less the empty script's) relative to duk, ours beside each
anchor case by case (in-script time and memory above the empty script's, as ratios; memory
below 0.1 MB counts as 0.1 MB), the growth of the
cases run at two sizes (4x the work), what esrun loads (its libraries, and the start-up
statistics of the dynamic linker), and the time and memory of a program that only loads QtCore.
Usage: run.py BUILD_DIR   (BUILD_DIR holds tests/tools/esrun/esrun)
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

RUNS = 5
HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ["empty", "loop_globals", "loop_locals", "fib", "closures", "properties",
         "array_4k", "array_16k", "array_64k", "strings", "forin", "builtins",
         "objects", "concat", "index_names", "sort_40k", "sort_160k", "names_20k", "names_80k",
         "build_2k", "build_8k", "append_400k", "append_1600k"]
# Pairs of cases whose second does four times the work of the first.
SCALING = [("array_16k", "array_64k"), ("sort_40k", "sort_160k"), ("names_20k", "names_80k"),
           ("build_2k", "build_8k"), ("append_400k", "append_1600k")]
# Cases that only some engines run: one-character appends take duk and mujs minutes (their time
# grows with the square of the appends), so there node --jitless is the anchor.
ONLY = {"append_400k": ("ours", "node --jitless"), "append_1600k": ("ours", "node --jitless")}


def engines(build):
    driver = os.path.join(HERE, "node-print.js")
    found = [("ours", [os.path.join(build, "tests/tools/esrun/esrun")])]
    for name, command in (("duk", ["duk"]), ("mujs", ["mujs"]), ("node --jitless", ["node", "--jitless", driver])):
        if shutil.which(command[0]):
            found.append((name, command))
        else:
            print("note: %s is not installed (scripts/install-deps installs it)" % command[0])
    return found


# Every engine runs with address-space randomisation off (setarch -R): where the heap, the stack
# and the libraries land otherwise changes a process's peak resident memory by up to ~200 KB from
# run to run, as much as many cases add above the empty script, so the ratios of those small
# figures would be noise. Without it each engine's peak is the same in every run.
FIXED_LAYOUT = ["setarch", os.uname().machine, "-R"] if shutil.which("setarch") else []


def run(command, path):
    """The least CPU time (user + system, ms) of the runs, the largest peak resident memory (MB)
    and the printed text. CPU time rather than wall time, so that other work on the machine
    disturbs the figures less."""
    best, peak, output = None, 0.0, None
    for _ in range(RUNS):
        # Through time(1), whose report of its child's peak memory is the child's own (a child
        # forked from this process would count this process's memory from before its exec).
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
                tempfile.NamedTemporaryFile("r") as memory:
            child = subprocess.Popen(FIXED_LAYOUT + ["/usr/bin/time", "-f", "%M", "-o", memory.name] + command + [path],
                                     stdout=out, stderr=err)
            _, status, usage = os.wait4(child.pid, 0)
            returncode = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            stdout, stderr = out.read().decode("latin1"), err.read().decode("latin1")
            kilobytes = memory.read().strip().split("\n")[-1]
        elapsed = (usage.ru_utime + usage.ru_stime) * 1000
        if returncode != 0:
            return None, None, "exit %d: %s%s" % (returncode, stdout, stderr)
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, float(kilobytes) / 1024.0 if kilobytes.isdigit() else 0.0)
        output = stdout
    return best, peak, output


def loading(esrun):
    """What esrun loads: its libraries (ldd) and the dynamic linker's start-up statistics."""
    libraries = subprocess.run(["ldd", esrun], capture_output=True, text=True).stdout.split("\n")
    names = sorted(line.split()[0] for line in libraries if line.strip())
    print("esrun loads %d libraries: %s" % (len(names), " ".join(names)))
    gui = [n for n in names if any(k in n for k in ("Gui", "Widgets", "X11", "xcb", "GL", "fontconfig"))]
    print("widget, GUI or X libraries: %s" % (" ".join(gui) if gui else "none"))
    with tempfile.NamedTemporaryFile("w", suffix=".js") as empty:
        stats = subprocess.run([esrun, empty.name], capture_output=True, text=True,
                               env=dict(os.environ, LD_DEBUG="statistics")).stderr
    for line in stats.split("\n"):
        if "total startup time" in line or "number of relocations:" in line or "time needed for relocation" in line:
            print("ld.so:" + line.split(":", 1)[1].rstrip())


def qtcore_floor():
    """What loading QtCore costs by itself: a program that links QtCore, makes one QString and
    exits, built here with the compiler and pkg-config. Its time and memory are the least any
    runner of the engine (which links QtCore) can have."""
    if not shutil.which("g++") or not shutil.which("pkg-config"):
        print("note: g++ or pkg-config missing: no QtCore floor")
        return
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Core"], capture_output=True, text=True)
    if flags.returncode != 0:
        print("note: pkg-config knows no Qt6Core: no QtCore floor")
        return
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "floor.cpp")
        program = os.path.join(folder, "floor")
        with open(source, "w") as out:
            out.write("#include <QString>\n"
                      "int main(int argc, char **) { return QString::number(argc).size() - 1; }\n")
        built = subprocess.run(["g++", "-O2", "-fPIC", source, "-o", program] + flags.stdout.split(),
                               capture_output=True, text=True)
        if built.returncode != 0:
            print("note: the QtCore floor does not build: " + built.stderr.strip())
            return
        with tempfile.NamedTemporaryFile("w", suffix=".js") as empty:
            # The program ignores its argument; run() passes the script path as the last one.
            ms, mb, _ = run([program], empty.name)
        print("QtCore floor (a program that only loads QtCore): %.1f ms %.1f MB" % (ms, mb))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = engines(sys.argv[1])
    # The empty script is one line end: a file of no bytes never reaches our engine's lexer,
    # compiler and interpreter (whose code pages then counted on every case's side, 124 KB), while
    # the other engines compile and run it as any script.
    empty = tempfile.NamedTemporaryFile("w", suffix=".js", delete=False)
    empty.write("\n")
    empty.close()
    print("%-14s" % "case" + "".join("%24s" % name for name, _ in found))
    times, memory, failures = {}, {}, 0
    for case in CASES:
        path = empty.name if case == "empty" else os.path.join(HERE, case + ".js")
        row, outputs = [], set()
        for name, command in found:
            if case in ONLY and name not in ONLY[case]:
                row.append("%24s" % "-")
                continue
            ms, mb, output = run(command, path)
            row.append("%11.1f ms %6.1f MB" % (ms, mb) if ms is not None else "%24s" % "failed")
            outputs.add(output)
            times[(case, name)] = ms
            memory[(case, name)] = mb
        line = "%-14s" % case + "".join(row)
        if len(outputs) != 1:
            failures += 1
            line += "   OUTPUTS DIFFER: " + " | ".join(repr(o) for o in outputs)
        print(line)
    os.unlink(empty.name)
    names = [name for name, _ in found]
    if "duk" in names:
        for name in names:
            ratios = []
            for case in CASES[1:]:
                ours, duk = times.get((case, name)), times.get((case, "duk"))
                base, duk_base = times.get(("empty", name)), times.get(("empty", "duk"))
                if None in (ours, duk, base, duk_base):
                    continue
                ratios.append(max(ours - base, 0.1) / max(duk - duk_base, 0.1))
            if ratios:
                mean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
                print("geometric mean of in-script time / duk's: %-14s %.2f" % (name, mean))
    # Ours beside each anchor, case by case: in-script time (less the empty script's) and peak
    # memory above the empty script's, as ratios to the anchor's.
    ours = names[0]
    for anchor in names[1:]:
        cells = []
        for case in CASES[1:]:
            t, a = times.get((case, ours)), times.get((case, anchor))
            if t is None or a is None:
                continue
            time_ratio = max(t - times[("empty", ours)], 0.1) / max(a - times[("empty", anchor)], 0.1)
            memory_ratio = (max(memory[(case, ours)] - memory[("empty", ours)], 0.1)
                            / max(memory[(case, anchor)] - memory[("empty", anchor)], 0.1))
            cells.append("%s %.2f/%.2f" % (case, time_ratio, memory_ratio))
        print("%s / %s (in-script time / memory above the empty script): %s" % (ours, anchor, ", ".join(cells)))
    for small_case, large_case in SCALING:
        for name in names:
            small, large = times.get((small_case, name)), times.get((large_case, name))
            base = times.get(("empty", name)) or 0
            if small and large:
                print("growth %s/%s %-14s %.2f (linear is 4)"
                      % (large_case, small_case, name, max(large - base, 0.1) / max(small - base, 0.1)))
    loading(found[0][1][0])
    qtcore_floor()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
