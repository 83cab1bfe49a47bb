#!/usr/bin/env python3
"""A no-op dravobuild answered from its stamp, against strace and the GNU ARM tool chain.

    check_uptodate_stamp.py DRAVOBUILD BUILD_DIR SOURCE_DIR FAULT_SHIM

The fixture: a solution of a library (two sources, a shared header, a dynamic folder of
sources) and, in a project file it imports, an executable that links the library against the
board's memory map, built with
arm-none-eabi-gcc by dravobuild itself, with a settings file in the user's folder.

- Completeness: a no-op run of the body under `strace -f -y -e trace=%file` consults no path
  that its stamp does not hold, but for the explicit list of system paths below (libraries,
  locale, /proc, /sys, /dev, the program's own files and the folders of its path).
- Replay: the next start prints exactly the bytes and status of the run that wrote the stamp
  and never loads the body (strace shows no open of dravobuild.body.so).
- Every change in CASES makes the next start run the body; where the change makes work, the
  tool chain really runs (the step's "Compiling"/"Linking" line) and the object or program is
  made anew; afterwards the tree comes back to a replayed no-op.
- A build that ran commands checks itself once more and leaves that check's stamp: where the
  change left nothing the load reads within the file system's clock step (CHECKED_AGAIN), the
  very next start replays it, with exactly the bytes and status the body prints for that
  no-op, and the stamp holds every path the body's own no-op consults (as above).
- A header dated in the future is newer than every object made now: each start runs the body
  and compiles again, never replays. A solution file dated in the future makes no work, yet no
  start replays: each runs the body, which prints the no-op.
- A folder the build only looks names up in ("D" items: the sources' and the objects' folders)
  is known by what it is: a file made or removed in it that the build does not look at (an
  editor's swap file, a scratch file beside the objects) leaves the next start replaying; the
  folder replaced by a copy, or its mode changed, runs the body. A folder the body lists (any
  getdents64 of the traced no-op: the listed folder) is an "F" item, whole.
- A rebuild (-rebuild) leaves the answer of the same start without -rebuild: the very next
  plain start replays, with the bytes the body prints for that no-op; a source edited after
  the rebuild runs the body, which compiles it.
- A damaged stamp (cut short, a byte changed, a header changed) is never replayed, and the
  body's answer is right; a start with -show or -rebuild never replays.
- A start with -echo is answered from a stamp of its own, with the bytes its body prints for the
  no-op (the plain start's: no step runs, so no command line is shown); a changed header, a
  changed flag and a changed environment variable each run the body, which compiles and shows
  the compiler's command line for the first two.
- The variables a shell keeps for itself (OLDPWD, SHLVL, _) changed or removed: the start
  replays; any other variable changed (one the compiler reads, CPATH) runs the body.
- A stamp whose write fails (FAULT_SHIM, tests/faultshim, at each step of the write) leaves
  the stamp before it as it was, and the run's answer is the body's.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DRAVOBUILD, BUILD, SOURCE, FAULT_SHIM = (os.path.abspath(a) for a in sys.argv[1:5])
FAILURES = []
HEAD = "<!DOCTYPE DravoOmbrel_Project_File>\n"
CONFIG = "THUMB Debug"

for tool in ("strace", "arm-none-eabi-gcc"):
    if not shutil.which(tool):
        print(f"{tool} is missing: install it (scripts/install-deps)")
        sys.exit(1)


def fail(text):
    FAILURES.append(text)
    print("FAIL:", text)


COMMON = ('arm_core_type="Cortex-M3" arm_gcc_target="arm-unknown-eabi" link_IOLibraryName="none" '
          'linker_DebugIO_enabled="No" linker_printf_enabled="No" linker_scanf_enabled="No" '
          'link_use_multi_threaded_libraries="No" arm_use_gcc_libraries="Yes" c_ignore_includes="No" '
          'build_quietly="Yes" gcc_optimization_level="Level 1" c_user_include_directories="$(SolutionDir)/include" '
          'linker_memory_map_file="$(OmbrelDir)/targets/lm3s6965evb_memory_map.xml"')


def solution(level="Level 1"):
    return (HEAD + '<solution Name="s" target="8" version="2">\n'
            f'  <configuration Name="{CONFIG}"/>\n'
            f'  <configuration Name="Common" {COMMON.replace("Level 1", level)}/>\n'
            '  <project Name="lib">\n'
            '    <configuration Name="Common" project_directory="lib" project_type="Library"/>\n'
            '    <file file_name="a.c"/>\n    <file file_name="b.c"/>\n'
            '    <folder Name="more" path="more" filter="*.c" recurse="No"/>\n'
            '  </project>\n'
            '  <import file_name="app.wzp"/>\n'
            '</solution>\n')


def app_project(extra=""):
    """The executable's own project file, which the solution imports."""
    return (HEAD + '<solution Name="apps" target="8" version="2">\n'
            '  <project Name="app">\n'
            '    <configuration Name="Common" project_directory="app" project_type="Executable" '
            f'project_dependencies="lib"{extra}/>\n'
            '    <file file_name="main.c"/>\n    <file file_name="startup.s"/>\n'
            '  </project>\n'
            '</solution>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class Tree:
    def __init__(self, work, program):
        self.work = work
        self.home = os.path.join(work, "home")
        self.env = dict(os.environ, HOME=self.home, LC_ALL="C",
                        DRAVOWORKS_ROOT_USER_DIR=os.path.join(self.home, ".user"))
        # Every run is under strace, and LeakSanitizer cannot work under ptrace: in the
        # sanitizer tree the leak check of these runs is left to the other tests.
        if "ASAN_OPTIONS" in os.environ:
            self.env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
        self.program = program

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def run(self, extra=(), env=None, trace=None, listings=False):
        """(status, stdout bytes, stderr bytes, whether the body was loaded)."""
        args = self.arguments(extra)
        log = trace or os.path.join(self.work, "..", "open.log")
        calls = ("%file,getdents64" if listings else "%file") if trace else "openat"
        command = ["strace", "-f", "-y", "-s", "4096", "-o", log, "-e", f"trace={calls}", self.program, *args]
        p = subprocess.run(command, cwd=self.work, env=env or self.env, capture_output=True, timeout=600)
        with open(log, errors="replace") as f:
            loaded = "dravobuild.body.so" in "".join(l for l in f if "openat(" in l and "= -1" not in l)
        return p.returncode, p.stdout, p.stderr, loaded

    def stamps(self):
        folder = self.path(".dravo_uptodate")
        return sorted(os.path.join(folder, n) for n in os.listdir(folder)) if os.path.isdir(folder) else []

    def stamp(self, extra=()):
        """The stamp's path for these arguments: the 64-bit FNV-1a hash of the working
        directory and each argument, each ended by a NUL, in 16 hex digits."""
        h = 0xcbf29ce484222325
        for word in [self.work, self.program, *self.arguments(extra)]:
            for c in os.fsencode(word) + b"\0":
                h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
        return self.path(".dravo_uptodate", f"{h:016x}")

    @staticmethod
    def arguments(extra=()):
        return ["-ombreldir", BUILD, "-config", CONFIG, *extra, "s.wzp"]

    def settle(self, extra=(), env=None):
        """Runs until a start replays (a changed tree takes a run or two to leave a stamp: the
        first may write the kept dependency lists, and a file changed within the last tenth
        of a second is never stamped). Returns the run that wrote the stamp and the replay."""
        wrote = None
        for _ in range(6):
            time.sleep(0.25)
            r = self.run(extra, env)
            if not r[3]:
                return wrote, r
            wrote = r
        return wrote, None


def stamp_items(stamp, kinds=False):
    """{path: found} of the consulted paths a stamp holds ("F", "L" and "D" lines), by its
    format; with kinds, {path: the set of its lines' letters}."""
    data = open(stamp, "rb").read()
    items, at = {}, 0
    while True:
        starts = [i for i in (data.find(b"\nF ", at), data.find(b"\nL ", at), data.find(b"\nD ", at)) if i >= 0]
        if not starts:
            return items
        at = min(starts)
        line_end = data.index(b"\n", at + 1)
        words = data[at + 1:line_end].split(b" ")
        length = int(words[-1])
        path = os.fsdecode(data[line_end + 1:line_end + 1 + length])
        if kinds:
            items.setdefault(path, set()).add(words[0].decode())
        else:
            items[path] = words[1] != b"-"
        at = line_end + 1 + length


# Paths the body consults that no stamp needs to hold: the locale's and the character sets'
# files (named by the environment's LANG and LC_*, which the stamp's hash holds), the kernel's
# files, the loader's probes for libraries where none is (the libraries loaded are held), the
# program's own files (the stamp holds their identities) and the folders on the program's path
# that Qt resolves for its own directory.
SYSTEM = ("/usr/share/locale/", "/usr/lib/locale/", "/usr/lib/x86_64-linux-gnu/gconv/", "/proc/", "/sys/",
          "/dev/")
LIBRARIES = ("/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/")


def ignored(path, found, tree, held):
    if path.startswith(SYSTEM) or path in ("/usr/lib/locale", "/"):
        return True
    if path.startswith(LIBRARIES) and not found:
        return True
    own = (os.path.realpath(tree.program), os.path.realpath(tree.program) + ".body.so",
           os.path.join(os.path.dirname(os.path.realpath(tree.program)), "dravobuild.body.so"))
    if path in own:
        return True
    exe_dir = os.path.dirname(os.path.realpath(tree.program))
    if path == exe_dir or exe_dir.startswith(path + "/"):
        return True
    # The writer looks for the file system an absent path would be made on: its nearest folder.
    if any(not found and p.startswith(path + "/") for p, found in held.items()):
        return True
    return path.startswith(tree.path(".dravo_uptodate"))


WORK = re.compile(rb"Compiling|Assembling|Linking|Archiving")
CALL = re.compile(r'^\d+\s+(\w+)\((.*)')
ARG = re.compile(r'^(?:(AT_FDCWD|-?\d+)(?:<([^>]*)>)?,\s*)?"((?:[^"\\]|\\.)*)"')


LISTED = re.compile(r'^\d+\s+getdents64\(\d+<([^>]*)>')


def listed(log):
    """The folders a traced run read as listings (getdents64 on a descriptor, strace -y)."""
    with open(log, errors="replace") as f:
        return {os.path.normpath(m.group(1)) for m in map(LISTED.match, f) if m}


def consulted(log, tree):
    """{path: whether a call found it} for every path named by a file call of the log, made
    absolute against the descriptor's path (strace -y) or the working directory."""
    found = {}
    with open(log, errors="replace") as f:
        for line in f:
            m = CALL.match(line)
            if not m or m.group(1) in ("execve", "getcwd"):
                continue
            a = ARG.match(m.group(2))
            if not a:
                continue
            fd, fd_path, name = a.groups()
            name = name.encode().decode("unicode_escape")
            if not name:
                continue
            if name.startswith("/"):
                path = name
            elif fd and fd != "AT_FDCWD" and fd_path:
                path = os.path.join(fd_path, name)
            else:
                path = os.path.join(tree.work, name)
            path = os.path.normpath(path)
            found[path] = found.get(path, False) or "= -1 " not in line
    return found


def build_fixture(work, program):
    tree = Tree(work, program)
    write(tree.path("s.wzp"), solution())
    write(tree.path("app.wzp"), app_project())
    write(tree.path("include", "h.h"), "#define H 3\n")
    write(tree.path("lib", "a.c"), '#include "h.h"\nint a(int x) { return x + H; }\n')
    write(tree.path("lib", "b.c"), "int b(int x) { return x * 2; }\n")
    write(tree.path("lib", "more", "c.c"), "int c(int x) { return x - 1; }\n")
    write(tree.path("app", "main.c"), '#include "h.h"\nint a(int); int b(int); int c(int);\n'
          'volatile int sink;\nint main(void) { sink = a(H) + b(2) + c(1); return 0; }\n')
    shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s"), tree.path("app"))
    write(os.path.join(tree.home, ".user", "settings.xml"),
          '<?xml version="1.0"?>\n<settings>\n  <setting name="Environment/Internet/Check Packages">No</setting>\n'
          '</settings>\n')
    code, out, err, _ = tree.run()
    if code != 0 or b"Linking" not in out:
        fail(f"fixture: the first build failed: status {code}\n{out.decode()[-3000:]}{err.decode()[-3000:]}")
        return None
    return tree


def traced_no_op(tree, what, extra=(), env=None):
    """Runs the body's no-op under strace (its stamp removed first): every path it consults
    must be in the stamp that was there and in the one it writes. Returns the run, None on
    failure."""
    before = stamp_items(tree.stamp(extra))
    os.unlink(tree.stamp(extra))
    log = os.path.join(tree.work, "..", "file.log")
    traced = tree.run(extra, env, trace=log, listings=True)
    if not traced[3] or not os.path.exists(tree.stamp(extra)):
        fail(f"{what}: the traced no-op run did not write a stamp again (body loaded: {traced[3]}) {traced} "
             f"{tree.stamps()}")
        return None
    paths = consulted(log, tree)
    for whose, held in (("the stamp before", before), ("the stamp it wrote", stamp_items(tree.stamp(extra)))):
        missing = sorted(p for p, found in paths.items() if not ignored(p, found, tree, held) and p not in held)
        if missing:
            fail(f"{what}: consulted and not in {whose}:\n  " + "\n  ".join(missing))
    # What a listing found depends on every name in the folder: never a folder known only by
    # what it is.
    kinds = stamp_items(tree.stamp(extra), kinds=True)
    for folder in sorted(listed(log)):
        lines = kinds.get(folder, set())
        if not ignored(folder, True, tree, {}) and ("F" not in lines or "D" in lines):
            fail(f"{what}: the listed folder {folder} is held as {kinds.get(folder)!r}, not as a whole (F) item")
    return traced


def check_complete_and_replayed(tree):
    wrote, replay = tree.settle()
    if not replay:
        fail("no replay: the no-op build never left a stamp")
        return
    stamps = tree.stamps()
    if stamps != [tree.stamp()]:
        fail(f"expected the one stamp {tree.stamp()}, found {stamps}")
        return
    # The run that writes the stamp, under strace: every path it consults is in the stamp.
    traced = traced_no_op(tree, "no-op")
    if not traced:
        return
    held = stamp_items(tree.stamp())
    for needed in (tree.path("s.wzp"), tree.path("app.wzp"), tree.path("include", "h.h"), tree.path("lib", "more"),
                   tree.path("app", CONFIG, ".dravo_commands"), os.path.join(tree.home, ".user", "settings.xml"),
                   os.path.join(BUILD, "targets", "lm3s6965evb_memory_map.xml")):
        if os.path.normpath(needed) not in held:
            fail(f"the stamp does not hold {needed}")
    again = tree.run()
    if again[3]:
        fail("the start after the traced run loaded the body")
    if again[:3] != traced[:3]:
        fail(f"replayed {again[:3]!r}, the body printed {traced[:3]!r}")


def touch_later(path, newer_than):
    # A time past both the file's own and that of the output it must be newer than: the output
    # may have been made any time after the source, however loaded the machine is.
    st = os.stat(path)
    later = max(st.st_mtime_ns, os.stat(newer_than).st_mtime_ns) + 5_000_000_000
    os.utime(path, ns=(st.st_atime_ns, later))


def append_dependency(tree):
    # The dependency file of a.o names one more header, newer than the object.
    extra = tree.path("include", "extra.h")
    write(extra, "#define EXTRA 1\n")
    touch_later(extra, tree.path("lib", CONFIG, "a.o"))
    depends = tree.path("lib", CONFIG, "a.d")
    with open(depends) as f:
        text = f.read().rstrip("\n")
    write(depends, text + " \\\n " + extra + "\n")


def rebuilt_program(tree):
    # The copies of the executable and its body made anew (each a new file at the same path).
    for name in ("dravobuild", "dravobuild.body.so"):
        path = os.path.join(os.path.dirname(tree.program), name)
        shutil.copy2(path, path + ".new")
        os.replace(path + ".new", path)


def edit_settings(tree):
    write(os.path.join(tree.home, ".user", "settings.xml"),
          '<?xml version="1.0"?>\n<settings>\n  <setting name="Environment/Internet/Check Packages">Yes</setting>\n'
          '</settings>\n')


# Each change, what it does to the tree, and the output lines its run must hold (the work done
# with the tool chain) and the files made anew.
CASES = [
    ("edited source", lambda t: write(t.path("lib", "b.c"), "int b(int x) { return x * 3; }\n"),
     [b"Compiling b.c", b"Linking"], [("lib", CONFIG, "b.o")]),
    ("edited header", lambda t: write(t.path("include", "h.h"), "#define H 4\n"),
     [b"Compiling a.c", b"Compiling main.c"], [("lib", CONFIG, "a.o"), ("app", CONFIG, "main.o")]),
    ("edited dependency file", append_dependency, [b"Compiling a.c"], [("lib", CONFIG, "a.o")]),
    ("edited solution file", lambda t: write(t.path("s.wzp"), solution("Level 2")),
     [b"Compiling a.c", b"Compiling main.c", b"Linking"], [("app", CONFIG, "main.o")]),
    ("edited imported project file",
     lambda t: write(t.path("app.wzp"), app_project(' c_preprocessor_definitions="FLAVOUR=2"')),
     [b"Compiling main.c", b"Linking"], [("app", CONFIG, "main.o")]),
    ("edited settings value", edit_settings, [], []),
    ("environment variable", None, [], []),
    ("command-line macro", None, [], []),
    ("removed output", lambda t: os.unlink(t.path("lib", CONFIG, "c.o")), [b"Compiling c.c"],
     [("lib", CONFIG, "c.o")]),
    ("touched, same content", lambda t: touch_later(t.path("lib", "a.c"), t.path("lib", CONFIG, "a.o")), [b"Compiling a.c"],
     [("lib", CONFIG, "a.o")]),
    ("new file in a listed folder", lambda t: write(t.path("lib", "more", "d.c"), "int d(int x) { return x; }\n"),
     [b"Compiling d.c"], [("lib", CONFIG, "d.o")]),
    ("rebuilt dravobuild", rebuilt_program, [], []),
]


# The changes after whose build the very next start replays the build's own second look. Of
# the others, some leave a file the load reads (the solution, a project file, a listed folder)
# changed within the clock step before the build began, so the second look cannot vouch for
# what the load read; some date a file seconds ahead (touch_later), which no stamp holds. The
# next start then runs the body.
CHECKED_AGAIN = {"edited source", "edited header", "removed output"}


def check_checked_again(tree, name, extra, env):
    """Right after a build that ran commands: the next start replays, and what it prints is
    what the body prints for the no-op, whose every consulted path the stamp holds."""
    if not os.path.exists(tree.stamp(extra)):
        fail(f"{name}: the build that ran commands left no stamp")
        return
    replay = tree.run(extra, env)
    if replay[3]:
        fail(f"{name}: the start right after the build ran the body")
        return
    traced = traced_no_op(tree, f"{name}, after the build")
    if traced and replay[:3] != traced[:3]:
        fail(f"{name}: right after the build replayed {replay[:3]!r}, the body prints {traced[:3]!r}")
    if WORK.search(replay[1]):
        fail(f"{name}: the replay right after the build shows work: {replay[1]!r}")


def check_future_time(tree):
    """A header an hour in the future: every start compiles what includes it, none replays."""
    header = tree.path("include", "h.h")
    st = os.stat(header)
    os.utime(header, ns=(st.st_atime_ns, time.time_ns() + 3600 * 10**9))
    for run in range(2):
        code, out, err, loaded = tree.run()
        if not loaded or code != 0 or b"Compiling a.c" not in out:
            fail(f"future header, start {run + 1}: body loaded {loaded}, status {code}\n{out.decode()}{err.decode()}")
    os.utime(header, ns=(st.st_atime_ns, st.st_mtime_ns))
    code, out, err, loaded = tree.run()
    if not loaded or code != 0:
        fail(f"future header put back: body loaded {loaded}, status {code}\n{out.decode()}{err.decode()}")
    wrote, replay = tree.settle()
    if not replay:
        fail("future header put back: the tree never came back to a replayed no-op")
        return
    solution_file = tree.path("s.wzp")
    st = os.stat(solution_file)
    os.utime(solution_file, ns=(st.st_atime_ns, time.time_ns() + 3600 * 10**9))
    for run in range(2):
        time.sleep(0.25)
        r = tree.run()
        if not r[3] or r[:3] != replay[:3]:
            fail(f"future solution file, start {run + 1}: body loaded {r[3]}, {r[:3]!r} against {replay[:3]!r}")
    os.utime(solution_file, ns=(st.st_atime_ns, st.st_mtime_ns))
    if not tree.settle()[1]:
        fail("future solution file put back: the tree never came back to a replayed no-op")


def check_cases(tree):
    for name, change, lines, made in CASES:
        extra, env = (), None
        if name == "environment variable":
            env = dict(tree.env, PATH=tree.env.get("PATH", "") + ":/nonexistent")
        elif name == "command-line macro":
            extra = ("-D", "Flavour=plain")
            # That start's own stamp first, then the same macro with another value.
            if not tree.settle(extra)[1]:
                fail(f"{name}: the start with the macro never replayed")
                continue
            extra = ("-D", "Flavour=other")
        else:
            change(tree)
        before = {m: os.stat(tree.path(*m)).st_mtime_ns if os.path.exists(tree.path(*m)) else None for m in made}
        code, out, err, loaded = tree.run(extra, env)
        if not loaded:
            fail(f"{name}: replayed the stamp instead of running the body")
        if code != 0:
            fail(f"{name}: status {code}\n{out.decode()}{err.decode()}")
        for line in lines:
            if line not in out:
                fail(f"{name}: no {line.decode()!r} in\n{out.decode()}")
        for m, then in before.items():
            if not os.path.exists(tree.path(*m)) or os.stat(tree.path(*m)).st_mtime_ns == then:
                fail(f"{name}: {os.path.join(*m)} was not made anew")
        if name in CHECKED_AGAIN:
            check_checked_again(tree, name, extra, env)
        # Back to a replayed no-op, with the body's answer.
        wrote, replay = tree.settle(extra, env)
        if not replay:
            fail(f"{name}: the tree never came back to a replayed no-op")
        elif re.search(rb"Compiling|Assembling|Linking|Archiving", replay[1]):
            fail(f"{name}: the replayed no-op shows work: {replay[1]!r}")
        elif wrote and WORK.search(wrote[1]):
            # The stamp is the second look of a build that ran commands: the body's own no-op
            # is the answer to compare with.
            body = traced_no_op(tree, f"{name}, after the build", extra, env)
            if body and replay[:3] != body[:3]:
                fail(f"{name}: replayed {replay[:3]!r}, the body prints {body[:3]!r}")
        elif wrote and replay[:3] != wrote[:3]:
            fail(f"{name}: replayed {replay[:3]!r}, the body printed {wrote[:3]!r}")


def replace_folder(tree, *parts):
    """The folder replaced by a copy of itself (every file kept with its times): another
    inode at the same path."""
    folder = tree.path(*parts)
    shutil.copytree(folder, folder + ".copy", symlinks=True, copy_function=shutil.copy2)
    shutil.rmtree(folder)
    os.rename(folder + ".copy", folder)


# Changes to folders the build only looks names up in, each with whether the next start must
# run the body.
FOLDER_CASES = [
    ("an editor's swap file beside a source", lambda t: write(t.path("lib", ".a.c.swp"), "swap"), False),
    ("the swap file removed again", lambda t: os.unlink(t.path("lib", ".a.c.swp")), False),
    ("a scratch file beside the objects", lambda t: write(t.path("lib", CONFIG, "scratch.txt"), "x"), False),
    ("a folder made beside the headers", lambda t: os.mkdir(t.path("include", "old")), False),
    ("the sources' folder replaced by its copy", lambda t: replace_folder(t, "lib"), True),
    ("the headers' folder made unreadable to others", lambda t: os.chmod(t.path("include"), 0o751), True),
]


def check_folder_changes(tree):
    """A folder known by what it is: what is made in it that the build does not look at leaves
    the stamp answering; the folder replaced, or its mode changed, does not."""
    wrote, replay = tree.settle()
    if not replay:
        fail("folder changes: the tree never came back to a replayed no-op")
        return
    held = stamp_items(tree.stamp(), kinds=True)
    for folder in (tree.path("lib"), tree.path("lib", CONFIG), tree.path("include")):
        # Its own entry may be held too ("L": a path made canonical through it).
        if "D" not in held.get(folder, set()) or "F" in held.get(folder, set()):
            fail(f"folder changes: {folder} is held as {held.get(folder)!r}, not as a folder known by what it is (D)")
    for name, change, body in FOLDER_CASES:
        change(tree)
        code, out, err, loaded = tree.run()
        if loaded != body:
            fail(f"{name}: body loaded {loaded}, expected {body}")
        if (code, out) != replay[:2]:
            fail(f"{name}: {(code, out, err)!r} against the no-op's {replay[:3]!r}")
        if body and not tree.settle()[1]:
            fail(f"{name}: the tree never came back to a replayed no-op")


def check_after_rebuild(tree):
    """-rebuild, then the same start without it: answered from the stamp the rebuild left, as
    the body answers it; a change after the rebuild is the body's."""
    wrote, replay = tree.settle()
    if not replay:
        fail("after a rebuild: the tree never came back to a replayed no-op")
        return
    time.sleep(0.25)
    code, out, err, loaded = tree.run(["-rebuild"])
    if not loaded or code != 0 or b"Compiling a.c" not in out or b"Linking" not in out:
        fail(f"-rebuild: body loaded {loaded}, status {code}\n{out.decode()}{err.decode()}")
        return
    again = tree.run()
    if again[3]:
        fail("the plain start right after -rebuild ran the body")
    elif again[:3] != replay[:3]:
        fail(f"the plain start right after -rebuild replayed {again[:3]!r}, the no-op prints {replay[:3]!r}")
    body = traced_no_op(tree, "after -rebuild")
    if body and again[:3] != body[:3]:
        fail(f"after -rebuild: replayed {again[:3]!r}, the body prints {body[:3]!r}")
    tree.settle()
    time.sleep(0.25)
    code, out, err, _ = tree.run(["-rebuild"])
    write(tree.path("lib", "b.c"), "int b(int x) { return x * 4; }\n")
    code, out, err, loaded = tree.run()
    if not loaded or code != 0 or b"Compiling b.c" not in out:
        fail(f"a source edited after -rebuild: body loaded {loaded}, status {code}\n{out.decode()}{err.decode()}")
    tree.settle()


def check_damaged_and_options(tree):
    wrote, replay = tree.settle()
    stamp = tree.stamp()
    if not replay or not os.path.exists(stamp):
        fail("damaged stamps: no stamp to damage")
        return
    good = open(stamp, "rb").read()
    damages = [
        ("cut short", good[:len(good) // 2]),
        ("last byte dropped", good[:-1]),
        ("a byte of a path changed", good.replace(b"/lib/", b"/lub/", 1)),
        ("a byte of the output changed", good.replace(b'Building "', b'Building "X', 1)),
        ("empty", b""),
        ("another format", good.replace(b"dravo-uptodate 2", b"dravo-uptodate 3", 1)),
    ]
    for name, data in damages:
        with open(stamp, "wb") as f:
            f.write(data)
        code, out, err, loaded = tree.run()
        if not loaded or (code, out, err) != replay[:3]:
            fail(f"damaged stamp ({name}): body loaded {loaded}, {(code, out, err)!r} against {replay[:3]!r}")
        tree.settle()
    for option in (["-show"], ["-rebuild"]):
        # The stamp of these arguments is beside this one: the start must never take it.
        plain = tree.stamps()
        code, out, err, loaded = tree.run(option)
        if not loaded:
            fail(f"{option[0]}: replayed a stamp")
        if option == ["-rebuild"] and b"Compiling a.c" not in out:
            fail(f"-rebuild: nothing compiled:\n{out.decode()}")
        if option != ["-rebuild"] and tree.stamps() != plain:
            fail(f"{option[0]}: left a stamp of its own: {tree.stamps()}")


def check_echo(tree):
    """-echo: its no-op replays its own stamp, which answers with the body's no-op bytes; each near
    miss runs the body, and a step that runs is shown by its command line."""
    echo = ["-echo"]
    plain = tree.settle()[1]
    wrote, replay = tree.settle(echo)
    if not replay:
        fail("-echo: the start never replayed")
        return
    if tree.stamp(echo) == tree.stamp() or not os.path.exists(tree.stamp(echo)):
        fail(f"-echo: no stamp of its own: {tree.stamps()}")
    body = traced_no_op(tree, "-echo", echo)
    if body and replay[:3] != body[:3]:
        fail(f"-echo: replayed {replay[:3]!r}, the body prints {body[:3]!r}")
    if plain and replay[:3] != plain[:3]:
        fail(f"-echo: replayed {replay[:3]!r}, the plain no-op prints {plain[:3]!r}")
    near_misses = [
        ("-echo, changed header", lambda: write(tree.path("include", "h.h"), "#define H 5\n"), None,
         [b"Compiling a.c", b"Compiling main.c", b"/cc1 ", b"/lib/a.c -o "]),
        ("-echo, changed flag",
         lambda: write(tree.path("app.wzp"), app_project(' c_preprocessor_definitions="FLAVOUR=3"')), None,
         [b"Compiling main.c", b"-DFLAVOUR=3 ", b"Linking"]),
        ("-echo, changed environment variable", lambda: None,
         dict(tree.env, PATH=tree.env.get("PATH", "") + ":/nonexistent-echo"), []),
    ]
    for name, change, env, lines in near_misses:
        change()
        code, out, err, loaded = tree.run(echo, env)
        if not loaded or code != 0:
            fail(f"{name}: body loaded {loaded}, status {code}\n{out.decode()}{err.decode()}")
        for line in lines:
            if line not in out:
                fail(f"{name}: no {line.decode()!r} in\n{out.decode()}")
        if not lines and WORK.search(out):
            fail(f"{name}: work done for a variable no command line holds:\n{out.decode()}")
        again = tree.settle(echo, env)[1]
        if not again:
            fail(f"{name}: the tree never came back to a replayed -echo no-op")
        elif WORK.search(again[1]):
            fail(f"{name}: the replayed -echo no-op shows work: {again[1]!r}")
    write(tree.path("app.wzp"), app_project(' c_preprocessor_definitions="FLAVOUR=2"'))
    tree.run()
    tree.settle()


def check_shell_variables(tree):
    """A terminal where the user went elsewhere and back, or a script's own shell, differs from
    the stamped start in the shell's own variables alone: still replayed. Any other variable
    runs the body."""
    wrote, replay = tree.settle()
    if not replay:
        fail("shell variables: the tree never came back to a replayed no-op")
        return
    own = ("OLDPWD", "SHLVL", "_")
    changes = [(f"{name} changed", dict(tree.env, **{name: f"/elsewhere-{name}"})) for name in own]
    changes.append(("the shell's variables removed", {k: v for k, v in tree.env.items() if k not in own}))
    for name, env in changes:
        r = tree.run(env=env)
        if r[3] or r[:3] != replay[:3]:
            fail(f"shell variables, {name}: body loaded {r[3]}, {r[:3]!r} against {replay[:3]!r}")
    near = dict(tree.env, CPATH="/nonexistent-include", OLDPWD="/elsewhere")
    r = tree.run(env=near)
    if not r[3] or r[0] != 0 or WORK.search(r[1]):
        fail(f"shell variables, CPATH set: body loaded {r[3]}, {r[:3]!r}")
    tree.settle()


def check_stamp_write_fails(tree):
    """A run whose stamp cannot be written (the file system failing at a step of the write,
    under the fault shim) answers as ever and leaves the stamp before it byte for byte, with no
    temporary beside it; a start as before then still replays that stamp. The same run without
    the fault writes a stamp of its own: the failing runs did reach the write."""
    wrote, replay = tree.settle()
    stamp = tree.stamp()
    if not replay or not os.path.exists(stamp):
        fail("failing stamp write: no stamp to keep")
        return
    old = open(stamp, "rb").read()
    # Another environment: the stamp's header no longer holds, so the body runs the no-op and
    # writes the stamp of these arguments anew.
    shimmed = dict(tree.env, LD_PRELOAD=FAULT_SHIM)
    # A full disk, an I/O error and a read-only file system, at each step of the write.
    faults = [(step, error) for step in ("open", "write", "full", "close", "rename")
              for error in ("ENOSPC", "EIO", "EROFS")]
    for step, error in faults:
        env = dict(shimmed, DRAVO_FAULT=f"match=.dravo_uptodate;step={step};errno={error}")
        step = f"{step} ({error})"
        stamps = tree.stamps()
        time.sleep(0.25)
        code, out, err, loaded = tree.run(env=env)
        if not loaded or (code, out) != replay[:2]:
            fail(f"stamp write failing at {step}: body loaded {loaded}, {(code, out, err)!r} against {replay[:3]!r}")
        if not os.path.exists(stamp) or open(stamp, "rb").read() != old:
            fail(f"stamp write failing at {step}: the stamp before it was not kept as it was")
        if tree.stamps() != stamps:
            fail(f"stamp write failing at {step}: left beside the stamp: {tree.stamps()}")
        code, out, err, loaded = tree.run()
        if loaded or (code, out, err) != replay[:3]:
            fail(f"after the write failing at {step}: the stamp before it was not replayed "
                 f"(body loaded {loaded}, {(code, out, err)!r})")
    time.sleep(0.25)
    code, out, err, loaded = tree.run(env=dict(shimmed, DRAVO_FAULT="match=nothing-of-the-tree;step=write"))
    if not loaded or code != 0 or not os.path.exists(stamp) or open(stamp, "rb").read() == old:
        fail("stamp write without a fault: no stamp of its own was written")
    tree.settle()


def main():
    base = tempfile.mkdtemp(prefix="dravobuild-stamp-")
    try:
        # The program and its body copied beside the tree: the rebuilt-program case replaces
        # the copy, never the build's own files.
        bin_dir = os.path.join(base, "bin")
        os.makedirs(bin_dir)
        for name in ("dravobuild", "dravobuild.body.so"):
            shutil.copy2(os.path.join(os.path.dirname(DRAVOBUILD), name), bin_dir)
        tree = build_fixture(os.path.join(base, "tree"), os.path.join(bin_dir, "dravobuild"))
        if tree:
            check_complete_and_replayed(tree)
            check_cases(tree)
            check_folder_changes(tree)
            check_after_rebuild(tree)
            check_future_time(tree)
            check_damaged_and_options(tree)
            check_echo(tree)
            check_shell_variables(tree)
            check_stamp_write_fails(tree)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    if FAILURES:
        print(f"{len(FAILURES)} problems")
        return 1
    print("all checks agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
