#!/usr/bin/env python3
"""dravocc beside the GNU ARM tool chain and cmp.

    check_with_gcc_and_cmp.py DRAVOCC BUILD_DIR

- OPTIONS: one row per option: the arguments, the arguments of the run it is compared with,
  and the words the option adds to the printed command lines (dravocc -n) and the words it
  takes away;
- the command lines that -n prints, run by hand, give objects cmp-equal to dravocc's own;
- ERRORS: one row per option error, with the exact reporter line and the status;
- failing steps end with status 1 and "There were %d build errors"; -E writes what
  arm-none-eabi-gcc -E writes for the same macro, and only that on standard output (or, with -o,
  in the file named).
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

DRAVOCC, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
FAILURES = []
for tool in ("arm-none-eabi-gcc", "cmp", "bash"):
    if not shutil.which(tool):
        print(f"{tool} is missing: install it (scripts/install-deps)")
        sys.exit(1)


def fail(text):
    FAILURES.append(text)
    print("FAIL:", text)


def run(args, cwd):
    env = dict(os.environ, HOME=cwd, LC_ALL="C", DRAVOWORKS_ROOT_USER_DIR=os.path.join(cwd, ".user"))
    p = subprocess.run(["dravocc"] + args, executable=DRAVOCC, cwd=cwd, env=env, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def words(out):
    """The words of the printed command lines, temporary names made alike."""
    result = collections.Counter()
    for line in out.split("\n"):
        line = line.strip()
        if line.startswith("/") or line.startswith("rm "):
            result.update(re.sub(r"tmp\w{6}", "TMP", line).split(" "))
    return result


SOURCES = {
    "a.c": "int add(int a, int b) { return a + b; }\n",
    "b.cpp": "int twice(int x) { return 2 * x; }\n",
    "m.ld": "SECTIONS { .text : { *(.text*) } }\n",
    "s.s": ".text\n.global start\nstart: b start\n",
}
C = ["-I-", "-c", "a.c"]
LINK = ["-I-", "a.c", "m.ld", "-o", "a.elf"]
CPP = ["-I-", "-c", "b.cpp"]

# args, compared with, words added, words taken away
OPTIONS = [
    (["-ansi"] + C, C, ["-std=c99"], []),
    (["-ar", "-I-", "a.c", "-o", "lib.a"], C, ["/B/gcc/arm-unknown-eabi/bin/ar", "-rcs", "lib.a"], []),
    (["-arch=v7M"] + C, C, ["-march=armv7-m", "-mthumb", "-D__ARM_ARCH_7M__"],
     ["-march=armv4t", "-mthumb-interwork", "-D__ARM_ARCH_4T__"]),
    (["-be"] + C, C, ["-mbig-endian", "-EB"], ["-mlittle-endian", "-EL"]),
    (["-c", "-I-", "a.c"], LINK, [], ["a.elf"]),
    (["-dX=1"] + LINK, LINK, ["--defsym", "X=1"], []),
    (["-DX=1", "-DY"] + C, C, ["-DX=1", "-DY"], []),
    (["-emain"] + LINK, LINK, ["-emain"], ["-ereset_handler"]),
    (["-e", "main"] + LINK, LINK, ["-emain"], ["-ereset_handler"]),
    (["-echo"] + C, C, [], []),
    (["-exceptions"] + CPP, CPP, [], ["-fno-exceptions"]),
    (["-fpabi=SoftFP"] + C, C, ["-mfloat-abi=softfp"], ["-mfloat-abi=soft"]),
    (["-fpu=VFP", "-fpabi=Hard"] + C, ["-fpabi=Hard"] + C, ["-D__ARM_ARCH_VFP__"], []),
    (["-E", "-I-", "a.c"], C, ["-E"], []),
    (["-Fhex"] + LINK, LINK, ["a.elf", "/W/a.hex", "-Oihex"], []),
    (["-g"] + C, C, ["-gdwarf-2", "-g2"], []),
    (["-g", "-g1"] + C, ["-g"] + C, ["-g1"], ["-g2"]),
    (["-help"], [], [], []),
    (["-io=d"] + LINK, LINK, ["-defsym=__do_debug_operation=__do_debug_operation_dcc", "-u__do_debug_operation_dcc"], []),
    (["-io=t"] + LINK, ["-io=d"] + LINK, [], ["-defsym=__do_debug_operation=__do_debug_operation_dcc"]),
    (["-io=t+d"] + LINK, ["-io=t"] + LINK, ["-defsym=__do_debug_operation=__do_debug_operation_dcc"], []),
    (["-I-", "-c", "a.c"], ["-c", "a.c"], [], ["-I."]),
    (["-Iinc", "-Iinc2", "-c", "a.c"], ["-c", "a.c"], ["-Iinc", "-Iinc2"], []),
    (["-Jsys", "-c", "a.c"], ["-c", "a.c"], ["-isystemsys"], []),
    (["-KKeep"] + LINK, LINK, ["-uKeep"], ["-u_vectors"]),
    (["-Llibdir"] + LINK, LINK, ["libdir/libc_v4t_a_le_eabi.a"], []),
    (["-l-"] + LINK, LINK, [], ["/B/lib/libc_v4t_a_le_eabi.a"]),
    (["-M"] + LINK, ["-zlinker_map_file=No"] + LINK, ["-Map", "./a.map"], []),
    (["-n"] + C, C, [], []),
    (["-make"] + C, C, ["-MD", "./a.d"], []),
    (["-nostderr"] + C, C, [], []),
    (["-O2"] + C, C, ["-O2"], []),
    (["-Os"] + C, C, ["-Os"], []),
    (["-o", "x.o"] + C, C, ["x.o"], ["./a.o"]),
    (["-oabi"] + C, C, ["/B/gcc/arm-unknown-elf/bin/cc1"], ["/B/gcc/arm-unknown-eabi/bin/cc1"]),
    (["-printf=f"] + LINK, LINK, ["-defsym=__vfprintf=__vfprintf_double_long_long"], []),
    (["-rtti"] + CPP, CPP, [], ["-fno-rtti"]),
    (["-Rc", ".code"] + C, C, ["/B/bin/dravosect", ".code"], []),
    (["-Rd", ".mydata"] + C, C, ["/B/bin/dravosect", ".mydata"], []),
    (["-Rk", ".myconst"] + C, C, ["/B/bin/dravosect", ".myconst"], []),
    (["-Rz", ".mybss"] + C, C, ["/B/bin/dravosect", ".mybss"], []),
    (["-scanf=wp"] + LINK, LINK, ["-defsym=__vfscanf=__vfscanf_int_cc"], []),
    (["-sd"] + C, C, ["-fshort-double", "-D__SHORT_DOUBLES"], []),
    (["-Thumb"] + C, C, ["-mthumb"], []),
    (["-UX"] + C, C, ["-UX"], []),
    (["-v"] + C, C, [], []),
    # -w sets the suppress-warnings property, which the ARM rules turn into no word; unlike
    # -we it adds no -Werror.
    (["-w"] + C, C, [], []),
    (["-we"] + C, C, ["-Werror"], []),
    (["-Wa", "--gdwarf-3"] + C, C, ["--gdwarf-3"], []),
    (["-Wc", "-fshort-enums"] + C, C, ["-fshort-enums"], []),
    (["-Wl", "--no-gc-sections"] + LINK, LINK, ["--no-gc-sections"], []),
    (["-xc++", "-I-", "-c", "a.c"], C, ["/B/gcc/arm-unknown-eabi/bin/cc1plus"], ["/B/gcc/arm-unknown-eabi/bin/cc1"]),
    (["-zgcc_optimization_level=Level 3"] + C, C, ["-O3"], []),
    # The template sets the optimisation level; main makes the project an object file again.
    (["-yOpt3"] + C, C, ["-O3"], []),
]


def check_options(work):
    for args, base, added, removed in OPTIONS:
        label = " ".join(args)
        if args == ["-help"]:
            code, out, err = run(args, work)
            if code != 0 or "Usage: dravocc [option] file file ..." not in err:
                fail(f"-help: status {code}, {err[:200]!r}")
            continue
        extra = [] if "-n" in args else ["-n"]
        code, out, err = run(extra + args, work)
        code0, out0, _ = run(["-n"] + base, work)
        if code != code0:
            fail(f"{label}: status {code}, the compared run {code0}\n{err}")
        norm = lambda ws: collections.Counter({k.replace(work, "/W").replace(BUILD, "/B"): v for k, v in ws.items()})
        # With -E the printed command lines go to standard error: standard output is the text.
        got, was = norm(words(err if "-E" in args else out)), norm(words(out0))
        plus = sorted((got - was).elements())
        minus = sorted((was - got).elements())
        for w in added:
            if w not in plus:
                fail(f"{label}: {w!r} is not added; added {plus}, taken {minus}")
        for w in removed:
            if w not in minus:
                fail(f"{label}: {w!r} is not taken away; added {plus}, taken {minus}")
        if not added and not removed and (plus or minus) and "-echo" not in args and "-v" not in args:
            fail(f"{label}: the command lines changed: added {plus}, taken {minus}")
    # -echo and -v print the command lines of a build that runs.
    for flag in ("-echo", "-v"):
        code, out, _ = run([flag] + C, work)
        if code != 0 or "/bin/cc1 " not in out or not os.path.exists(os.path.join(work, "a.o")):
            fail(f"{flag}: status {code}, no command line or no object\n{out}")


def check_by_hand(work):
    """The lines -n prints, run by bash, make the same object as dravocc does."""
    for args in (["-I-", "-O2", "-c", "a.c"], ["-I-", "-Thumb", "-arch=v7M", "-g", "-c", "b.cpp"],
                 ["-I-", "-c", "s.s"]):
        code, out, err = run(["-n"] + args, work)
        lines = [l.strip() for l in out.split("\n") if l.strip().startswith(("/", "rm "))]
        obj = [l.split(" -o ")[-1] for l in lines if " -o " in l and l.split(" -o ")[-1].endswith(".o")][-1]
        path = os.path.join(work, obj)
        if os.path.exists(path):
            os.remove(path)
        script = "set -e\n" + "\n".join(lines) + "\n"
        p = subprocess.run(["bash", "-c", script], cwd=work, capture_output=True, text=True)
        if p.returncode != 0:
            fail(f"{' '.join(args)}: the printed lines fail under bash: {p.stderr}")
            continue
        shutil.move(path, path + ".hand")
        code, out, err = run(args, work)
        if code != 0:
            fail(f"{' '.join(args)}: dravocc status {code}\n{out}{err}")
            continue
        if subprocess.run(["cmp", path, path + ".hand"]).returncode != 0:
            fail(f"{' '.join(args)}: the object made by hand differs from dravocc's")


E = "dravocc: error: "
ERRORS = [
    (["a.c"], 1, E + "-o option required\n"),
    (["-arch=v9", "-c", "a.c"], 1, E + "-arch=v9 unsupported - choose from: v4T v5TE v6 v6M v7M v7EM v7R v7A\n"),
    (["-O", "-c", "a.c"], 1, E + "-O unsupported optimization level\n"),
    (["-O4", "-c", "a.c"], 1, E + "-O4 unsupported optimization level\n"),
    (["-io=x", "-c", "a.c"], 1, E + "-io=x unsupported io implementation\n"),
    (["-printf=x", "-c", "a.c"], 1, E + "-printf=x unsupported printf option\n"),
    (["-scanf=x", "-c", "a.c"], 1, E + "-scanf=x unsupported scanf option\n"),
    (["-xq", "-c", "a.c"], 1, E + "-xq unsupported file type\n"),
    (["-zfoo", "-c", "a.c"], 1, E + "-zfoo missing =\n"),
    (["-zno_such=1", "-c", "a.c"], 1, E + "-zno_such=1 unable to find property\n"),
    (["-yno_such", "-c", "a.c"], 1, E + "-yno_such can't find template\n"),
    (["-c", "a.c", "-o"], 1, E + "expected argument for option -o\n"),
    (["-nosuch", "-c", "a.c"], 1, E + "unrecognised option -nosuch\n"),
    (["-O2x", "-Os", "-c", "a.c"], 0, ""),
]


def check_errors(work):
    for args, status, text in ERRORS:
        code, out, err = run(args, work)
        if code != status or err != text:
            fail(f"{' '.join(args)}: status {code} stderr {err!r}, expected {status} {text!r}")


def check_failures(work):
    with open(os.path.join(work, "bad1.c"), "w") as f:
        f.write("int f(void) { return missing1; }\n")
    with open(os.path.join(work, "bad2.c"), "w") as f:
        f.write("int g(void) { return missing2; }\n")
    # The engine ends a project's build at its first failed step: two failing files count one.
    for files, count in ((["bad1.c"], 1), (["bad1.c", "bad2.c"], 1)):
        code, out, err = run(["-I-", "-c"] + files, work)
        make = subprocess.run(["arm-none-eabi-gcc", "-c"] + files, cwd=work, capture_output=True)
        if make.returncode == 0 or code != 1 or not err.endswith(f"There were {count} build errors\n"):
            fail(f"{files}: status {code} (gcc {make.returncode}), stderr {err[-300:]!r}")
    # -E writes the preprocessed text to standard output and leaves no file behind.
    with open(os.path.join(work, "p.c"), "w") as f:
        f.write("#define TWICE(x) ((x) * 2)\nint v = TWICE(21);\n")
    before = set(os.listdir(work))
    code, out, err = run(["-I-", "-E", "a.c", "p.c"], work)
    if code != 0 or "int v = ((21) * 2);" not in out or "add" in out:
        fail(f"-E: status {code}, output {out[-400:]!r}")
    if set(os.listdir(work)) - before:
        fail(f"-E left files behind: {set(os.listdir(work)) - before}")
    # Standard output is C, as gcc -E writes it: the same text outside the line markers, no
    # progress line in it; the progress goes to standard error, without cc1's time report.
    code, out, err = run(["-E", "p.c"], work)
    gcc = subprocess.run(["arm-none-eabi-gcc", "-E", "p.c"], cwd=work, capture_output=True, text=True)
    text = lambda t: [line for line in t.split("\n") if line and not line.startswith("#")]
    if code != 0 or text(out) != text(gcc.stdout) or "Preprocessing p.c" not in err or "Time variable" in err:
        fail(f"-E p.c: status {code}, stdout {out[-300:]!r}, stderr {err[-300:]!r}, gcc {gcc.stdout[-200:]!r}")
    # -o names the file that takes the text, as with gcc -E -o: the same text as gcc writes
    # there, nothing on standard output, and no other file left.
    before = set(os.listdir(work))
    code, out, err = run(["-E", "p.c", "-o", "p.i"], work)
    gcc = subprocess.run(["arm-none-eabi-gcc", "-E", "p.c", "-o", "gcc.i"], cwd=work, capture_output=True, text=True)
    made = set(os.listdir(work)) - before
    if code != 0 or out or made != {"p.i", "gcc.i"}:
        fail(f"-E -o p.i: status {code}, stdout {out[-300:]!r}, files made {made}, stderr {err[-300:]!r}")
    elif text(open(os.path.join(work, "p.i")).read()) != text(open(os.path.join(work, "gcc.i")).read()):
        fail(f"-E -o p.i: {open(os.path.join(work, 'p.i')).read()[-300:]!r} is not what gcc -E -o writes")
    for name in ("p.i", "gcc.i"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    # -n runs nothing and so makes nothing, not even the compiler's temporary file.
    for args in (["-I-", "-c", "a.c"], ["-I-", "-c", "s.s"], ["-I-", "-E", "p.c"]):
        before = set(os.listdir(work))
        code, out, err = run(["-n"] + args, work)
        if code != 0 or set(os.listdir(work)) - before:
            fail(f"-n {' '.join(args)}: status {code}, files made: {set(os.listdir(work)) - before}")


work = tempfile.mkdtemp(prefix="dravocc-")
# $(TargetsDir)/project_templates.xml under the user's packages directory (the default setting).
templates = os.path.join(work, ".user", "DravoWorks for ARM", "packages", "targets", "project_templates.xml")
os.makedirs(os.path.dirname(templates))
with open(templates, "w") as f:
    f.write('<projects><project template_name="Opt3" type="Library">'
            '<property name="gcc_optimization_level" value="Level 3"/></project></projects>\n')
for name, text in SOURCES.items():
    with open(os.path.join(work, name), "w") as f:
        f.write(text)
check_options(work)
check_by_hand(work)
check_errors(work)
check_failures(work)
shutil.rmtree(work)
if FAILURES:
    print(f"{len(FAILURES)} problems")
    sys.exit(1)
print("all checks agree")
