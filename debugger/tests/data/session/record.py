# gdb script of the debugger session tests: sets the breakpoints named in $SESSION_BREAKS
# (";" between them, each a gdb location), continues $SESSION_STOPS times, then runs the
# commands of $SESSION_STEPS (";" between them: next, step, stepi, nexti, finish, continue; or
# "call <expr>" / "print <expr>", which print their value, "info locals" / "info args", which
# list the frame's variables, "up <n>" / "down <n>", which move between frames, and "watch
# <expr>" / "rwatch <expr>", which set a watchpoint there; none of these counts as a stop) and
# prints,
# at each stop, the registers and the backtrace, and writes the RAM ($SESSION_RAM
# "start:length") to $SESSION_DIR/stop<n>.bin. Lines:
#   STOP <n> pc=<hex>
#   REG <name> <hex>
#   FRAME <level> <pc hex> <function or ?> <file or ?> <line> <normal|signal|tailcall>
#   WATCH <n> <pc hex>      (a watchpoint stopped the program)
#   VALUE <text>            (the value of a call or print, after gdb's "$n = ")
#   LIST <name = value>|... (the variables of an info locals or info args)
#   END
import os
import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
for location in os.environ["SESSION_BREAKS"].split(";"):
    kind, _, what = location.partition(" ")
    if kind == "break":
        gdb.execute("break " + what, to_string=True)
    elif kind == "watch":
        gdb.execute("watch " + what, to_string=True)
    elif kind == "rwatch":
        gdb.execute("rwatch " + what, to_string=True)

stops = int(os.environ["SESSION_STOPS"])
directory = os.environ.get("SESSION_DIR", "")
ram_start, ram_length = [int(v, 0) for v in os.environ.get("SESSION_RAM", "0:0").split(":")]
names = os.environ.get("SESSION_REGS", "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc").split()
steps = [s for s in os.environ.get("SESSION_STEPS", "").split(";") if s]
n = -1
for command in ["continue"] * stops + steps:
    if command.startswith("call ") or command.startswith("print "):
        try:
            text = gdb.execute(command, to_string=True).strip()
        except gdb.error as e:
            text = "error " + str(e)
        print("VALUE " + text.split(" = ", 1)[-1])
        continue
    if command.startswith("info "):
        # "info locals" / "info args": one "name = value" per line, "|" between them here,
        # nothing for gdb's "No locals." or "No arguments.".
        try:
            text = gdb.execute(command, to_string=True).strip()
        except gdb.error as e:
            text = "error " + str(e)
        lines = [l.strip() for l in text.split("\n") if " = " in l]
        print("LIST " + "|".join(lines))
        continue
    if command.startswith("watch ") or command.startswith("rwatch "):
        gdb.execute(command, to_string=True)
        continue
    if command.startswith("up ") or command.startswith("down "):
        gdb.execute(command, to_string=True)
        continue
    n += 1
    gdb.execute(command, to_string=True)
    frame = gdb.newest_frame()
    print("STOP %d pc=%08x" % (n, frame.pc()))
    for name in names:
        try:
            print("REG %s %08x" % (name, int(frame.read_register(name)) & 0xFFFFFFFF))
        except ValueError:
            pass
    level = 0
    f = frame
    while f is not None and level < 40:
        sal = f.find_sal()
        function = f.name() or "?"
        path = sal.symtab.filename if sal.symtab else "?"
        kind = {gdb.SIGTRAMP_FRAME: "signal", gdb.TAILCALL_FRAME: "tailcall"}.get(f.type(), "normal")
        line = sal.line if sal.symtab else 0
        print("FRAME %d %08x %s %s %d %s" % (level, f.pc(), function, os.path.basename(path), line, kind))
        level += 1
        try:
            f = f.older()
        except gdb.error:
            break
    if directory and ram_length:
        gdb.execute("dump binary memory %s/stop%d.bin 0x%x 0x%x"
                    % (directory, n, ram_start, ram_start + ram_length))
print("END")
