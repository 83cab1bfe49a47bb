#!/usr/bin/env python3
"""dravobuild beside GNU make, arm-none-eabi-gcc and qemu-system-arm.

    check_with_make_and_qemu.py DRAVOBUILD BUILD_DIR SOURCE_DIR

- every message of the builder comes from one row of MESSAGES (arguments, fixture, status, the
  stream and the text it must hold);
- the bundled examples build, run under qemu-system-arm -semihosting, and a second run is up
  to date;
- a failing compile, link and built-in command end with status 1 and the count line, as make
  on the same failing source ends non-zero;
- a solution of 3 projects and 201 C files builds, links and runs; touching one header
  rebuilds exactly the objects that make -n with the same dependencies names;
- on that solution, a plain build after a change (which checks itself once more and leaves a
  stamp) is followed by a start answered from the stamp exactly where make -q finds the tree
  up to date, and after the next change by the body rebuilding what make -n names;
- a new user's road: an executable made on the command line links and runs under qemu; a
  variant without target libraries is named and leaves no output; -show writes nothing; an
  edited stack size in the project file regenerates the script and relinks (the script and
  program are those of a fresh build with the new value); -clean removes the script;
- an executable made on the command line links printf and files with the I/O settings of the
  IDE's new executables; a link or C++ compile that fails for want of a setting names it;
- the command lines -echo prints in a folder whose path has blanks, pasted into sh, make the
  same objects and program;
- leaving without the teardown changes nothing: the same output, status, files and command
  logs as with DRAVO_FULL_TEARDOWN set, for builds, no-op builds, failures and messages.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DRAVOBUILD, BUILD, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
# In a sanitizer's tree the program answers no start from a stamp (every start runs the whole
# program): there the replay after a build is not checked.
SANITIZED = sys.argv[4:5] == ["sanitized"]
FAILURES = []
WORK = re.compile(r"Compiling|Assembling|Linking|Archiving")

for tool in ("make", "arm-none-eabi-gcc", "qemu-system-arm"):
    if not shutil.which(tool):
        print(f"{tool} is missing: install it (scripts/install-deps)")
        sys.exit(1)


def fail(text):
    FAILURES.append(text)
    print("FAIL:", text)


def run(args, cwd, env_extra=None):
    env = dict(os.environ, HOME=cwd, LC_ALL="C", DRAVOWORKS_ROOT_USER_DIR=os.path.join(cwd, ".user"))
    if env_extra:
        env.update(env_extra)
    # The program name as typed is "dravobuild", as from PATH.
    p = subprocess.run(["dravobuild"] + args, executable=DRAVOBUILD, cwd=cwd, env=env, capture_output=True, timeout=600)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def write(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


WZP_HEAD = "<!DOCTYPE DravoOmbrel_Project_File>\n"

# A solution of two projects and an imported solution, for the messages that list names.
SMALL = {
    "s.wzp": WZP_HEAD + """<solution Name="s" target="8" version="2">
  <configuration Name="Debug"/>
  <configuration Name="Release"/>
  <configuration Name="Secret" hidden="Yes"/>
  <configuration Name="Other" Platform="MIPS"/>
  <project Name="beta"><configuration Name="Common" project_type="Executable"/></project>
  <project Name="alpha"><configuration Name="Common" project_type="Library"/></project>
  <import file_name="sub/inner.wzp"/>
</solution>
""",
    "sub/inner.wzp": WZP_HEAD + """<solution Name="inner" target="8" version="2">
  <project Name="gamma"><configuration Name="Common" project_type="Library"/></project>
</solution>
""",
    "bad.wzp": WZP_HEAD + "<solution Name=\"x\" version=\"2\">\n  <project Name=\"p\">\n</solution>\n",
    "notone.wzp": "<solution Name=\"x\" version=\"2\"/>\n",
}

# args, status, stream ("out" or "err"), the text the stream must begin with ("@" marks the
# working directory), and the names that must follow one a line (or None).
MESSAGES = [
    (["-solution", "x", "-project", "y", "-config", "Debug", "s.wzp"], 1, "err",
     "dravobuild: error: -solution and -project are exclusive.\n", None),
    (["-solution", "", "-project", "y", "s.wzp"], 1, "err",
     "dravobuild: error: -solution and -project are exclusive.\n", None),
    (["-config", "Debug"], 1, "err",
     "dravobuild: error: .wzp file or -template or -type must be specified.\n", None),
    (["s.wzp"], 1, "err", "dravobuild: error: -config must be specified.\n", None),
    (["-template", "T", "-config", "Debug"], 1, "err",
     "dravobuild: error: -project must be specified with -template.\n", None),
    (["-type", "Executable", "-config", "Debug"], 1, "err",
     "dravobuild: error: -project must be specified with -type.\n", None),
    (["-project", "nosuch", "-config", "Debug", "s.wzp"], 1, "out",
     "can't find project 'nosuch' supported projects:\n", ["alpha", "beta", "gamma(inner)"]),
    (["-solution", "nosuch", "-config", "Debug", "s.wzp"], 1, "out",
     "can't find solution 'nosuch' supported solutions:\n", ["inner", "s"]),
    (["-solution", "Inner", "-config", "Debug", "s.wzp"], 1, "out",
     "can't find solution 'Inner' supported solutions:\n", ["inner", "s"]),
    (["-type", "Gadget", "-project", "p", "-config", "Common"], 1, "out",
     "can't find project type 'Gadget' project types:\n", None),
    (["-template", "nosuch", "-templatesfile", "none.xml", "-project", "p", "-config", "Common"], 1, "out",
     "can't find template 'nosuch' installed templates:\n", []),
    (["-type", "Executable", "-project", "p", "-config", "Common", "-property", "no_such_property=1"], 1, "out",
     "can't find property 'no_such_property' supported properties:\n", None),
    (["-config", "Secret", "s.wzp"], 1, "out",
     "can't find configuration 'Secret' supported configurations:\n", ["Debug", "Release"]),
    (["-config", "Other", "s.wzp"], 1, "out",
     "can't find configuration 'Other' supported configurations:\n", ["Debug", "Release"]),
    (["-type", "Executable", "-project", "p", "-config", "Debug"], 1, "out",
     "can't find configuration 'Debug' supported configurations:\n", ["Common"]),
    (["-nosuch", "-help"], 1, "err", "dravobuild: error: unrecognised option -nosuch\n", None),
    (["-DNAME=1", "-config", "Debug", "s.wzp"], 1, "err", "dravobuild: error: unrecognised option -DNAME=1\n", None),
    (["s.wzp", "-config"], 1, "err", "dravobuild: error: expected argument for option -config\n", None),
    (["-config", "Debug", "missing.wzp"], 1, "err", "load error: @/missing.wzp does not exist\n", None),
    (["-config", "Debug", "bad.wzp"], 1, "err", "load error: bad XML file - ", None),
    (["-config", "Debug", "notone.wzp"], 1, "err", "load error: @/notone.wzp not a solution file\n", None),
    (["-show", "-config", "Debug", "-project", "alpha", "s.wzp"], 0, "out",
     '  Building "alpha" in configuration "Debug"\n', None),
]


def check_messages():
    work = tempfile.mkdtemp(prefix="dravobuild-msg-")
    for name, text in SMALL.items():
        write(os.path.join(work, name), text)
    for args, status, stream, text, names in MESSAGES:
        code, out, err = run(args, work)
        got = out if stream == "out" else err
        text = text.replace("@", work) if "@/" in text else text
        label = " ".join(args)
        if code != status:
            fail(f"{label}: status {code}, expected {status}\n{out}{err}")
        if not got.startswith(text):
            fail(f"{label}: {stream} {got!r} does not begin with {text!r}")
        if names is not None and got[len(text):].split("\n")[:-1] != names:
            fail(f"{label}: names {got[len(text):]!r}, expected {names}")
    # The property list names every applicable property with its value.
    code, out, _ = run(["-type", "Library", "-project", "p", "-config", "Common", "-property", "zz"], work)
    if "\ngcc_optimization_level=None\n" not in out or "\nbuild_output_file_name=$(OutDir)/$(ProjectName)$(LIB)\n" not in out:
        fail("the property list lacks the optimisation level or the library's output name:\n" + out[:2000])
    shutil.rmtree(work)


# ---- real builds --------------------------------------------------------------------------

def qemu_run(elf, machine):
    p = subprocess.run(["qemu-system-arm"] + machine + ["-semihosting", "-nographic", "-monitor", "none",
                                                        "-serial", "none", "-kernel", elf],
                       capture_output=True, timeout=60)
    return p.returncode


def check_examples():
    for name, machine in (("hello-cm3", ["-M", "lm3s6965evb"]),
                          ("hello-arm7", ["-M", "versatilepb", "-cpu", "ti925t"])):
        work = tempfile.mkdtemp(prefix="dravobuild-ex-")
        for f in os.listdir(os.path.join(SOURCE, "examples", name)):
            shutil.copy(os.path.join(SOURCE, "examples", name, f), work)
        args = ["-ombreldir", BUILD, "-config", "THUMB Debug", name + ".wzp"]
        code, out, err = run(args, work)
        if code != 0 or "Linking hello.elf" not in out:
            fail(f"{name}: build status {code}\n{out}{err}")
            continue
        elf = os.path.join(work, "THUMB Debug", "hello.elf")
        if qemu_run(elf, machine) != 0:
            fail(f"{name}: the program did not end with status 0 under qemu")
        code, out, err = run(args + ["-verbose"], work)
        if code != 0 or re.search(r"Compiling|Assembling|Linking", out) or "up to date" not in out:
            fail(f"{name}: the second build is not up to date (status {code})\n{out}{err}")
        shutil.rmtree(work)


def project_xml(name, kind, files, extra=""):
    body = "".join(f'    <file file_name="{f}"/>\n' for f in files)
    return (f'  <project Name="{name}">\n    <configuration Name="Common" project_directory="{name}" '
            f'project_type="{kind}" {extra}/>\n{body}  </project>\n')


# The Cortex-M3 settings of the bundled example, for every project of a generated solution.
ARM_COMMON = ('arm_core_type="Cortex-M3" arm_gcc_target="arm-unknown-eabi" link_IOLibraryName="none" '
              'linker_DebugIO_enabled="No" linker_printf_enabled="No" linker_scanf_enabled="No" '
              'link_use_multi_threaded_libraries="No" arm_use_gcc_libraries="Yes" c_ignore_includes="No" '
              'build_quietly="Yes" gcc_optimization_level="Level 1" c_user_include_directories="$(SolutionDir)/include" '
              'linker_memory_map_file="$(OmbrelDir)/targets/lm3s6965evb_memory_map.xml"')


def solution(projects):
    return (WZP_HEAD + '<solution Name="big" target="8" version="2">\n  <configuration Name="THUMB Debug"/>\n'
            f'  <configuration Name="Common" {ARM_COMMON}/>\n' + "".join(projects) + "</solution>\n")


def check_failures():
    """Each failing step ends with status 1 and the count line; make fails on the same source."""
    startup = open(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s")).read()
    cases = [
        # name, the app's files {name: text}, extra app properties, the make rule that fails alike
        ("compile", {"main.c": "int main(void) { return undefined_name; }\n"}, "",
         "main.o: main.c\n\tarm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -c main.c -o main.o\n"),
        ("link", {"main.c": "int missing(void);\nint main(void) { return missing(); }\n"}, "",
         "app.elf: main.c\n\tarm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -nostartfiles main.c -o app.elf\n"),
        ("builtin", {"main.c": "int main(void) { return 0; }\n"},
         'linker_post_build_command="chmod 644 $(ProjectDir)/no/such/file"',
         "all:\n\tchmod 644 no/such/file\n"),
    ]
    for name, files, extra, rule in cases:
        work = tempfile.mkdtemp(prefix="dravobuild-fail-")
        for f, text in files.items():
            write(os.path.join(work, "app", f), text)
        write(os.path.join(work, "app", "startup.s"), startup)
        write(os.path.join(work, "app", "Makefile"), rule)
        write(os.path.join(work, "s.wzp"),
              solution([project_xml("app", "Executable", list(files) + ["startup.s"], extra)]))
        code, out, err = run(["-ombreldir", BUILD, "-config", "THUMB Debug", "s.wzp"], work)
        make = subprocess.run(["make", "-s"], cwd=os.path.join(work, "app"), capture_output=True)
        if make.returncode == 0:
            fail(f"{name}: make did not fail on the same source")
        if code != 1 or "There were 1 build errors\n" not in err:
            fail(f"{name}: status {code} (make {make.returncode}), stderr {err!r}\n{out}")
        # A failed link leaves no map file or executable behind.
        left = [f for f in tree(work) if f.endswith((".map", ".elf"))]
        if name == "link" and left:
            fail(f"{name}: the failed step left {left}")
        shutil.rmtree(work)


def check_big_solution():
    """3 projects, 201 C files: app links libcore and libutil; headers shared between them."""
    work = tempfile.mkdtemp(prefix="dravobuild-big-")
    inc = os.path.join(work, "include")
    write(os.path.join(inc, "common.h"), "#define COMMON 1\n")
    for k in range(10):
        write(os.path.join(inc, f"group{k}.h"), f'#include "common.h"\n#define GROUP{k} {k}\n')
    layout = {"core": 100, "util": 60, "app": 40}
    deps = {}  # object path (relative to work) -> headers (relative)
    projects = []
    for proj, count in layout.items():
        names = []
        for i in range(count):
            g = (i * 7 + len(proj)) % 10
            src = f"{proj}_{i}.c"
            headers = ["include/common.h", f"include/group{g}.h"]
            text = f'#include "group{g}.h"\nint {proj}_{i}(int x) {{ return x + GROUP{g} + COMMON; }}\n'
            if proj == "app" and i == 0:
                # main calls into both libraries, so the link needs them; it returns 0.
                text = (f'#include "group{g}.h"\nint core_1(int); int util_2(int);\n'
                        f'volatile int sink;\nint main(void) {{ sink = core_1(1) + util_2(2); return 0; }}\n')
            write(os.path.join(work, proj, src), text)
            names.append(src)
            deps[f"{proj}/THUMB Debug/{proj}_{i}.o"] = (f"{proj}/{src}", headers)
        if proj == "app":
            shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s"), os.path.join(work, "app"))
            names.append("startup.s")
            extra = 'project_dependencies="core;util"'
            projects.append(project_xml(proj, "Executable", names, extra))
        else:
            projects.append(project_xml(proj, "Library", names))
    write(os.path.join(work, "big.wzp"), solution(projects))
    args = ["-ombreldir", BUILD, "-config", "THUMB Debug", "-echo", "big.wzp"]
    code, out, err = run(args, work)
    if code != 0:
        fail(f"big solution: status {code}\n{out[-3000:]}{err[-3000:]}")
        return
    compiled = [l for l in out.split("\n") if l.strip().startswith("Compiling ")]
    if len(compiled) != 200:
        fail(f"big solution: {len(compiled)} files compiled, expected 200")
    elves = [f for f in os.listdir(os.path.join(work, "app", "THUMB Debug")) if f.endswith(".elf")]
    if not elves:
        fail("big solution: no executable")
    else:
        elf = os.path.join(work, "app", "THUMB Debug", elves[0])
        if qemu_run(elf, ["-M", "lm3s6965evb"]) != 0:
            fail("big solution: the program did not run to its end under qemu")
    code, out, err = run(args, work)
    if code != 0 or "Compiling" in out or "Archiving" in out or "Linking" in out:
        fail(f"big solution: the second build is not a no-op\n{out[-2000:]}")
    # make with the same dependencies: which objects does a touched header make out of date?
    rules = ["all: " + " ".join(o.replace(" ", "\\ ") for o in deps)]
    for obj, (src, headers) in deps.items():
        rules.append(f"{obj.replace(' ', chr(92) + ' ')}: {src} {' '.join(headers)}\n\t@echo {obj}")
    write(os.path.join(work, "Makefile"), "\n".join(rules) + "\n")
    for header in ("include/group3.h", "include/common.h"):
        subprocess.run(["touch", "-d", "@" + str(int(os.path.getmtime(os.path.join(work, "big.wzp"))) + 3600),
                        os.path.join(work, header)], check=True)
        make = subprocess.run(["make", "-n", "-s"], cwd=work, capture_output=True, text=True)
        expected = sorted(os.path.basename(l)[:-2] + ".c" for l in make.stdout.split("\n") if l.endswith(".o"))
        if not expected:
            fail(f"touching {header}: make names no object")
        code, out, err = run(args, work)
        got = sorted(l.strip()[len("Compiling "):] for l in out.split("\n") if l.strip().startswith("Compiling "))
        if code != 0 or got != expected:
            fail(f"touching {header}: rebuilt {len(got)} {got[:5]}..., make names {len(expected)} {expected[:5]}...")
        # Make's own view afterwards: everything is newer than the header again.
        for obj in deps:
            os.utime(os.path.join(work, obj))
    # Sources touched, and a source that now includes another header (its dependency file
    # changes): each time the objects make names out of date are the ones rebuilt, and the old
    # header no longer counts for the changed source while the new one does.
    later = int(os.path.getmtime(os.path.join(work, "big.wzp"))) + 7200
    for obj in deps:
        os.utime(os.path.join(work, obj), (later, later))
    changed = ("core/core_8.c", "include/group9.h")
    steps = (
        ("one source", ["core/core_5.c"], None),
        ("sources of two projects", ["util/util_3.c", "app/app_7.c"], None),
        ("a source including another header", [changed[0]], changed),
        ("the header it includes now", [changed[1]], None),
        ("the header it included before", ["include/group0.h"], None),
    )
    for label, touched, rewrite in steps:
        if rewrite:
            source, header = rewrite
            write(os.path.join(work, source),
                  f'#include "{os.path.basename(header)}"\nint core_8(int x) {{ return x + GROUP9 + COMMON; }}\n')
            deps["core/THUMB Debug/core_8.o"] = (source, ["include/common.h", header])
            rules = ["all: " + " ".join(o.replace(" ", "\\ ") for o in deps)]
            for obj, (src, headers) in deps.items():
                rules.append(f"{obj.replace(' ', chr(92) + ' ')}: {src} {' '.join(headers)}\n\t@echo {obj}")
            write(os.path.join(work, "Makefile"), "\n".join(rules) + "\n")
        later += 10
        for path in touched:
            os.utime(os.path.join(work, path), (later, later))
        make = subprocess.run(["make", "-n", "-s"], cwd=work, capture_output=True, text=True)
        expected = sorted(os.path.basename(l)[:-2] + ".c" for l in make.stdout.split("\n") if l.endswith(".o"))
        code, out, err = run(args, work)
        got = sorted(l.strip()[len("Compiling "):] for l in out.split("\n") if l.strip().startswith("Compiling "))
        if code != 0 or not expected or got != expected:
            fail(f"{label}: rebuilt {got[:8]}, make names {expected[:8]} (status {code})")
        for obj in deps:
            os.utime(os.path.join(work, obj), (later + 5, later + 5))
    check_replay_against_make(work, deps)
    shutil.rmtree(work)


def check_replay_against_make(work, deps):
    """Plain builds (answered from a stamp where they can) against make -q and make -n on the
    big solution: the stamp answers just when make finds nothing to do."""
    plain = ["-ombreldir", BUILD, "-config", "THUMB Debug", "big.wzp"]
    stamps = os.path.join(work, ".dravo_uptodate")

    def stamp_identity():
        names = sorted(os.listdir(stamps)) if os.path.isdir(stamps) else []
        if len(names) != 1:
            return None
        st = os.stat(os.path.join(stamps, names[0]))
        return names[0], st.st_ino, st.st_mtime_ns

    # Times of now, sources and headers before objects (the loop above left them hours ahead).
    now = int(time.time())
    for obj, (src, headers) in deps.items():
        for path in [src, *headers]:
            os.utime(os.path.join(work, path), (now - 200, now - 200))
        os.utime(os.path.join(work, obj), (now - 100, now - 100))
    code, out, err = run(plain, work)
    if code != 0:
        fail(f"replay against make: the plain build failed (status {code})\n{out[-2000:]}{err[-2000:]}")
        return
    for label, touched in (("one source", ["core/core_5.c"]), ("a shared header", ["include/group3.h"]),
                           ("sources of two projects", ["util/util_3.c", "app/app_7.c"])):
        for path in touched:
            os.utime(os.path.join(work, path))
        if subprocess.run(["make", "-q"], cwd=work, capture_output=True).returncode == 0:
            fail(f"replay against make, {label}: make -q finds the touched tree up to date")
        make = subprocess.run(["make", "-n", "-s"], cwd=work, capture_output=True, text=True)
        expected = sorted(os.path.basename(l)[:-2] + ".c" for l in make.stdout.split("\n") if l.endswith(".o"))
        before = stamp_identity()
        code, out, err = run(plain, work)
        got = sorted(l.strip()[len("Compiling "):] for l in out.split("\n") if l.strip().startswith("Compiling "))
        if code != 0 or not expected or got != expected:
            fail(f"replay against make, {label}: rebuilt {got[:8]}, make names {expected[:8]} (status {code})")
        if before and stamp_identity() == before:
            fail(f"replay against make, {label}: the build left the stale stamp as it was")
        # Right after the build: make finds nothing to do, and the start is the stamp's.
        if subprocess.run(["make", "-q"], cwd=work, capture_output=True).returncode != 0:
            fail(f"replay against make, {label}: make -q finds the built tree out of date")
        after = stamp_identity()
        code, out, err = run(plain, work)
        if SANITIZED:
            pass
        elif not after:
            fail(f"replay against make, {label}: the build that ran commands left no stamp")
        elif stamp_identity() != after:
            fail(f"replay against make, {label}: the no-op after the build ran the body")
        if code != 0 or WORK.search(out) or err:
            fail(f"replay against make, {label}: the no-op after the build printed\n{out}{err} (status {code})")


def check_modes():
    """-keepgoing counts the failures of two projects; -clean removes what the build made;
    creation mode builds a project of a type with the files and properties given."""
    work = tempfile.mkdtemp(prefix="dravobuild-modes-")
    for proj in ("one", "two"):
        write(os.path.join(work, proj, "bad.c"), "int f(void) { return missing; }\n")
    write(os.path.join(work, "s.wzp"), solution([project_xml(p, "Library", ["bad.c"]) for p in ("one", "two")]))
    args = ["-ombreldir", BUILD, "-config", "THUMB Debug", "s.wzp"]
    for extra, count in (([], 1), (["-keepgoing"], 2)):
        code, out, err = run(extra + args, work)
        if code != 1 or not err.endswith(f"There were {count} build errors\n"):
            fail(f"{extra}: status {code}, expected the count {count}: {err[-200:]!r}")
    shutil.rmtree(work)

    work = tempfile.mkdtemp(prefix="dravobuild-create-")
    write(os.path.join(work, "a.c"), "int a(int x) { return x + 1; }\n")
    write(os.path.join(work, "b.c"), "int b(int x) { return x + 2; }\n")
    create = ["-ombreldir", BUILD, "-type", "Library", "-project", "lib", "-config", "Common",
              "-file", "a.c", "-file", "b.c", "-property", "arm_core_type=Cortex-M3",
              "-property", "c_ignore_includes=Yes", "-echo"]
    code, out, err = run(create, work)
    archives = [os.path.join(d, f) for d, _, fs in os.walk(work) for f in fs if f.endswith(".a")]
    if code != 0 or len(archives) != 1 or "-mcpu=cortex-m3" not in out:
        fail(f"creation mode: status {code}, archives {archives}\n{out[-1500:]}{err}")
    else:
        members = subprocess.run(["arm-none-eabi-ar", "t", archives[0]], capture_output=True, text=True).stdout.split()
        if sorted(members) != ["a.o", "b.o"]:
            fail(f"creation mode: archive members {members}")
        made = sorted(os.path.relpath(os.path.join(d, f), work) for d, _, fs in os.walk(work) for f in fs)
        code, out, err = run(create + ["-clean"], work)
        left = sorted(os.path.relpath(os.path.join(d, f), work) for d, _, fs in os.walk(work) for f in fs)
        if code != 0 or any(f.endswith((".o", ".a")) for f in left):
            fail(f"-clean: status {code}, left {left} of {made}")
    # A template from the file -templatesfile names: its type and settings, the files given.
    write(os.path.join(work, "t.xml"), '<projects><project template_name="Lib3" type="Library">'
          '<property name="gcc_optimization_level" value="Level 3"/></project></projects>\n')
    code, out, err = run(["-ombreldir", BUILD, "-templatesfile", "t.xml", "-template", "Lib3", "-project", "lib3",
                          "-config", "Common", "-file", "a.c", "-property", "c_ignore_includes=Yes", "-echo"], work)
    if code != 0 or " -O3 " not in out or "Archiving" not in out:
        fail(f"template: status {code}\n{out[-1500:]}{err}")
    shutil.rmtree(work)


def tree(work):
    return sorted(os.path.relpath(os.path.join(d, f), work) for d, _, fs in os.walk(work) for f in fs)


def check_new_user():
    """The road of a new user from the command line and an edited project file."""
    startup = os.path.join(SOURCE, "examples", "hello-cm3", "startup.s")
    work = tempfile.mkdtemp(prefix="dravobuild-new-")
    write(os.path.join(work, "main.c"), "int main(void) { return 0; }\n")
    shutil.copy(startup, work)
    create = ["-ombreldir", BUILD, "-type", "Executable", "-project", "p", "-config", "Common", "-file", "main.c",
              "-file", "startup.s", "-property", "arm_core_type=Cortex-M3",
              "-property", "linker_memory_map_file=" + os.path.join(BUILD, "targets", "lm3s6965evb_memory_map.xml")]
    code, out, err = run(create, work)
    elf = os.path.join(work, "Common", "p.elf")
    if code != 0 or not os.path.exists(elf):
        fail(f"a project made on the command line: status {code}\n{out[-1500:]}{err}")
    elif qemu_run(elf, ["-M", "lm3s6965evb"]) != 0:
        fail("a project made on the command line does not run under qemu")
    shutil.rmtree(os.path.join(work, "Common"))
    code, out, err = run(create + ["-property", "arm_endian=Big"], work)
    wanted = "no target library for arm-unknown-elf, v7-M, big-endian: " + os.path.join(BUILD, "lib", "libm_v7m_t_be.a")
    left = [f for f in tree(work) if f.endswith((".elf", ".map"))]
    if code != 1 or wanted not in out + err or left:
        fail(f"a variant without libraries: status {code}, left {left}\n{out[-1500:]}{err}")
    shutil.rmtree(work)

    # The bundled example as a project file that the user edits between builds.
    def example(work, stack):
        for f in os.listdir(os.path.join(SOURCE, "examples", "hello-cm3")):
            shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", f), work)
        path = os.path.join(work, "hello-cm3.wzp")
        text = open(path).read().replace('project_type="Executable"',
                                         f'project_type="Executable" arm_linker_stack_size="{stack}"')
        write(path, text)
    args = ["-ombreldir", BUILD, "-config", "THUMB Debug", "hello-cm3.wzp"]
    work = tempfile.mkdtemp(prefix="dravobuild-edit-")
    example(work, 2048)
    before = tree(work)
    code, out, err = run(["-show"] + args, work)
    if code != 0 or "Linking hello.elf" not in out or tree(work) != before:
        fail(f"-show: status {code}, files {tree(work)} (before {before})\n{err}")
    code, out, err = run(args, work)
    script = os.path.join(work, "THUMB Debug", "hello.ld")
    if code != 0 or "__STACKSIZE__ = 2048;" not in open(script).read():
        fail(f"edited project: first build status {code}\n{out}{err}")
    example(work, 4096)
    code, out, err = run(args, work)
    fresh = tempfile.mkdtemp(prefix="dravobuild-fresh-")
    example(fresh, 4096)
    fcode, fout, ferr = run(args, fresh)
    same = lambda name: open(os.path.join(work, "THUMB Debug", name), "rb").read() == \
        open(os.path.join(fresh, "THUMB Debug", name), "rb").read()
    if code != 0 or fcode != 0 or "Linking hello.elf" not in out or not same("hello.ld") or not same("hello.bin"):
        fail(f"an edited stack size: status {code}, fresh {fcode}; relinked: {'Linking' in out}\n{out}{err}{ferr}")
    code, out, err = run(args + ["-clean"], work)
    left = [f for f in tree(work) if f.startswith("THUMB Debug") and not f.endswith((".d", ".dravo_commands", ".dravo_formed", ".dravo_depends"))]
    if code != 0 or left:
        fail(f"-clean: status {code}, left {left}")
    shutil.rmtree(work)
    shutil.rmtree(fresh)


def template_settings(name, saves):
    """The values the installed project template name gives the properties saves."""
    import xml.etree.ElementTree as ET
    root = ET.parse(os.path.join(SOURCE, "project", "data", "project_templates.xml")).getroot()
    for project in root.iter("project"):
        if project.get("template_name") == name:
            found = {p.get("name"): p.get("value") for p in project.iter("property")}
            return {k: found[k] for k in saves}
    raise KeyError(name)


def check_command_line_defaults():
    """A program that uses printf and files, in an executable made on the command line: it links
    with the I/O settings of the IDE's new Cortex-M3 executables (the same link as with them
    given), the ELF file defines what it calls (nm); without the I/O library the failed link
    names the property. A modern C++ file that g++ compiles with its own standard fails only
    under the ANSI check, whose property the failure names."""
    work = tempfile.mkdtemp(prefix="dravobuild-defaults-")
    write(os.path.join(work, "main.c"), '#include <stdio.h>\nint main(void)\n{\n    printf("%d\\n", 42);\n'
          '    FILE *f = fopen("out.txt", "w");\n    if (f)\n        fclose(f);\n    return 0;\n}\n')
    shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s"), work)
    create = ["-ombreldir", BUILD, "-type", "Executable", "-project", "p", "-config", "Common", "-file", "main.c",
              "-file", "startup.s", "-property", "arm_core_type=Cortex-M3",
              "-property", "linker_memory_map_file=" + os.path.join(BUILD, "targets", "lm3s6965evb_memory_map.xml")]
    link = lambda out: [line.strip() for line in out.split("\n") if line.strip().startswith("/") and "/ld " in line]
    code, out, err = run(create + ["-echo"], work)
    elf = os.path.join(work, "Common", "p.elf")
    if code != 0 or not os.path.exists(elf):
        fail(f"printf and files on the command line: status {code}\n{out[-1500:]}{err}")
    else:
        nm = subprocess.run(["arm-none-eabi-nm", "--defined-only", elf], capture_output=True, text=True).stdout
        defined = {line.split()[-1] for line in nm.split("\n") if line.strip()}
        if not {"printf", "fopen", "fclose"} <= defined:
            fail(f"the command-line executable lacks {sorted({'printf', 'fopen', 'fclose'} - defined)}")
        settings = template_settings("Cortex-M3 Executable",
                                     ("link_IOLibraryName", "linker_DebugIO_enabled", "arm_link_debugio_type"))
        given = [w for k, v in settings.items() for w in ("-property", f"{k}={v}")]
        shutil.rmtree(os.path.join(work, "Common"))
        code2, out2, err2 = run(create + given + ["-echo"], work)
        if code2 != 0 or link(out) != link(out2) or len(link(out)) != 1:
            fail(f"the template's I/O settings give another link: {link(out)} against {link(out2)}\n{err2}")
    shutil.rmtree(os.path.join(work, "Common"), ignore_errors=True)
    for extra, wanted in ((["-property", "link_IOLibraryName=none"], "set link_IOLibraryName"),
                          (["-property", "linker_DebugIO_enabled=No"], "set linker_DebugIO_enabled")):
        code, out, err = run(create + extra, work)
        if code != 1 or wanted not in out + err:
            fail(f"{extra}: status {code}, no note {wanted!r}\n{out[-1500:]}{err}")
        shutil.rmtree(os.path.join(work, "Common"), ignore_errors=True)

    write(os.path.join(work, "m.cpp"), "struct Shape { virtual int area() const { return 0; } virtual ~Shape() {} };\n"
          "struct Square : Shape { int side = 3; int area() const override { return side * side; } };\n"
          "int sum()\n{\n    int values[] = {1, 2, 3};\n    int total = 0;\n    for (int v : values)\n"
          "        total += v;\n    return total + Square().area();\n}\n")
    gxx = subprocess.run(["arm-none-eabi-g++", "-mcpu=cortex-m3", "-mthumb", "-c", "m.cpp", "-o", "gxx.o"], cwd=work,
                         capture_output=True, text=True)
    lib = ["-ombreldir", BUILD, "-type", "Library", "-project", "q", "-config", "Common", "-file", "m.cpp",
           "-property", "arm_core_type=Cortex-M3"]
    code, out, err = run(lib, work)
    code2, out2, err2 = run(lib + ["-property", "c_enforce_ansi_checking=No"], work)
    if gxx.returncode != 0 or code != 1 or "set it to \"No\"" not in out + err or "c_enforce_ansi_checking" not in out + err:
        fail(f"modern C++ under the ANSI check: g++ {gxx.returncode}, status {code}\n{out[-1500:]}{err}")
    if code2 != 0:
        fail(f"modern C++ without the ANSI check: status {code2}\n{out2[-1500:]}{err2}")
    shutil.rmtree(work)


def check_echo_in_shell():
    """-echo in a folder whose path has blanks (the default user folder has them too): the echoed
    command lines, pasted into sh as they stand, make the same objects and program again."""
    base = tempfile.mkdtemp(prefix="dravobuild-echo-")
    work = os.path.join(base, "my work", "a project")
    write(os.path.join(work, "src files", "a b.c"), "int twice(int x) { return 2 * x; }\n")
    write(os.path.join(work, "main.c"), "int twice(int);\nint main(void) { return twice(0); }\n")
    shutil.copy(os.path.join(SOURCE, "examples", "hello-cm3", "startup.s"), work)
    code, out, err = run(["-ombreldir", BUILD, "-type", "Executable", "-project", "p", "-config", "Common",
                          "-file", "main.c", "-file", os.path.join("src files", "a b.c"), "-file", "startup.s",
                          "-property", "arm_core_type=Cortex-M3", "-property",
                          "linker_memory_map_file=" + os.path.join(BUILD, "targets", "lm3s6965evb_memory_map.xml"),
                          "-echo"], work)
    # The echoed lines are the indented ones that name a program (the progress lines name steps).
    lines = [line.strip() for line in out.split("\n") if line.startswith("    ") and line.strip().startswith(("/", "rm "))]
    products = [os.path.join("Common", f) for f in ("main.o", "a b.o", "startup.o", "p.elf")]
    if code != 0 or len(lines) < 10 or not all(os.path.exists(os.path.join(work, f)) for f in products):
        fail(f"-echo build: status {code}, {len(lines)} command lines\n{out[-1500:]}{err}")
        shutil.rmtree(base)
        return
    built = {f: open(os.path.join(work, f), "rb").read() for f in products}
    for f in products:
        os.remove(os.path.join(work, f))
    script = os.path.join(base, "echoed.sh")
    write(script, "\n".join(lines) + "\n")
    sh = subprocess.run(["sh", "-e", script], cwd=work, capture_output=True, text=True)
    if sh.returncode != 0:
        fail(f"the -echo lines in sh: status {sh.returncode}: {sh.stderr[-1500:]}\n" + "\n".join(lines))
    else:
        for f in products:
            path = os.path.join(work, f)
            if not os.path.exists(path) or open(path, "rb").read() != built[f]:
                fail(f"the -echo lines in sh: {f} differs from the build's")
    shutil.rmtree(base)


def check_teardown():
    """Each run in two copies of one tree, with and without DRAVO_FULL_TEARDOWN: standard output
    and error (pipes, so fully buffered), the status and every file left must be the same."""
    files = {"a.c": "#include \"h.h\"\nint a(int x) { return x + H; }\n",
             "b.c": "int b(int x) { return x * 2; }\n", "h.h": "#define H 3\n",
             "bad.c": "int f(void) { return 0; }\n"}
    bad = {"bad.c": "int f(void) { return missing; }\n"}
    runs = [  # arguments, the files to write before the run
        (["-config", "THUMB Debug", "s.wzp"], files),
        (["-config", "THUMB Debug", "s.wzp"], {}),
        (["-verbose", "-config", "THUMB Debug", "s.wzp"], {}),
        (["-echo", "-rebuild", "-config", "THUMB Debug", "s.wzp"], {}),
        (["-config", "THUMB Debug", "-project", "nosuch", "s.wzp"], {}),
        (["-config", "THUMB Debug", "s.wzp"], bad),
        (["-keepgoing", "-verbose", "-config", "THUMB Debug", "s.wzp"], {}),
    ]
    trees = {}
    base = tempfile.mkdtemp(prefix="dravobuild-teardown-")
    # One path for both trees: the command logs hash command lines that name it.
    work = os.path.join(base, "tree")
    for mode, extra in (("full", {"DRAVO_FULL_TEARDOWN": "1"}), ("quick", {})):
        os.makedirs(work)
        write(os.path.join(work, "s.wzp"),
              solution([project_xml("lib", "Library", ["a.c", "b.c"]), project_xml("bad", "Library", ["bad.c"])]))
        results = []
        for args, written in runs:
            for name, text in written.items():
                write(os.path.join(work, "bad" if name == "bad.c" else "lib", name), text)
            code, out, err = run(["-ombreldir", BUILD] + args, work, extra)
            # The compiler's temporary files have made-up names.
            results.append((code, re.sub(r"tmp\w{6}", "tmp", out), err))
        left = {}
        for d, dirs, fs in os.walk(work):
            # The stamps of up-to-date runs hold the tree's inodes and times, which no two
            # copies share (and whether one is left depends on how long ago the tree changed).
            if ".dravo_uptodate" in dirs:
                dirs.remove(".dravo_uptodate")
            for f in fs:
                path = os.path.join(d, f)
                # Objects and archives are compared by size, the logs and dependency files whole;
                # the kept dependency lists without the times of the dependency files they name.
                text = None if f.endswith((".o", ".a")) else open(path, "rb").read()
                if f == ".dravo_depends":
                    text = re.sub(rb"^(\d+)\.\d+,", rb"\1.T,", text, flags=re.M)
                left[os.path.relpath(path, work)] = os.path.getsize(path) if text is None else text
        trees[mode] = (results, left)
        shutil.rmtree(work)
    os.rmdir(base)
    (full, full_left), (quick, quick_left) = trees["full"], trees["quick"]
    for (args, _), f, q in zip(runs, full, quick):
        if f != q:
            fail(f"teardown: {' '.join(args)}: with the teardown {f!r}, without it {q!r}")
    if full_left != quick_left:
        fail(f"teardown: the files left differ:\n{full_left}\n{quick_left}")
    if not any(name.endswith(".dravo_commands") for name in quick_left) or full[0][0] != 0 or full[5][0] != 1:
        fail(f"teardown: the fixture did not build and fail as meant: {full}, {sorted(full_left)}")


check_teardown()
check_echo_in_shell()
check_command_line_defaults()
check_new_user()
check_messages()
check_modes()
check_examples()
check_failures()
check_big_solution()
if FAILURES:
    print(f"{len(FAILURES)} problems")
    sys.exit(1)
print("all checks agree")
