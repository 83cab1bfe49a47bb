#!/usr/bin/env python3
"""Figures for the command-line builder (printed, never judged).

    bench/cli_build.py BUILD_DIR TIMER

1. dravobuild -rebuild of a 200-file project (one child at a time) beside a shell script of the
   same command lines (as dravobuild -show prints them): the difference over the steps is the
   runner's and the engine's cost per step.
2. A no-op dravobuild of 1,000 files beside make -q and ninja -n on the same tree and the same
   dependencies (each object on its source and two headers).
Both through TIMER, a whole-process timer that takes `-n RUNS --timeout S --vs 'B' -- A ...` and
runs A and B in turn (median of the runs, A/B paired).
"""
import os
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
TIMER = sys.argv[2]
DRAVOBUILD = os.path.join(BUILD, "bin", "dravobuild")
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


# 1. Per-step cost with one child at a time.
work, files = tree(200)
subprocess.run(dravobuild(work), check=True, capture_output=True)
shown = subprocess.run(dravobuild(work, "-rebuild", "-show"), check=True, capture_output=True, text=True).stdout
lines = [l.strip() for l in shown.split("\n") if l.strip().startswith(("/", "rm "))]
with open(os.path.join(work, "steps.sh"), "w") as f:
    f.write("set -e\ncd lib\n" + "\n".join(lines) + "\n")
print(f"200 files: {len(lines)} command lines in the shell script")
paired(dravobuild(work, "-rebuild"), "sh steps.sh", 3, work)

# 2. A no-op build of 1,000 files.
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
