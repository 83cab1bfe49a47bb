#!/usr/bin/env python3
"""dravodump's DWARF and symbol listings beside readelf's (printed, never judged).

    bench/dravodump/run.py BUILD_DIR TIMER

TIMER is a whole-process timer that takes `--vs 'B' -- A ...` and runs A and B in turn. Three
programs are built with arm-none-eabi-gcc into BUILD_DIR/bench/dravodump (kept for later runs):
one linked with newlib's printf, one of 2,000 generated units, each with functions, a
structure type and globals, and a large one (about 100 MB) of 140 units that each carry the
debugging information of 5,000 structure types. On each, `dravodump -dwarf` runs beside
`arm-none-eabi-readelf --debug-dump=info`, `dravodump -symbols` beside `readelf -s`,
`-header` beside `readelf -h` and `-sections` beside `readelf -S`. The executable lists those
tables itself; on the large program the same three listings also run through the body (the
options read from an indirect file, as any start the executable does not list itself), which
loads QtCore and the file model.
A fourth program, of twelve C++ units that each instantiate a chain of sixty class and function
templates over the standard containers, has the long demangled names of template-heavy code:
its -dwarf listing's peak memory is the figure to hold beside the size of its debugging sections
(printed first), whose double is the bound.
"""
import concurrent.futures
import os
import subprocess
import sys

BUILD = os.path.abspath(sys.argv[1])
TIMER = sys.argv[2]
DUMP = os.path.join(BUILD, "programs", "dravodump", "dravodump")
WORK = os.path.join(BUILD, "bench", "dravodump")
UNITS = 2000
CPU = ["-mcpu=cortex-m3", "-mthumb"]

UNIT = r"""
struct record_%(n)d { int id; unsigned flags : 4; unsigned level : 4; char name[12]; struct record_%(n)d *next; };
struct record_%(n)d table_%(n)d[4] = {{%(n)d, 1, 2, "unit", 0}};
static int counter_%(n)d;
int step_%(n)d(int x) { int i, s = 0; for (i = 0; i < x; i++) s += table_%(n)d[i & 3].id * i; counter_%(n)d += s; return s; }
int use_%(n)d(struct record_%(n)d *r) { return r->flags + r->level + step_%(n)d(r->id); }
"""


def build_program(target, compiler, units, main, compile_flags, link_flags=()):
    """Writes each (path, text) unit, compiles them four at a time with the flags and links them
    with main into target (through a temporary name, so that a cut-short build is made again)."""
    objects, jobs = [], []
    for path, text in units:
        with open(path, "w") as f:
            f.write(text)
        o = os.path.splitext(path)[0] + ".o"
        objects.append(o)
        jobs.append([compiler] + CPU + list(compile_flags) + ["-c", path, "-o", o])
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for result in pool.map(lambda a: subprocess.run(a, capture_output=True), jobs):
            if result.returncode != 0:
                sys.exit(result.stderr.decode())
    subprocess.run([compiler] + CPU + list(link_flags) + ["--specs=nosys.specs", main] + objects + ["-o", target + ".tmp"],
                   check=True)
    os.replace(target + ".tmp", target)
    return target


def build_generated():
    target = os.path.join(WORK, "units.elf")
    if os.path.exists(target):
        return target
    src = os.path.join(WORK, "units")
    os.makedirs(src, exist_ok=True)
    main = os.path.join(src, "main.c")
    with open(main, "w") as f:
        f.write("int main(void) { return 0; }\n")
    units = [(os.path.join(src, "unit%d.c" % n), UNIT % {"n": n}) for n in range(UNITS)]
    return build_program(target, "arm-none-eabi-gcc", units, main, ["-g", "-O1"])


LARGE_UNITS = 140
LARGE_TYPES = 5000


def build_large():
    target = os.path.join(WORK, "large.elf")
    if os.path.exists(target):
        return target
    src = os.path.join(WORK, "large")
    os.makedirs(src, exist_ok=True)
    with open(os.path.join(src, "types.h"), "w") as f:
        for k in range(LARGE_TYPES):
            f.write("struct rec_%d { int id_%d; unsigned flags : 4; unsigned level : 4; char name[12]; short pair[2];"
                    " long long wide; float ratio; double exact; void *link; struct rec_%d *next; };\n" % (k, k, k))
    main = os.path.join(src, "main.c")
    with open(main, "w") as f:
        f.write("int main(void) { return 0; }\n")
    units = [(os.path.join(src, "unit%d.c" % n), '#include "types.h"\nint unit_%d(int x) { return x + %d; }\n' % (n, n))
             for n in range(LARGE_UNITS)]
    # Every type of the header goes into each unit's information, used or not.
    return build_program(target, "arm-none-eabi-gcc", units, main, ["-g", "-O1", "-fno-eliminate-unused-debug-types"])


def build_newlib():
    target = os.path.join(WORK, "printf.elf")
    if os.path.exists(target):
        return target
    c = os.path.join(WORK, "printf.c")
    with open(c, "w") as f:
        f.write('#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n'
                'int main(int argc, char **argv) { char b[64]; snprintf(b, sizeof b, "%d %f %s", argc, 1.5, argv[0]);'
                ' printf("%s %ld\\n", b, strtol(b, 0, 10)); return (int)strlen(b); }\n')
    subprocess.run(["arm-none-eabi-gcc"] + CPU + ["-g", "-O2", "--specs=nosys.specs", c, "-o", target + ".tmp"],
                   check=True)
    os.replace(target + ".tmp", target)
    return target


CXX_UNIT = r"""#include <map>
#include <vector>
#include <string>
#include <memory>
#include <functional>
#include <set>
#include <list>
namespace ns%(k)d {
template <int N> struct Node { std::map<std::string, std::vector<int>> m; std::set<long> s; std::list<double> l; int v[N];
  int sum() const { int t = 0; for (auto &p : m) t += p.second.size(); return t + v[0] + s.size() + l.size(); } };
template <int N> int use() { Node<N> n; n.m["a"].push_back(N); n.s.insert(N); n.l.push_back(N);
  std::vector<std::unique_ptr<Node<N>>> all; all.emplace_back(new Node<N>());
  std::function<int()> f = [&] { return n.sum(); }; return f() + use<N-1>(); }
template <> int use<0>() { return 0; }
}
int entry%(k)d() { return ns%(k)d::use<60>(); }
"""
CXX_UNITS = 12


def build_templates():
    target = os.path.join(WORK, "templates.elf")
    if os.path.exists(target):
        return target
    src = os.path.join(WORK, "templates")
    os.makedirs(src, exist_ok=True)
    main = os.path.join(src, "main.cpp")
    with open(main, "w") as f:
        f.write("".join("int entry%d();\n" % k for k in range(CXX_UNITS)))
        # newlib's arc4random wants it; nothing here calls it.
        f.write('extern "C" int getentropy(void *, unsigned long) { return -1; }\n')
        f.write("int main() { return %s; }\n" % " + ".join("entry%d()" % k for k in range(CXX_UNITS)))
    units = [(os.path.join(src, "unit%d.cpp" % k), CXX_UNIT % {"k": k}) for k in range(CXX_UNITS)]
    return build_program(target, "arm-none-eabi-g++", units, main, ["-g", "-O1"], ["-g", "-O1"])


def debug_section_bytes(program):
    out = subprocess.run(["arm-none-eabi-size", "-A", program], capture_output=True, text=True, check=True).stdout
    return sum(int(line.split()[1]) for line in out.splitlines() if line.startswith(".debug"))


os.makedirs(WORK, exist_ok=True)
templates = build_templates()
print("templates.elf: debugging sections %.1f MiB; -dwarf's peak bound (twice that) %.1f MiB"
      % (debug_section_bytes(templates) / 1048576.0, 2 * debug_section_bytes(templates) / 1048576.0), flush=True)
subprocess.run([TIMER, "-n", "5", "--timeout", "600", "--vs",
                " ".join(["arm-none-eabi-readelf", "--debug-dump=info", templates]), "--", DUMP, "-dwarf", templates])
for program in (build_newlib(), build_generated(), build_large()):
    size = os.path.getsize(program)
    for ours, theirs in ((["-dwarf"], ["--debug-dump=info"]), (["-symbols"], ["-s"]), (["-header"], ["-h"]),
                         (["-sections"], ["-S"])):
        print("%s (%d bytes): dravodump %s beside readelf %s" % (os.path.basename(program), size, ours[0], theirs[0]),
              flush=True)
        subprocess.run([TIMER, "-n", "7", "--timeout", "600", "--vs",
                        " ".join(["arm-none-eabi-readelf"] + theirs + [program]), "--", DUMP] + ours + [program])
        if program.endswith("large.elf") and ours[0] != "-dwarf":
            indirect = os.path.join(WORK, "args" + ours[0])
            with open(indirect, "w") as f:
                f.write("%s\n%s\n" % (ours[0], program))
            print("%s: dravodump %s through the body beside readelf %s" % (os.path.basename(program), ours[0],
                                                                        theirs[0]), flush=True)
            subprocess.run([TIMER, "-n", "7", "--timeout", "600", "--vs",
                            " ".join(["arm-none-eabi-readelf"] + theirs + [program]), "--", DUMP, "@" + indirect])
