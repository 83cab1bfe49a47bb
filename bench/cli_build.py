#!/usr/bin/env python3
"""Figures for the command-line builder (printed, never judged).

    bench/cli_build.py BUILD_DIR TIMER [SECTIONS [BASELINE]]

1. dravobuild -rebuild of a 200-file project (one child at a time) beside a shell script of the
   same command lines (as dravobuild -show prints them): the difference over the steps is the
   runner's and the engine's cost per step.
2. A no-op dravobuild of 1,000 files beside make -q and ninja -n on the same tree and the same
   dependencies (each object on its source and two headers). A no-op start is answered from
   the stamp the last no-op left (.dravo_uptodate beside the solution) once nothing it
   consulted has changed for a tenth of a second; the last pair is the first no-op after a
   build that ran commands, which leaves no stamp: each run of either side first removes the
   stamp (its folder stays, as such a build leaves it), so dravobuild checks every step and
   writes the stamp again, beside ninja -n behind the same shell and the same removal.
3. No-op dravobuilds of 500, 1,000, 4,000 and 16,000 files, each object with a dependency file
   naming its source and eight of 100 headers (written, not compiled: every object and the archive
   newer than every source and header), beside make -q -r and ninja -n reading the same dependency
   files; on each tree also the no-op without a stamp (removed first, as in 2) beside ninja -n
   behind the same removal, and the first no-op after a build that compiled one file (the
   build checks itself once more and leaves that check's stamp) beside ninja -n; with a
   BASELINE, for 500 and 1,000 files also that one-file build beside the baseline's.
4. dravobuild -rebuild of a 1,000-file project beside its shell script, as in 1, each run from
   a tree without its command log (both sides remove it first): every object's record is then
   appended, a line each, and the log synced once at the end, so the engine's cost per step
   stays flat.
5. The no-op without a stamp (removed first, as in 2) of 500 and 1,000 files (the trees of 3):
   this dravobuild beside ninja -n behind the same removal, and with a BASELINE, the
   baseline's beside ninja -n and this one beside the baseline's, in one run.
6. The no-op right after a change, of 500 and 1,000 files (the trees of 3), beside ninja -n
   behind the same shell and the same change: (a) the stamp is there but does not answer,
   because the environment differs (a variable set to the shell's process id, new for every
   run: a terminal where the user moved to another folder and back differs in OLDPWD alike), so
   dravobuild checks every step and writes the stamp again; (b) a file made and removed beside
   the sources before each run (an editor's swap file), which the build never looks at: the
   sources' folder is only looked up in, and the stamp answers; (c) the first plain no-op after
   a dravobuild -rebuild (every object compiled again), five times, each a single run of either
   side after a rebuild that is not timed: the rebuild leaves the plain start's answer. Both
   sides run under env with the same "_" (a shell sets it to each command's own path); (d) the
   no-op with -echo, which shows the command lines of the steps that run and so is answered
   from a stamp of its own, beside ninja -n; (e) OLDPWD new for each run of either side (a
   terminal where the user went to another folder and back), which the stamp answers, as it
   leaves out the variables a shell keeps for itself.
SECTIONS (optional, default "1234") picks the parts to run. BASELINE (optional) is another build
directory: section 3 then also runs its dravobuild beside this one on each tree, as it is and
without a stamp.
All through TIMER, a whole-process timer that takes `-n RUNS --timeout S --vs 'B' -- A ...` and
runs A and B in turn (median of the runs, A/B paired).
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
TIMER = sys.argv[2]
SECTIONS = sys.argv[3] if len(sys.argv) > 3 else "1234"
DRAVOBUILD = os.path.join(BUILD, "bin", "dravobuild")
BASELINE = os.path.join(os.path.abspath(sys.argv[4]), "bin", "dravobuild") if len(sys.argv) > 4 else None
HEAD = "<!DOCTYPE DravoOmbrel_Project_File>\n"
COMMON = ('arm_core_type="Cortex-M3" arm_gcc_target="arm-unknown-eabi" c_ignore_includes="No" '
          'c_user_include_directories="$(SolutionDir)/include" c_system_include_directories="" '
          'build_quietly="Yes" gcc_optimization_level="Level 1"')


def tree(count):
    work = tempfile.mkdtemp(prefix=f"bench-cli-{count}-")
    os.makedirs(os.path.join(work, "include"))
    for k in range(2):
        with open(os.path.join(work, "include", f"h{k}.h"), "w") as f:
            f.write(f"#define H{k} {k}\n")
    os.makedirs(os.path.join(work, "lib"))
    files = []
    for i in range(count):
        name = f"f{i}.c"
        with open(os.path.join(work, "lib", name), "w") as f:
            f.write(f'#include "h0.h"\n#include "h1.h"\nint f{i}(int x) {{ return x * {i} + H0 + H1; }}\n')
        files.append(name)
    body = "".join(f'    <file file_name="{n}"/>\n' for n in files)
    with open(os.path.join(work, "s.wzp"), "w") as f:
        f.write(HEAD + '<solution Name="s" target="8" version="2">\n  <configuration Name="Debug"/>\n'
                f'  <project Name="lib">\n    <configuration Name="Common" project_directory="lib" '
                f'project_type="Library" {COMMON}/>\n{body}  </project>\n</solution>\n')
    return work, files


def dravobuild(work, *more):
    return [DRAVOBUILD, "-config", "Debug", *more, os.path.join(work, "s.wzp")]


def paired(a, b, runs, cwd):
    print("$", TIMER, " ".join(a), "--vs", b, flush=True)
    subprocess.run([TIMER, "-n", str(runs), "--timeout", "900", "--vs", b, "--", *a], cwd=cwd)


def scaled_tree(count, headers=100):
    """A built tree of count files, written directly: sources and headers an hour older than the
    objects, dependency files and archive."""
    work = tempfile.mkdtemp(prefix=f"bench-noop-{count}-")
    old, built = 1767225600, 1767225600 + 3600
    inc, lib = os.path.join(work, "include"), os.path.join(work, "lib")
    debug = os.path.join(lib, "Debug")
    os.makedirs(inc)
    os.makedirs(debug)

    def write(path, text, when):
        with open(path, "w") as f:
            f.write(text)
        os.utime(path, (when, when))

    for h in range(headers):
        write(os.path.join(inc, f"h{h}.h"), f"#define H{h} {h}\n", old)
    names = [f"f{i}" for i in range(count)]
    for i, n in enumerate(names):
        write(os.path.join(lib, n + ".c"), f"int {n};\n", old)
        deps = [os.path.join(lib, n + ".c")] + [os.path.join(inc, f"h{(i * 7 + k * 13) % headers}.h")
                                                  for k in range(8)]
        write(os.path.join(debug, n + ".d"), f"Debug/{n}.o: " + " \\\n ".join(deps) + "\n", built)
        write(os.path.join(debug, n + ".o"), "o", built)
    write(os.path.join(debug, "lib.a"), "a", built + 10)
    body = "".join(f'    <file file_name="{n}.c"/>\n' for n in names)
    write(os.path.join(work, "s.wzp"),
          HEAD + '<solution Name="s" target="8" version="2">\n  <configuration Name="Debug"/>\n'
          f'  <project Name="lib">\n    <configuration Name="Common" project_directory="lib" '
          f'project_type="Library" {COMMON}/>\n{body}  </project>\n</solution>\n', old)
    objects = " ".join(f"Debug/{n}.o" for n in names)
    write(os.path.join(lib, "Makefile"),
          f"Debug/lib.a: {objects}\n\t@echo archive\nDebug/%.o: %.c\n\t@echo compile $@\n"
          "-include Debug/*.d\n", old)
    with open(os.path.join(lib, "build.ninja"), "w") as f:
        f.write("rule cc\n  command = true\n  depfile = $out.d\nrule ar\n  command = true\n")
        for n in names:
            f.write(f"build Debug/{n}.o: cc {n}.c\n  depfile = Debug/{n}.d\n")
        f.write(f"build Debug/lib.a: ar {objects}\n")
    # One real run records the command lines in ninja's log; "true" leaves every time as it is.
    subprocess.run(["ninja"], cwd=lib, check=True, capture_output=True)
    checks = ((dravobuild(work), lambda out: "Compiling" not in out.stdout and "Archiving" not in out.stdout),
              (["make", "-q", "-r"], lambda out: True),
              (["ninja", "-n"], lambda out: "no work to do" in out.stdout))
    for command, quiet in checks:
        out = subprocess.run(command, cwd=lib, capture_output=True, text=True)
        if out.returncode != 0 or not quiet(out):
            sys.exit(f"{count} files: {command[0]} finds the tree out of date:\n{out.stdout}{out.stderr}")
    return work, lib


def without_stamp(work, cwd, runs=5, other="ninja -n"):
    """The first no-op after a build that ran commands (which leaves no stamp), beside other
    (ninja -n, or the baseline's dravobuild) in cwd: each run of either side first removes the
    stamp, so dravobuild checks every step."""
    stamps = shlex.quote(os.path.join(work, ".dravo_uptodate"))
    drop = f"rm -f {stamps}/*"
    engine = " ".join(shlex.quote(w) for w in dravobuild(work))
    out = subprocess.run(["sh", "-c", f"{drop} && exec {engine}"], cwd=cwd, capture_output=True, text=True)
    if out.returncode != 0 or "Compiling" in out.stdout or "Archiving" in out.stdout:
        sys.exit(f"without a stamp: dravobuild finds the tree out of date:\n{out.stdout}{out.stderr}")
    print("without a stamp (removed before each run of either side):", flush=True)
    paired(["sh", "-c", f"{drop} && exec {engine}"], f"sh -c \"{drop} && exec {other}\"", runs, cwd)


def after_build(work, lib, runs=5):
    """The first no-op after a build that ran commands (one source touched and compiled, the
    archive made again), beside ninja -n: the build's second look left the stamp it answers from,
    and a replay changes nothing, so every run is such a first no-op."""
    source = os.path.join(lib, "f3.c")
    os.utime(source)
    out = subprocess.run(dravobuild(work), cwd=lib, capture_output=True, text=True)
    if out.returncode != 0 or "Compiling f3.c" not in out.stdout:
        sys.exit(f"after a build: the build of one changed file failed:\n{out.stdout}{out.stderr}")
    if not os.listdir(os.path.join(work, ".dravo_uptodate")):
        sys.exit("after a build: the build that ran commands left no stamp")
    print("the first no-op after a build that compiled one file:", flush=True)
    paired(dravobuild(work), "ninja -n", runs, lib)


def rebuild_one(work, lib, runs=5):
    """One changed file (touched before each run of either side) built by this dravobuild and by
    the baseline's: what the second look costs a build that runs commands."""
    touch = "touch " + shlex.quote(os.path.join(lib, "f3.c"))
    engine = " ".join(shlex.quote(w) for w in dravobuild(work))
    baseline = " ".join(shlex.quote(w) for w in [BASELINE, *dravobuild(work)[1:]])
    print("one changed file built (touched before each run of either side), beside the baseline:", flush=True)
    paired(["sh", "-c", f"{touch} && exec {engine}"], f"sh -c \"{touch} && exec {baseline}\"", runs, lib)


def against_script(count, fresh_log=False):
    """dravobuild -rebuild of count files beside a shell script of its command lines; with
    fresh_log, each run of either starts by removing the command log."""
    work, files = tree(count)
    subprocess.run(dravobuild(work), check=True, capture_output=True)
    shown = subprocess.run(dravobuild(work, "-rebuild", "-show"), check=True, capture_output=True, text=True).stdout
    lines = [l.strip() for l in shown.split("\n") if l.strip().startswith(("/", "rm "))]
    with open(os.path.join(work, "steps.sh"), "w") as f:
        f.write("set -e\ncd lib\n" + "\n".join(lines) + "\n")
    print(f"{count} files: {len(lines)} command lines in the shell script")
    if fresh_log:
        drop = "rm -f lib/Debug/.dravo_commands"
        engine = " ".join(shlex.quote(w) for w in dravobuild(work, "-rebuild"))
        paired(["sh", "-c", f"{drop} && exec {engine}"], f"sh -c '{drop} && exec sh steps.sh'", 3, work)
    else:
        paired(dravobuild(work, "-rebuild"), "sh steps.sh", 3, work)
    shutil.rmtree(work)


# 1. Per-step cost with one child at a time.
if "1" in SECTIONS:
    against_script(200)

# 2. A no-op build of 1,000 files.
if "2" in SECTIONS:
    work, files = tree(1000)
    subprocess.run(dravobuild(work), check=True, capture_output=True)
    objects = [f"lib/Debug/{n[:-2]}.o" for n in files]
    with open(os.path.join(work, "Makefile"), "w") as f:
        f.write("all: " + " ".join(objects) + "\n")
        for n, o in zip(files, objects):
            f.write(f"{o}: lib/{n} include/h0.h include/h1.h\n\ttouch $@\n")
    with open(os.path.join(work, "build.ninja"), "w") as f:
        f.write("rule cc\n  command = true\n")
        for n, o in zip(files, objects):
            f.write(f"build {o}: cc lib/{n} | include/h0.h include/h1.h\n")
    subprocess.run(["ninja"], cwd=work, capture_output=True)
    paired(dravobuild(work), "make -q", 5, work)
    paired(dravobuild(work), "ninja -n", 5, work)
    without_stamp(work, work)

# 3. No-op builds of growing trees with dependency files.
if "3" in SECTIONS:
    for count in (500, 1000, 4000, 16000):
        work, lib = scaled_tree(count)
        print(f"{count} files, each with a dependency file naming nine files", flush=True)
        paired(dravobuild(work), "ninja -n", 5, lib)
        paired(dravobuild(work), "make -q -r", 5, lib)
        without_stamp(work, lib, 11 if count <= 1000 else 5)
        if BASELINE:
            baseline = " ".join([BASELINE, *dravobuild(work)[1:]])
            paired(dravobuild(work), baseline, 5, lib)
            without_stamp(work, lib, 11 if count <= 1000 else 5, baseline)
        # Last: from here on one object is compiled, with the commands of this build's tool
        # chain, which the baseline's (another installation root) would compile again.
        after_build(work, lib, 11 if count <= 1000 else 5)
        # The archive of every object is made again each time: 10 s a run at 16,000 files.
        if BASELINE and count <= 1000:
            rebuild_one(work, lib, 7)
        shutil.rmtree(work)

# 5. The no-op without a stamp of 500 and 1,000 files, beside ninja -n and the baseline's.
if "5" in SECTIONS:
    for count in (500, 1000):
        work, lib = scaled_tree(count)
        print(f"{count} files, each with a dependency file naming nine files", flush=True)
        without_stamp(work, lib, 11)
        if BASELINE:
            drop = "rm -f " + shlex.quote(os.path.join(work, ".dravo_uptodate")) + "/*"
            baseline = " ".join(shlex.quote(w) for w in [BASELINE, *dravobuild(work)[1:]])
            print("the baseline's, without a stamp, beside ninja -n:", flush=True)
            paired(["sh", "-c", f"{drop} && exec {baseline}"], f"sh -c \"{drop} && exec ninja -n\"", 11, lib)
            without_stamp(work, lib, 11, baseline)
        shutil.rmtree(work)

# 6. The no-op whose stamp does not answer because the environment changed, beside ninja -n.
if "6" in SECTIONS:
    for count in (500, 1000):
        work, lib = scaled_tree(count)
        print(f"{count} files, each with a dependency file naming nine files", flush=True)
        engine = " ".join(shlex.quote(w) for w in dravobuild(work))
        # The stamp of another environment first: each run then finds one that does not answer.
        subprocess.run(["sh", "-c", f"DRAVO_BENCH_RUN=first exec {engine}"], cwd=lib, check=True,
                       capture_output=True)
        if not os.listdir(os.path.join(work, ".dravo_uptodate")):
            sys.exit("changed environment: the no-op left no stamp")
        print("a stamp of another environment (a variable new for each run of either side):", flush=True)
        paired(["sh", "-c", f"DRAVO_BENCH_RUN=$$ exec {engine}"], "sh -c 'DRAVO_BENCH_RUN=$$ exec ninja -n'", 11, lib)
        # This environment's stamp: a run a tenth of a second after the last change leaves it.
        for _ in range(3):
            time.sleep(0.25)
            subprocess.run(dravobuild(work), cwd=lib, check=True, capture_output=True)
        swap = shlex.quote(os.path.join(lib, ".f3.c.swp"))
        made = f"touch {swap} && rm {swap}"
        print("a file made and removed beside the sources before each run of either side:", flush=True)
        paired(["sh", "-c", f"{made} && exec {engine}"], f"sh -c '{made} && exec ninja -n'", 11, lib)
        echo = " ".join(shlex.quote(w) for w in dravobuild(work, "-echo"))
        for _ in range(3):
            time.sleep(0.25)
            subprocess.run(["sh", "-c", echo], cwd=lib, check=True, capture_output=True)
        print("the no-op with -echo (its own stamp):", flush=True)
        paired(["sh", "-c", f"exec {echo}"], "sh -c 'exec ninja -n'", 11, lib)
        print("OLDPWD new for each run of either side (the stamp answers):", flush=True)
        paired(["sh", "-c", f"OLDPWD=/tmp/$$ exec {engine}"], "sh -c 'OLDPWD=/tmp/$$ exec ninja -n'", 11, lib)
        print("the first no-op after a rebuild (one run of either side after each rebuild):", flush=True)
        for _ in range(5):
            subprocess.run(["env", "_=same", *dravobuild(work, "-rebuild")], cwd=lib, check=True, capture_output=True)
            print("$", TIMER, "-n 1 --warmup 0", engine, "--vs env _=same ninja -n", flush=True)
            subprocess.run([TIMER, "-n", "1", "--warmup", "0", "--timeout", "900", "--vs", "env _=same ninja -n",
                            "--", "env", "_=same", *dravobuild(work)], cwd=lib)
        shutil.rmtree(work)

# 4. A full build of 1,000 files beside its shell script.
if "4" in SECTIONS:
    against_script(1000, fresh_log=True)
