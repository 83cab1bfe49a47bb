#!/usr/bin/env python3
"""A project made from an installed template builds and runs with its arguments.

    check_template_with_sim.py DRAVOBUILD BUILD_DIR SOURCE_DIR

- With a fresh user directory (HOME in a scratch folder), `dravobuild -template "Cortex-M3
  Executable"` finds the installation's templates: the packages directory's own list is created
  and includes them. A template that is not installed is reported with the installed names.
- The project the template makes holds main.c and the installation's start-up code
  $(OmbrelDir)/source/crt0.s; `-file main.c` names the template's main.c once more and must not
  link it twice. The result is built with the GNU ARM tool chain and the target libraries.
- `dravoload -target sim -serve one "two words" ''` runs it: the arguments reach main through
  the start-up's debug_getargs, and main's result is the program's exit status.
"""
import os
import shutil
import subprocess
import sys
import tempfile

DRAVOBUILD, BUILD, SOURCE = sys.argv[1:4]
DRAVOLOAD = os.path.join(BUILD, "bin", "dravoload")
failures = []

MAIN = r"""#include <stdio.h>
int main(int argc, char **argv)
{
    printf("argc %d\n", argc);
    for (int i = 1; i < argc; ++i)
        printf("argv[%d] \"%s\"\n", i, argv[i]);
    return argc == 4 ? 42 : 3;
}
"""

# The loader reads the board's memory from a solution naming the same project and output.
SOLUTION = """<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="p" target="8" version="2">
  <configuration Name="THUMB Debug"/>
  <project Name="p">
    <configuration Name="Common" arm_architecture="v7M" arm_core_type="Cortex-M3"
      build_output_directory="$(Configuration)" project_type="Executable"
      arm_simulator_memory_simulation_filename="$(OmbrelDir)/plugins/libarmsimmemory.so"
      arm_simulator_memory_simulation_parameter="ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"/>
  </project>
</solution>
"""

PROPERTIES = ["arm_gcc_target=arm-unknown-eabi",
              "linker_memory_map_file=$(OmbrelDir)/targets/lm3s6965evb_memory_map.xml",
              "link_IOLibraryName=debug", "linker_DebugIO_enabled=Yes", "arm_link_debugio_type=Memory Poll"]


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def main():
    if not shutil.which("arm-none-eabi-nm"):
        fail("arm-none-eabi-nm is not installed (scripts/install-deps installs it)")
        return 1
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=os.path.join(work, "home"))
        with open(os.path.join(work, "main.c"), "w") as f:
            f.write(MAIN)
        with open(os.path.join(work, "p.wzp"), "w") as f:
            f.write(SOLUTION)

        r = subprocess.run([DRAVOBUILD, "-template", "No Such Template", "-project", "p", "-config", "THUMB Debug"],
                           cwd=work, env=env, capture_output=True, timeout=120)
        out = r.stdout.decode()
        if (r.returncode != 1 or not out.startswith("can't find template 'No Such Template' installed templates:\n")
                or "\nCortex-M3 Executable\n" not in out or "\nARM7TDMI Executable\n" not in out):
            fail("unknown template: status %d %r" % (r.returncode, out[:400]))
        listing = os.path.join(work, "home", ".brevane", "DravoWorks for ARM", "packages", "targets",
                               "project_templates.xml")
        if not os.path.exists(listing):
            fail("the packages directory's template list was not created")

        command = [DRAVOBUILD, "-template", "Cortex-M3 Executable", "-project", "p", "-config", "THUMB Debug",
                   "-file", "main.c", "-echo"]
        for p in PROPERTIES:
            command += ["-property", p]
        r = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=300)
        log = r.stdout.decode() + r.stderr.decode()
        if r.returncode != 0:
            fail("template build: status %d\n%s" % (r.returncode, log[-3000:]))
            return 1
        if "source/crt0.s" not in log:
            fail("the build does not assemble the installation's crt0.s:\n" + log[-2000:])
        elf = os.path.join(work, "THUMB Debug", "p.elf")
        symbols = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
        if " T reset_handler" not in symbols or " T debug_getargs" not in symbols:
            fail("p.elf lacks the start-up's reset_handler or debug_getargs:\n" + symbols[:1000])

        r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "p.wzp", "-project", "p",
                            "-config", "THUMB Debug", "-serve", "one", "two words", ""],
                           cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        expected = b'argc 4\nargv[1] "one"\nargv[2] "two words"\nargv[3] ""\n'
        if r.returncode != 42 or r.stdout != expected:
            fail("served run: status %d %r %r" % (r.returncode, r.stdout, r.stderr[-500:]))
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
