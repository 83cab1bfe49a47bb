# Serves the memory-poll requests of a program stopped by gdb in the transport's wait loop:
# prints each request word, argument word and the first words at the argument, writes the
# answer of the queue for the code (the last answer repeats) and releases the request.
import gdb, os

answers = {
    0x17: [0, 1],          # putchar: success, then failure
    0x15: [-2, -2, 66],    # getchar: no input twice, then 'B'
    0x06: [-1, 7],         # fopen: failure, then handle 7
    0x08: [0],             # fclose
    0x12: [0],             # fgets
    0x16: [5],             # gets: any answer but -1 (end of file) gives the buffer
    0x2F: [0],             # time: the seconds are written at the word
    0x24: [0],             # ftell: the position is written in the second slot
    0x3A: [6],             # vprintf
    0x39: [1],             # vfprintf
    0x52: [-1],            # getenv
    0x51: [0],             # tmpnam
    0x54: [2],             # getargs
    0x4A: [0],             # fgetpos
}

def word(address):
    return int(gdb.parse_and_eval("*(unsigned *)%d" % address)) & 0xFFFFFFFF

gdb.execute("set pagination off")
gdb.execute("target remote localhost:%s" % os.environ["DRAVO_GDB_PORT"])
gdb.execute("break *&__do_debug_operation_mempoll_wait")
gdb.execute("break finished")
for _ in range(100):
    gdb.execute("continue")
    if int(gdb.parse_and_eval("$pc")) & ~1 == int(gdb.parse_and_eval("(unsigned)&finished")) & ~1:
        break
    gdb.execute("set var __dbgEnabled = 1")  # as the debugger does while it serves the channel
    control = int(gdb.parse_and_eval("dbgCntrlWord_mempoll")) & 0xFFFFFFFF
    argument = int(gdb.parse_and_eval("dbgCommWord")) & 0xFFFFFFFF
    block = [word(argument + 4 * k) for k in range(4)] if 0x20000000 <= argument < 0x20010000 else []
    print("REQUEST %#x %#x %s" % (control, argument, " ".join("%#x" % w for w in block)))
    queue = answers.get(control & 0x7F, [0])
    answer = queue.pop(0) if len(queue) > 1 else queue[0]
    code = control & 0x7F
    if code == 0x2F:
        gdb.execute("set var *(unsigned *)%d = 12345" % argument)
    if code == 0x24:
        gdb.execute("set var *(unsigned *)%d = 99" % block[1])
    gdb.execute("set var dbgCommWord = %d" % answer)
    gdb.execute("set var dbgCntrlWord_mempoll = 0")
print("RESULTS " + " ".join("%d" % int(gdb.parse_and_eval("results[%d]" % k)) for k in range(19)))
gdb.execute("kill")
