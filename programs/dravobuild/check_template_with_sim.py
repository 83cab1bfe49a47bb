#!/usr/bin/env python3
"""A project made from an installed template builds and runs with its arguments.

    check_template_with_sim.py DRAVOBUILD BUILD_DIR SOURCE_DIR

- With a fresh user directory (HOME in a scratch folder), `dravobuild -template` finds the
  installation's templates: the packages directory's own list is created
  and includes them. A template that is not installed is reported with the installed names.
- The project each executable template makes (Cortex-M3, ARM7TDMI) holds main.c and the
  installation's start-up code ($(OmbrelDir)/source/crt0.s, crt0_arm.s); `-file main.c` names the template's main.c once more and must not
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
  <configuration Name="%(config)s"/>
  <project Name="p">
    <configuration Name="Common" arm_architecture="%(arch)s" arm_core_type="%(core)s"
      build_output_directory="$(Configuration)" project_type="Executable"
      arm_simulator_memory_simulation_filename="$(OmbrelDir)/plugins/libarmsimmemory.so"
      arm_simulator_memory_simulation_parameter="%(memory)s"/>
  </project>
</solution>
"""

# Each executable template on its board: the template, the configuration built, the core, its
# architecture, the simulated memory, the board's memory map and the start-up file it names.
TEMPLATES = [
    ("Cortex-M3 Executable", "THUMB Debug", "Cortex-M3", "v7M", "ROM 0x00000000 0x40000;RAM 0x20000000 0x10000",
     "lm3s6965evb_memory_map.xml", "source/crt0.s"),
    ("ARM7TDMI Executable", "ARM Debug", "ARM7TDMI", "v4T", "ROM 0x00000000 0x80000;RAM 0x00100000 0x10000",
     "versatilepb_memory_map.xml", "source/crt0_arm.s"),
]

PROPERTIES = ["arm_gcc_target=arm-unknown-eabi", "link_IOLibraryName=debug", "linker_DebugIO_enabled=Yes",
              "arm_link_debugio_type=Memory Poll"]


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

        r = subprocess.run([DRAVOBUILD, "-template", "No Such Template", "-project", "p", "-config", "THUMB Debug"],
                           cwd=work, env=env, capture_output=True, timeout=120)
        out = r.stdout.decode()
        if (r.returncode != 1 or not out.startswith("can't find template 'No Such Template' installed templates:\n")
                or "\nCortex-M3 Executable\n" not in out or "\nARM7TDMI Executable\n" not in out):
            fail("unknown template: status %d %r" % (r.returncode, out[:400]))
        listing = os.path.join(work, "home", ".brevane_limited", "DravoWorks for ARM", "packages", "targets",
                               "project_templates.xml")
        if not os.path.exists(listing):
            fail("the packages directory's template list was not created")

        for template, config, core, arch, memory, memory_map, startup in TEMPLATES:
            project = os.path.join(work, config)
            shutil.rmtree(project, ignore_errors=True)
            with open(os.path.join(work, "p.wzp"), "w") as f:
                f.write(SOLUTION % {"config": config, "core": core, "arch": arch, "memory": memory})
            command = [DRAVOBUILD, "-template", template, "-project", "p", "-config", config,
                       "-file", "main.c", "-echo",
                       "-property", "linker_memory_map_file=$(OmbrelDir)/targets/" + memory_map]
            for p in PROPERTIES:
                command += ["-property", p]
            r = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=300)
            log = r.stdout.decode() + r.stderr.decode()
            if r.returncode != 0:
                fail("%s: template build: status %d\n%s" % (template, r.returncode, log[-3000:]))
                continue
            if startup not in log:
                fail("%s: the build does not assemble the installation's %s:\n%s" % (template, startup, log[-2000:]))
            elf = os.path.join(project, "p.elf")
            symbols = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True).stdout
            if " T reset_handler" not in symbols or " T debug_getargs" not in symbols:
                fail("%s: p.elf lacks the start-up's reset_handler or debug_getargs:\n%s" % (template, symbols[:1000]))

            r = subprocess.run([DRAVOLOAD, "-quiet", "-target", "sim", "-solution", "p.wzp", "-project", "p",
                                "-config", config, "-serve", "one", "two words", ""],
                               cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            expected = b'argc 4\nargv[1] "one"\nargv[2] "two words"\nargv[3] ""\n'
            if r.returncode != 42 or r.stdout != expected:
                fail("%s: served run: status %d %r %r" % (template, r.returncode, r.stdout, r.stderr[-500:]))
            else:
                print("%s: built and served, main's status 42" % template)
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
