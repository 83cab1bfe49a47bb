#!/usr/bin/env python3
"""dravodump and dravoload -debug over a matrix of programs, against readelf, llvm-dwarfdump,
addr2line and gdb-multiarch on qemu-system-arm.

    check_programs_with_oracles.py DRAVOLOAD BUILD_DIR SOURCE_DIR DRAVODUMP

The programs of loader/tests/data/compare (a C program of two units, a C++ program) are built
at test time with arm-none-eabi-gcc and with clang --target=arm-none-eabi, at -O0, -O2 and -Os,
with -gdwarf-2 to -gdwarf-5, with and without -ffunction-sections -Wl,--gc-sections. For each
ELF file:

  sound      dravodump -dwarf ends with status 0 and nothing on standard error;
  lines      dravodump -dwarf's address listing (one row an address) against the rows of
             llvm-dwarfdump --debug-line: the last is_stmt row of an address wins, else its last
             row;
  symbols    dravodump -symbols against readelf -s (value, section, binding and type, Thumb bit);
  dies       dravodump -dwarf's entries against llvm-dwarfdump --debug-info (offset, tag,
             attribute names and forms, names);

and for the variants debugged (see debugged()), under dravoload -debug on the simulator and
gdb on qemu:

  addr2line  the debugger's line for every halfword of the program's functions
             (Debug.locatepc) against addr2line, gdb's "info line" deciding where they differ;
  stops      the same breakpoints (by function, and by the lines marked STOP: in the sources)
             after the stop at main: each stop's breakpoint, file and line;
  frames, arguments, locals, values
             the call stack's functions and lines, its arguments, the locals, and the values of
             the expressions printed at the marked lines.

Then broken copies of four of the files (cut, a section past the end, a section's first words
all ones, its middle third flipped, a bad section-name table index, the section table past the
end) go through dravodump -dwarf -symbols and dravoload -debug: each copy that readelf or
llvm-dwarfdump finds broken must end with a message naming the file and a non-zero status;
none may crash or hang (malformed).

It prints a summary (checks and mismatches per kind) and fails on any mismatch that is not in
DELIBERATE, and on a deliberate row that is no longer seen (ORACLE_ONLY=<regex> runs the
variants it matches, ORACLE_KEEP=1 keeps the work folder, ORACLE_SHOW_DELIBERATE=1 lists the
deliberate mismatches too). A missing tool fails the check (scripts/install-deps installs
them).
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

DRAVOLOAD, BUILD, SOURCE, DRAVODUMP = (os.path.abspath(a) for a in sys.argv[1:5])
DATA = os.path.join(SOURCE, "loader", "tests", "data", "compare")
E2E = os.path.join(SOURCE, "targetlib", "tests", "data", "e2e")
TOOLS = ("arm-none-eabi-gcc", "arm-none-eabi-g++", "arm-none-eabi-readelf", "arm-none-eabi-addr2line",
         "llvm-dwarfdump", "gdb-multiarch", "qemu-system-arm")
JOBS = max(2, min(8, (os.cpu_count() or 4) // 2))

PROGRAMS = {
    "shapes": {"sources": ["shapes.c", "area.c"],
               "functions": ["next_id", "distance2", "shapes_area", "exit"]},
    "geo": {"sources": ["geo.cpp"],
            "functions": ["geo::Vec::dot", "geo::Ring<int, 4>::push", "geo::detail::counter", "scale", "exit"]},
}
OPTIMISATIONS = ("-O0", "-O2", "-Os")
DWARF = (2, 3, 4, 5)

# Differences from the oracles that are this system's own rules, one row and its reason each:
# (kind, program pattern, subject pattern). A row that matches no mismatch fails the check, so
# that a mended difference leaves the list.
DELIBERATE = [
    # dravodump names DW_AT 0x6b by its own older spelling (the dump's name table keeps it).
    ("dies", ".", r"^spelling DW_AT_main_data_bit_offset$"),
    # The dump names the first GNU extensions only; the call sites and location views come after.
    ("dies", ".", r"^spelling DW_(AT_0x211[1367]|AT_0x213[78]|TAG_0x410[9a])$"),
    # gdb goes on from exit() into the start-up code, which has no call-frame information, by
    # reading its instructions; the debugger's call stack ends where the frame information does.
    ("frames", ".", r"outermost reset_handler$"),
    # gdb's call stack ends at main ("backtrace past-main" is off); the debugger's goes on into
    # the start-up code where main's frame information leads there (optimised main).
    ("frames", "O[2s]", r" past main$"),
    # --gc-sections dropped the unused `cursor`: gdb reads it at the address its entry was left
    # with (0, the vector table), the debugger knows it is gone.
    ("values", "-gc", r" cursor->y$"),
    # The debugger loads what is sound of a file whose debugging information is damaged and
    # goes on after the diagnostic, as gdb does; dravodump's listing is then incomplete, and
    # it ends with status 1.
    ("malformed", ".", r"^dravoload \.debug_\S+: diagnosed, status 0 "),
    # Range and location lists are read when a lookup needs one (dravodump lists a list by its
    # offset); llvm-dwarfdump reads every list to print it. Spoilt inside, where no lookup of
    # the session goes, they are not met.
    ("malformed", ".", r"^dravo(dump|load) \.debug_(rng|loc)lists-middle-flipped: no diagnostic naming the file "),
    # An inlined instance whose locals sit in a block of its own (gcc's distance2, sum_squares):
    # gdb lists them there and again, <optimized out>, from the abstract instance, whose entries
    # no direct child of the instance names; the debugger lists each name once.
    ("locals", "O[2s]", r"^stop \d+ \((shapes\.c:(3[079])|geo\.cpp:(24|9))\)$"),
    # gcc's location of `local` (bit fields in DW_OP_bit_piece pieces of a register) makes gdb
    # warn "left shift count is negative" instead of a value; the debugger has none there.
    ("locals", "gcc-O2", r"^stop \d+ \(shapes\.c:5[78]\)$"),
    ("values", "gcc-O2", r"^stop \d+ \(shapes\.c:58\) local(\.level)?$"),
    # Using an optimised-out value in an expression: gdb's error reads "value has been
    # optimized out", the debugger's "<optimized out>" as for the value itself.
    ("values", "clang-O[2s]", r"^stop \d+ \((area\.c:16|geo\.cpp:19)\) (corner->x|head)$"),
    # gdb names a pointer that only DW_OP_implicit_pointer describes "<synthetic pointer>".
    ("arguments", "O[2s]", r"\) geo::Vec::dot$"),
    # gdb prints a char array as a string; the debugger's text view lists its elements.
    ("values", ".", r" greeting$"),
    # addr2line names the last row of an address; gdb, and the debugger with it, the address's
    # is_stmt row when a later row at the same address begins no statement.
    ("addr2line", "O[2s]", r": gdb's is_stmt row$"),
]

# dravodump's own spellings of standard names (debugger/dwarf/Dwarf.def, DWARF_SPELLED): each one
# met is a deliberate difference of its own (above), and the entries are compared by the standard name.
SPELLED = {"DW_AT_main_data_bit_offset": "DW_AT_data_bit_offset", "DW_AT_stride_size": "DW_AT_bit_stride",
           "DW_AT_stride": "DW_AT_byte_stride", "DW_AT_namelist_items": "DW_AT_namelist_item",
           # The GNU extensions after the first ones, which the dump lists by code
           # ("unexpected unexpected DW_AT 0x2137").
           "DW_AT_0x2111": "DW_AT_GNU_call_site_value", "DW_AT_0x2113": "DW_AT_GNU_call_site_target",
           "DW_AT_0x2116": "DW_AT_GNU_all_tail_call_sites", "DW_AT_0x2117": "DW_AT_GNU_all_call_sites",
           "DW_AT_0x2137": "DW_AT_GNU_locviews", "DW_AT_0x2138": "DW_AT_GNU_entry_view",
           "DW_TAG_0x4109": "DW_TAG_GNU_call_site", "DW_TAG_0x410a": "DW_TAG_GNU_call_site_parameter"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(args, cwd=None, timeout=120, stdin=None):
    return subprocess.run(args, cwd=cwd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, env=dict(os.environ, QEMU_AUDIO_DRV="none", LC_ALL="C"))


class Tally:
    """Checks and mismatches per kind; each mismatch names its ELF and subject."""

    def __init__(self):
        self.checks = {}
        self.mismatches = []

    def check(self, kind, elf, subject, ours, theirs):
        self.checks[kind] = self.checks.get(kind, 0) + 1
        if ours != theirs:
            self.mismatches.append((kind, elf, subject, ours, theirs))

    def merge(self, other):
        for k, n in other.checks.items():
            self.checks[k] = self.checks.get(k, 0) + n
        self.mismatches += other.mismatches


# ---- Building ---------------------------------------------------------------------------------

def variants():
    for program in PROGRAMS:
        for compiler in ("gcc", "clang"):
            for opt in OPTIMISATIONS:
                for dwarf in DWARF:
                    for gc in (False, True):
                        yield program, compiler, opt, dwarf, gc


def variant_name(program, compiler, opt, dwarf, gc):
    return "%s-%s%s-dwarf%d%s" % (program, compiler, opt, dwarf, "-gc" if gc else "")


def build(work, variant):
    program, compiler, opt, dwarf, gc = variant
    name = variant_name(*variant)
    out = os.path.join(work, name)
    os.makedirs(out)
    flags = ["-mcpu=cortex-m3", "-mthumb", "-gdwarf-%d" % dwarf, opt]
    if gc:
        flags += ["-ffunction-sections", "-fdata-sections"]
    objects = []
    for source in PROGRAMS[program]["sources"]:
        cpp = source.endswith(".cpp")
        if compiler == "gcc":
            cc = ["arm-none-eabi-g++" if cpp else "arm-none-eabi-gcc"]
        else:
            cc = ["clang++" if cpp else "clang", "--target=arm-none-eabi"]
        extra = ["-fno-exceptions", "-fno-rtti", "-fno-threadsafe-statics"] if cpp else []
        obj = os.path.join(out, source + ".o")
        r = run(cc + flags + extra + ["-I", DATA, "-c", os.path.join(DATA, source), "-o", obj], cwd=out)
        if r.returncode != 0:
            return name, None, "compiling %s: %s" % (source, r.stderr.decode())
        objects.append(obj)
    elf = os.path.join(out, name + ".elf")
    link = ["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-nostartfiles",
            "-T", os.path.join(E2E, "m3.ld"), "-g", os.path.join(E2E, "startup.s")] + objects + ["-o", elf]
    if gc:
        link.append("-Wl,--gc-sections")
    r = run(link, cwd=out)
    if r.returncode != 0:
        return name, None, "linking: " + r.stderr.decode()
    return name, elf, None


# ---- The files' tables ----------------------------------------------------------------------

def readelf_symbols(elf):
    """(value, size, type, bind, ndx, name) of every named symbol, and the section names by index."""
    sections = {}
    for m in re.finditer(r"^\s*\[\s*(\d+)\]\s+(\S+)", run(["arm-none-eabi-readelf", "-SW", elf]).stdout.decode(),
                         re.M):
        sections[m.group(1)] = m.group(2)
    rows = []
    for m in re.finditer(r"^\s*\d+:\s+([0-9a-f]{8})\s+(\d+)\s+(\w+)\s+(\w+)\s+\w+\s+(\w+)\s+(\S+)$",
                         run(["arm-none-eabi-readelf", "-sW", "-C", elf]).stdout.decode(), re.M):
        rows.append((int(m.group(1), 16), int(m.group(2)), m.group(3), m.group(4), m.group(5), m.group(6)))
    return rows, sections


def program_functions(symbols):
    """[start, end) of each function of the program's own sources (not the start-up code)."""
    return [(value & ~1, (value & ~1) + size, name) for value, size, kind, _, _, name in symbols
            if kind == "FUNC" and size > 0 and name != "reset_handler"]


def compare_symbols(tally, name, elf, symbols, sections):
    out = run([DRAVODUMP, "-symbols", elf]).stdout.decode()
    ours = {}
    for m in re.finditer(r"^0x([0-9a-f]{8}) (\S+) (\S+) \((0x[0-9a-f]+),(0x[0-9a-f]+),(0x[0-9a-f]+)\) (Thumb|Not Thumb)$",
                         out, re.M):
        ours.setdefault(m.group(3), []).append((int(m.group(1), 16), m.group(2), int(m.group(4), 16),
                                                int(m.group(6), 16), m.group(7) == "Thumb"))
    types = {"NOTYPE": 0, "OBJECT": 1, "FUNC": 2, "SECTION": 3, "FILE": 4}
    binds = {"LOCAL": 0, "GLOBAL": 1, "WEAK": 2}
    special = {"ABS": 0xfff1, "UND": 0, "COM": 0xfff2}
    for value, _, kind, bind, ndx, sym in symbols:
        if kind in ("SECTION",) or sym.startswith("$"):
            continue
        index = special[ndx] if ndx in special else int(ndx)
        section = "*ABS*" if ndx == "ABS" else sections.get(ndx, ndx)
        thumb = kind == "FUNC" and bool(value & 1)
        theirs = (value & ~1 if kind == "FUNC" else value, section, binds.get(bind, 0) << 4 | types.get(kind, 0),
                  index, thumb)
        candidates = ours.get(sym, [])
        tally.check("symbols", name, sym, theirs if theirs in candidates else (candidates or [None])[0], theirs)


def our_die_rows(out):
    """(offset, tag, [(attribute, form)], name) of each entry of dravodump -dwarf's listing."""
    start = out.find("Debugging Information\n")
    rows = []
    unit = 0
    current = None
    for line in out[start:].split("\n")[2:]:
        line = re.sub(r"unexpected unexpected (DW_TAG|DW_AT) (0x[0-9a-f]+)", r"\1_\2", line)
        m = re.match(r"^\s*(DW_TAG_\w+|\S+) \((0x[0-9A-Fa-f]+)(?:, (0x[0-9A-Fa-f]+))?\)$", line)
        if m:
            if m.group(3):
                unit = int(m.group(3), 16)
            current = [unit + int(m.group(2), 16), m.group(1), [], None]
            rows.append(current)
            continue
        m = re.match(r"^\s*(DW_AT_\w+) (DW_FORM_\w+) ?(.*)$", line)
        if m and current is not None:
            current[2].append((m.group(1), m.group(2)))
            if m.group(1) == "DW_AT_name":
                current[3] = m.group(3).strip()
        elif line.strip() == "" and current is not None:
            current = None
        elif not line.strip().startswith("DW_") and line.strip() and not m:
            # The end of the listing: what follows is no entry.
            if re.match(r"^\S", line) and not line.startswith(" "):
                break
    return {r[0]: (r[1], r[2], r[3]) for r in rows}


def their_die_rows(elf):
    out = run(["llvm-dwarfdump", "--debug-info", "--show-form", elf]).stdout.decode()
    rows = {}
    current = None
    for line in out.split("\n"):
        m = re.match(r"^0x([0-9a-f]{8}):\s+(DW_TAG_\w+|NULL)$", line)
        if m:
            current = None
            if m.group(2) != "NULL":
                current = [m.group(2), [], None]
                rows[int(m.group(1), 16)] = current
            continue
        # A location or range list goes on over the lines after its attribute's.
        m = re.match(r"^\s+(DW_AT_\w+) \[(DW_FORM_\w+)\]\s+\((.*?)\)?$", line)
        if m and current is not None:
            current[1].append((m.group(1), m.group(2)))
            if m.group(1) == "DW_AT_name":
                current[2] = m.group(3)[1:-1] if m.group(3).startswith('"') else m.group(3)
    return {k: (v[0], v[1], v[2]) for k, v in rows.items()}


def compare_dies(tally, name, elf, listing):
    ours = our_die_rows(listing)
    spelled = set()
    for offset, (tag, attributes, die_name) in ours.items():
        for attribute, _ in [(tag, None)] + attributes:
            if attribute in SPELLED:
                spelled.add(attribute)
        ours[offset] = (SPELLED.get(tag, tag), [(SPELLED.get(a, a), f) for a, f in attributes], die_name)
    for s in sorted(spelled):
        tally.check("dies", name, "spelling " + s, s, SPELLED[s])
    theirs = their_die_rows(elf)
    for offset, (tag, attributes, die_name) in sorted(theirs.items()):
        mine = ours.get(offset)
        subject = "0x%x %s %s" % (offset, tag, die_name or "")
        tally.check("dies", name, subject + " tag", mine and mine[0], tag)
        tally.check("dies", name, subject + " attributes", mine and mine[1], attributes)
        if die_name is not None:
            tally.check("dies", name, subject + " name", mine and mine[2], die_name)
    for offset in sorted(set(ours) - set(theirs)):
        tally.check("dies", name, "0x%x extra entry" % offset, ours[offset][0], None)


def their_line_rows(elf):
    """address -> (line, file base name) as the map keeps it: of the rows of one address, the last
    is_stmt row, else the last row. Sequences at address 0 are those of functions a gc-sections
    link dropped (the programs' vector table is at 0): they own no address."""
    out = run(["llvm-dwarfdump", "--debug-line", elf]).stdout.decode()
    rows = {}
    for table in re.split(r"^debug_line\[", out, flags=re.M)[1:]:
        files = {int(i): n for i, n in re.findall(r"^file_names\[\s*(\d+)\]:\n\s+name: \"([^\"]*)\"", table, re.M)}
        sequence = []
        for m in re.finditer(r"^0x([0-9a-f]{16}) +(\d+) +\d+ +(\d+) +\d+ +\d+ *(.*)$", table, re.M):
            address, line, file, flags = int(m.group(1), 16), int(m.group(2)), int(m.group(3)), m.group(4).split()
            if "end_sequence" in flags:
                if sequence and sequence[0][0] != 0:
                    for a, l, f, stmt in sequence:
                        if a in rows and rows[a][2] and not stmt:
                            continue
                        rows[a] = (l, os.path.basename(files.get(f, "?")), stmt)
                sequence = []
                continue
            sequence.append((address, line, file, "is_stmt" in flags))
    return {a: (l, f) for a, (l, f, _) in rows.items()}


def compare_lines(tally, name, elf, listing):
    block = listing[listing.find("Addresses:\n"):listing.find("Sources:\n")]
    ours = {int(a, 16): (int(l), os.path.basename(f))
            for a, l, f in re.findall(r"^0x([0-9a-f]+) (-?\d+) (.*)$", block, re.M)}
    theirs = their_line_rows(elf)
    for address in sorted(set(ours) | set(theirs)):
        tally.check("lines", name, "0x%x" % address, ours.get(address), theirs.get(address))


# ---- The debugger ----------------------------------------------------------------------------

SOLUTION = """<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="compare" target="8" version="2">
  <configuration Name="Debug"/>
  <project Name="compare">
    <configuration Name="Common" arm_architecture="v7M" arm_core_type="Cortex-M3" arm_gcc_target="arm-unknown-eabi" project_type="Executable" arm_simulator_memory_simulation_filename="$(OmbrelDir)/plugins/libarmsimmemory.so" arm_simulator_memory_simulation_parameter="ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"/>
  </project>
</solution>
"""


def dravoload(work, elf, script_text, tag):
    script = os.path.join(os.path.dirname(elf), tag + ".js")
    with open(script, "w") as f:
        f.write(script_text)
    return run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", os.path.join(work, "compare.wzp"), "-project",
                "compare", "-config", "Debug", "-debug", "-break", "main", "-script", script, elf],
               cwd=os.path.dirname(elf), timeout=300)


def compare_addresses(tally, name, elf, functions):
    addresses = sorted({a for start, end, _ in functions for a in range(start, end, 2)})
    answer = run(["arm-none-eabi-addr2line", "-a", "-f", "-i", "-e", elf],
                 stdin="\n".join("0x%x" % a for a in addresses).encode()).stdout.decode()
    theirs = {}
    for block in re.split(r"^(?=0x[0-9a-f]{8}$)", answer, flags=re.M):
        lines = block.split("\n")
        if not re.match(r"^0x[0-9a-f]{8}$", lines[0]):
            continue
        m = re.match(r"^(.*):(\d+|\?)(?: \(discriminator \d+\))?$", lines[2]) if len(lines) > 2 else None
        theirs[int(lines[0], 16)] = (os.path.basename(m.group(1)), int(m.group(2))) if m and m.group(2) != "?" else None
    script = "Debug.wait(5000);\nvar all = [%s];\n" % ",".join(str(a) for a in addresses) + \
        "for (var i = 0; i < all.length; ++i) {\n" \
        "    Debug.locatepc(all[i]);\n" \
        "    Debug.echo('@@at ' + all[i] + ' ' + Debug.getfilename() + ':' + Debug.getlinenumber());\n" \
        "}\nDebug.quit();\n"
    r = dravoload(os.path.dirname(os.path.dirname(elf)), elf, script, "addresses")
    ours = {}
    for a, f, l in re.findall(r"^@@at (\d+) (.*):(-?\d+)$", r.stdout.decode(), re.M):
        ours[int(a)] = (os.path.basename(f), int(l)) if f and int(l) > 0 else None
    # Where addr2line (the last row of an address) and the debugger differ, gdb's line for the
    # address says whose rule it is: gdb takes an address's is_stmt row over a later row.
    differing = [a for a in addresses if ours.get(a, "missing") != theirs.get(a)]
    gdb_lines = {}
    if differing:
        answer = run(["gdb-multiarch", "-q", "-batch", "-nx"] + sum([["-ex", "info line *0x%x" % a] for a in differing],
                                                                     []) + [elf]).stdout.decode()
        # One answer a command, in order: "Line N of "file" starts at address ..." or "No line
        # number information available for address ...".
        replies = [l for l in answer.split("\n") if l.startswith(("Line ", "No line number"))]
        for a, reply in zip(differing, replies):
            m = re.match(r'^Line (\d+) of "([^"]*)"', reply)
            gdb_lines[a] = (os.path.basename(m.group(2)), int(m.group(1))) if m else None
    for a in addresses:
        mine = ours.get(a, "missing")
        if mine != theirs.get(a) and gdb_lines.get(a) == mine:
            tally.check("addr2line", name, "0x%x: gdb's is_stmt row" % a, mine, theirs.get(a))
        else:
            tally.check("addr2line", name, "0x%x" % a, mine, theirs.get(a))


def stops_of(program):
    """The breakpoints of a program: (location for gdb, how our script plants it, expressions to
    print there). Functions first, then each line marked STOP: in its sources."""
    rows = []
    for function in PROGRAMS[program]["functions"]:
        rows.append((function, "Debug.breakexpr(%s)" % js(function), []))
    for source in PROGRAMS[program]["sources"]:
        for number, text in enumerate(open(os.path.join(DATA, source)), 1):
            m = re.search(r"STOP: (.*?)\s*(?:\*/)?$", text)
            if m:
                exprs = [e.strip() for e in m.group(1).split(";") if e.strip()]
                rows.append(("%s:%d" % (source, number),
                             "Debug.breakline(%s, %d)" % (js(os.path.join(DATA, source)), number), exprs))
    return rows


def js(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


MAX_STOPS = 40

GDB_SCRIPT = r'''
import gdb, os
BREAKS = %(breaks)r
EXPRS = %(exprs)r
hits = []
def on_stop(event):
    hits.extend(b.number for b in event.breakpoints) if isinstance(event, gdb.BreakpointEvent) else hits.append(0)
gdb.events.stop.connect(on_stop)
for setting in ("pagination off", "confirm off", "print pretty off", "print frame-arguments all",
                "print entry-values no", "width 0", "print frame-info location"):
    gdb.execute("set " + setting)
gdb.execute('target remote | exec timeout -s KILL 100 qemu-system-arm -M lm3s6965evb -nographic -monitor none '
            '-serial none -S -gdb stdio -kernel "%(elf)s"')
index = {}
def plant(location, i):
    before = len(gdb.breakpoints() or ())
    try:
        gdb.execute("break " + location, to_string=True)
    except gdb.error:
        return
    if len(gdb.breakpoints() or ()) > before:
        index[gdb.breakpoints()[-1].number] = i
# As dravoload -break main: the stop at main first, the script's breakpoints after it.
plant("main", -1)
gdb.execute("continue", to_string=True)
def report(i, also):
    frame = gdb.selected_frame()
    sal = frame.find_sal()
    print("@@stop %%s %%s:%%d" %% (",".join(str(k) for k in [i] + also),
                                 os.path.basename(sal.symtab.filename) if sal.symtab else "", sal.line))
    print("@@where")
    print(gdb.execute("bt", to_string=True).rstrip())
    print("@@locals")
    print(gdb.execute("info locals", to_string=True).rstrip())
    for e in EXPRS[i] if i >= 0 else []:
        print("@@print " + e)
        try:
            print(gdb.execute("output " + e, to_string=True))
        except gdb.error as x:
            print(str(x))
for k in range(%(max)d):
    if k > 0:
        hits.clear()
        try:
            gdb.execute("continue", to_string=True)
        except gdb.error:
            break
    i = index.get(hits[0], -2) if hits else -2
    report(i, [index.get(n, -2) for n in hits[1:]])
    if k == 0:
        gdb.execute("delete")  # -break main is a temporary breakpoint
        for j, location in enumerate(BREAKS):
            plant(location, j)
    if i == %(exit)d:
        break
gdb.execute("kill")
'''


def session(work, name, elf, program):
    rows = stops_of(program)
    exit_index = len(PROGRAMS[program]["functions"]) - 1
    gdb_text = GDB_SCRIPT % {"breaks": [r[0] for r in rows], "exprs": [r[2] for r in rows], "elf": elf,
                             "max": MAX_STOPS, "exit": exit_index}
    path = os.path.join(os.path.dirname(elf), "session.py")
    with open(path, "w") as f:
        f.write(gdb_text)
    g = run(["gdb-multiarch", "-q", "-batch", "-nx", "-x", path, elf], cwd=os.path.dirname(elf), timeout=150)
    theirs = g.stdout.decode()

    script = ["Debug.wait(5000);", "Debug.setprintradix(10);", "var index = {};"]
    for i, (_, plant, _) in enumerate(rows):
        script.append("index[%s] = %d;" % (plant, i))
    script += ["var exprs = %s;" % ("[" + ",".join("[" + ",".join(js(e) for e in r[2]) + "]" for r in rows) + "]"),
               "function basename(path) { return path.substring(path.lastIndexOf('/') + 1); }",
               "function report(i) {",
               "    Debug.echo('@@stop ' + i + ' ' + basename(Debug.getfilename()) + ':' + "
               "Debug.getlinenumber());",
               "    Debug.echo('@@where'); Debug.where();",
               "    Debug.echo('@@locals'); Debug.printlocals();",
               "    var list = i >= 0 ? exprs[i] : [];",
               "    for (var k = 0; k < list.length; ++k) { Debug.echo('@@print ' + list[k]); Debug.print(list[k]); }",
               "}",
               "report(-1);",
               "for (var k = 0; k < %d; ++k) {" % MAX_STOPS,
               "    Debug.go();",
               "    var n = Debug.wait(10000);",
               "    if (!Debug.stopped()) break;",
               "    var i = typeof index[n] == \"number\" ? index[n] : -2;",
               "    report(i);",
               "    if (i == %d) break;" % exit_index,
               "}",
               "Debug.quit();"]
    r = dravoload(work, elf, "\n".join(script) + "\n", "session")
    ours = r.stdout.decode()
    return ours, theirs, r, g


def sections_of(text):
    """[(stop index, file:line, {section: [lines]})] of a session's output."""
    stops = []
    current = None
    for line in text.split("\n"):
        m = re.match(r"^@@stop (-?\d+(?:,-?\d+)*) (.*)$", line)
        if m:
            # gdb names every breakpoint at the stop's address; the first is its stop's.
            indices = [int(i) for i in m.group(1).split(",")]
            current = {"index": indices[0], "all": indices, "at": m.group(2), "where": [], "locals": [], "print": []}
            stops.append(current)
            key = None
            continue
        if current is None:
            continue
        if re.match(r"^\d+:\t", line) or re.match(r"^Breakpoint \d+, ", line):
            continue  # the source line dravoload shows at a stop, gdb's own line for it
        if line in ("@@where", "@@locals"):
            key = line[2:]
            continue
        m = re.match(r"^@@print (.*)$", line)
        if m:
            current["print"].append([m.group(1), None])
            key = "value"
            continue
        if key == "value":
            if current["print"][-1][1] is None:
                current["print"][-1][1] = line
        elif key:
            current[key].append(line)
    return stops


def normal_value(text):
    """A value as both sides show it: gdb's <symbol> after a pointer and its character after a
    char's code dropped, numbers in decimal, no spaces; an array in braces (the debugger's text
    views put arrays in brackets, structures in braces)."""
    text = text.replace("[", "{").replace("]", "}")
    text = re.sub(r"^\([^()]*[*&]\) ", "", text)  # gdb's print puts a pointer's or reference's type first
    text = re.sub(r"(-?\d+) '(?:[^'\\]|\\.)+'", r"\1", text)
    text = re.sub(r"(0x[0-9a-fA-F]+) <[^>]*>", r"\1", text)
    text = re.sub(r"0x[0-9a-fA-F]+", lambda m: str(int(m.group(0), 16)), text)
    return text.replace(" ", "")


def bare_function(text):
    """A function's name without the type in front of it (outside template brackets)."""
    depth = 0
    cut = 0
    for i, c in enumerate(text):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == " " and depth == 0 and text[i + 1:i + 2] not in ("", "<") and not text[:i].endswith(","):
            cut = i + 1
    return text[cut:]


def our_frames(lines):
    frames = []
    for line in lines:
        m = re.match(r"^\d+\) (.*?)\((.*)\)(?:\t(.*):(\d+))?$", line)
        if m:
            frames.append((bare_function(m.group(1)), os.path.basename(m.group(3) or ""), int(m.group(4) or 0),
                           normal_value(m.group(2))))
        elif re.match(r"^\d+\) \?\?\?", line):
            frames.append(("??", "", 0, ""))
    return frames


def their_frames(lines):
    frames = []
    for line in lines:
        m = re.match(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(.*?) \((.*)\)(?: at (.*):(\d+))?$", line)
        if m:
            frames.append((m.group(1), os.path.basename(m.group(3) or ""), int(m.group(4) or 0),
                           normal_value(m.group(2))))
    return frames


def compare_session(tally, name, ours_text, theirs_text):
    ours = sections_of(ours_text)
    theirs = sections_of(theirs_text)
    tally.check("stops", name, "count", len(ours), len(theirs))
    for k, (o, t) in enumerate(zip(ours, theirs)):
        subject = "stop %d (%s)" % (k, t["at"])
        same_prints = o["index"] == t["index"]
        if o["index"] in t["all"]:
            t["index"] = o["index"]  # of breakpoints at one address, either names the stop
        tally.check("stops", name, subject, (o["index"], o["at"]), (t["index"], t["at"]))
        if (o["index"], o["at"]) != (t["index"], t["at"]):
            break  # the sessions part here: what follows compares different stops
        of, tf = our_frames(o["where"]), their_frames(t["where"])
        if len(tf) == len(of) + 1 and tf[-1][0] == "reset_handler":
            tally.check("frames", name, subject + " outermost reset_handler", None, tf[-1][:3])
            tf = tf[:-1]
        elif len(of) == len(tf) + 1 and of[-1][0] == "reset_handler" and tf and tf[-1][0] == "main":
            tally.check("frames", name, subject + " past main", of[-1][:3], None)
            of = of[:-1]
        tally.check("frames", name, subject + " functions and lines", [f[:3] for f in of], [f[:3] for f in tf])
        for a, b in zip(of, tf):
            if a[0] == b[0]:
                tally.check("arguments", name, subject + " " + b[0], a[3], b[3])
        ol = [(l.split("=", 1)[0], normal_value(l.split("=", 1)[1])) for l in o["locals"] if "=" in l]
        tl = [(l.split(" = ", 1)[0], normal_value(l.split(" = ", 1)[1])) for l in t["locals"] if " = " in l]
        tally.check("locals", name, subject, ol, tl)
        # Each side prints the expressions of the breakpoint it names (the same ones unless two
        # breakpoints share the stop's address).
        for (e, a), (_, b) in zip(o["print"], t["print"]) if same_prints else []:
            tally.check("values", name, subject + " " + e, normal_value(a or ""), normal_value(b or ""))


# ---- Malformed inputs ------------------------------------------------------------------------

def elf_sections(data):
    """name -> (offset, size) of the sections of a 32-bit little-endian ELF file."""
    import struct
    shoff, = struct.unpack_from("<I", data, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x2e)
    headers = [struct.unpack_from("<IIIIIIIIII", data, shoff + i * shentsize) for i in range(shnum)]
    strings = headers[shstrndx][4]
    out = {}
    for h in headers:
        end = data.index(b"\0", strings + h[0])
        out[data[strings + h[0]:end].decode()] = (h[4], h[5], shoff + headers.index(h) * shentsize)
    return out


def malformed_inputs(elf):
    """(case, bytes) of broken copies of one ELF file."""
    import struct
    data = open(elf, "rb").read()
    sections = elf_sections(data)
    cases = [("empty", b""), ("truncated-ident", data[:10]), ("truncated-header", data[:40]),
             ("no-section-table", data[:struct.unpack_from("<I", data, 0x20)[0] + 8])]
    # Each section cut, made to run past the file, its first words (a unit's length and version)
    # all ones, its middle third flipped. Whether a copy is broken is for readelf and
    # llvm-dwarfdump to say (check_malformed): any bytes are a string, any words an address,
    # and a line program's opcodes may make another program.
    for name in (".debug_info", ".debug_abbrev", ".debug_line", ".debug_frame", ".debug_aranges", ".debug_str",
                 ".symtab", ".strtab", ".debug_line_str", ".debug_rnglists", ".debug_loclists"):
        if name not in sections:
            continue
        offset, size, header = sections[name]
        broken = bytearray(data)
        struct.pack_into("<I", broken, header + 20, len(data) + 0x1000)
        cases.append(("%s-size-past-end" % name, bytes(broken)))
        cases.append(("%s-cut" % name, data[:offset + size // 2]))
        broken = bytearray(data)
        broken[offset:offset + min(8, size)] = b"\xff" * min(8, size)
        cases.append(("%s-header-ones" % name, bytes(broken)))
        broken = bytearray(data)
        for i in range(offset + size // 3, offset + 2 * size // 3):
            broken[i] ^= 0xa5
        cases.append(("%s-middle-flipped" % name, bytes(broken)))
    broken = bytearray(data)
    struct.pack_into("<H", broken, 0x32, 0x7fff)  # e_shstrndx
    cases.append(("bad-shstrndx", bytes(broken)))
    broken = bytearray(data)
    struct.pack_into("<I", broken, 0x20, len(data) + 64)  # e_shoff
    cases.append(("section-table-past-end", bytes(broken)))
    return cases


def check_malformed(work, tally, elf):
    directory = os.path.join(work, "malformed")
    os.makedirs(directory, exist_ok=True)
    stem = os.path.basename(elf)[:-4]
    jobs = []
    for case, data in malformed_inputs(elf):
        path = os.path.join(directory, "%s-%s.elf" % (stem, case))
        with open(path, "wb") as f:
            f.write(data)
        jobs.append((case, path))

    def one(job):
        case, path = job
        results = []
        # Whether readelf or llvm-dwarfdump find the copy broken: any bytes of a line program's
        # opcodes are a program, for instance, so a spoilt copy may be sound to every reader.
        # A copy they find broken must be diagnosed; any copy must end without a crash or a hang.
        oracles = [run(["arm-none-eabi-readelf", "-a", "-W", "--debug-dump=info,abbrev,line,frames,aranges", path],
                       timeout=60),
                   run(["llvm-dwarfdump", "--debug-info", "--debug-line", "--debug-frame", "--debug-aranges", path],
                       timeout=60)]
        broken = any(r.returncode != 0 or re.search(rb"(?i)\b(warning|error)\b", r.stderr) for r in oracles)
        for tool, args in (("dravodump", [DRAVODUMP, "-dwarf", "-symbols", path]),
                           ("dravoload", [DRAVOLOAD, "-target", "sim", "-solution",
                                          os.path.join(work, "compare.wzp"), "-project", "compare", "-config",
                                          "Debug", "-debug", "-break", "main", "-script",
                                          os.path.join(work, "where.js"), path])):
            try:
                r = run(args, cwd=directory, timeout=60)
                status, err = r.returncode, r.stderr.decode(errors="replace")
            except subprocess.TimeoutExpired:
                status, err = "hang", ""
            named = os.path.basename(path) in err
            verdict = "crash" if isinstance(status, int) and status < 0 else \
                "hang" if status == "hang" else "no diagnostic naming the file" if not named else \
                "diagnosed, status 0" if status == 0 else "diagnosed"
            lines = [l for l in err.strip().split("\n") if os.path.basename(path) in l] or err.strip().split("\n")
            results.append((tool, case, verdict, lines[0][:200], broken))
        return results

    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        answers = list(pool.map(one, jobs))
    print("%s: %d broken copies, %d of them broken to readelf or llvm-dwarfdump"
          % (stem, len(answers), len([a for a in answers if a[0][4]])))
    for results in answers:
        for tool, case, verdict, message, broken in results:
            subject = "%s %s: %s (%s)" % (tool, case, verdict, message)
            if broken:
                tally.check("malformed", stem, subject, verdict, "diagnosed")
            else:
                tally.check("malformed", stem, subject + " sound to readelf and llvm-dwarfdump",
                            verdict not in ("crash", "hang"), True)


# ---- The comparison --------------------------------------------------------------------------

# Debugged under both debuggers (a session takes a second or so): every variant linked without
# gc-sections, and with it DWARF 4 only, and clang's at -O0 only. Of the functions gc-sections
# dropped, the line rows and clang's inlined instances are left at address 0, over the start-up
# code, and gdb plants breakpoints there (in DWARF 5 tables and clang's optimised code).
def debugged(variant):
    _, compiler, opt, dwarf, gc = variant
    return not gc or (dwarf == 4 and (compiler == "gcc" or opt == "-O0"))


def compare_one(work, variant, name, elf):
    tally = Tally()
    r = run([DRAVODUMP, "-dwarf", elf])
    tally.check("sound", name, "dravodump status and diagnostics", (r.returncode, r.stderr.decode()), (0, ""))
    listing = r.stdout.decode()
    symbols, sections = readelf_symbols(elf)
    compare_symbols(tally, name, elf, symbols, sections)
    compare_lines(tally, name, elf, listing)
    compare_dies(tally, name, elf, listing)
    if debugged(variant):
        compare_addresses(tally, name, elf, program_functions(symbols))
        ours, theirs, r, g = session(work, name, elf, variant[0])
        if r.returncode != 0:
            tally.check("sessions", name, "dravoload status: " + r.stderr.decode()[-300:], r.returncode, 0)
        compare_session(tally, name, ours, theirs)
        if os.environ.get("ORACLE_KEEP"):
            with open(elf + ".ours.txt", "w") as f:
                f.write(ours)
            with open(elf + ".gdb.txt", "w") as f:
                f.write(theirs + g.stderr.decode())
    return tally


def deliberate(mismatch):
    kind, elf, subject = mismatch[:3]
    for row in DELIBERATE:
        if row[0] == kind and re.search(row[1], elf) and re.search(row[2], subject):
            return row
    return None


def main():
    for tool in TOOLS:
        if shutil.which(tool) is None:
            fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
            return 1
    compilers = ["gcc"] + (["clang"] if shutil.which("clang") and shutil.which("clang++") else [])
    keep = os.environ.get("ORACLE_KEEP")
    work = tempfile.mkdtemp(prefix="oracle-programs-")
    try:
        with open(os.path.join(work, "compare.wzp"), "w") as f:
            f.write(SOLUTION)
        with open(os.path.join(work, "where.js"), "w") as f:
            # The stop at main, its call stack (the call-frame information is read there).
            f.write("Debug.wait(5000);\nDebug.where();\nDebug.quit();\n")
        wanted = [v for v in variants() if v[1] in compilers]
        only = os.environ.get("ORACLE_ONLY")
        if only:
            wanted = [v for v in wanted if re.search(only, variant_name(*v))]
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            built = list(pool.map(lambda v: (v,) + build(work, v), wanted))
        for _, name, _, error in built:
            if error:
                fail("%s: %s" % (name, error))
        tally = Tally()
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            for t in pool.map(lambda b: compare_one(work, b[0], b[1], b[2]), [b for b in built if b[2]]):
                tally.merge(t)
        if not only:
            for b in built:
                if b[2] and b[1] in ("shapes-gcc-O0-dwarf5-gc", "geo-clang-O2-dwarf4", "shapes-clang-Os-dwarf5", "geo-gcc-Os-dwarf2-gc"):
                    check_malformed(work, tally, b[2])

        seen = set()
        unexpected = 0
        for m in tally.mismatches:
            row = deliberate(m)
            if row:
                seen.add(row)
                if os.environ.get("ORACLE_SHOW_DELIBERATE"):
                    print("deliberate %s %s %s: ours %r, theirs %r" % m)
                continue
            unexpected += 1
            if unexpected <= int(os.environ.get("ORACLE_LIMIT", "200")):
                print("mismatch %s %s %s: ours %r, theirs %r" % m)
        print("%d ELF files" % len([b for b in built if b[2]]))
        for kind in sorted(tally.checks):
            n = len([m for m in tally.mismatches if m[0] == kind])
            print("%-10s %7d checks %5d mismatches" % (kind, tally.checks[kind], n))
        print("%d checks, %d mismatches (%d deliberate)" % (sum(tally.checks.values()), len(tally.mismatches),
                                                           len(tally.mismatches) - unexpected))
        if unexpected:
            fail("%d mismatches are not deliberate differences" % unexpected)
        for row in DELIBERATE:
            if row not in seen and not only:
                fail("deliberate difference no longer seen: %s %s %s" % row[:3])
    finally:
        if keep:
            print("kept " + work)
        else:
            shutil.rmtree(work)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
