// The kernel's tasks as threads: one row per task with its priority, its state and the stack
// pointer its context was saved at. The running task's registers are the processor's (id 0);
// another task's are the context the port saved on its stack: r4-r11 at the saved stack
// pointer, then the exception frame r0-r3, r12, lr, pc and xPSR (one padding word after it
// when xPSR bit 9 says the frame was aligned).
var states = ["ready", "delayed", "blocked", "done"];

function word(expression)
{
    return Debug.evaluate(expression) >>> 0;
}

function hex(value)
{
    return "0x" + ("0000000" + value.toString(16)).slice(-8);
}

function update()
{
    Threads.clear();
    Threads.setColumns("Task", "Priority", "State", "Saved sp");
    Threads.setSortByNumber("Priority");
    var count = word("taskCount");
    var running = word("(unsigned)current");
    for (var i = 0; i < count; ++i) {
        var task = "tasks[" + i + "]";
        var self = word("(unsigned)&" + task) == running;
        Threads.add("task " + i, String(word(task + ".priority")), self ? "executing" : states[word(task + ".state")],
                    hex(word("(unsigned)" + task + ".sp")), self ? 0 : i + 1);
    }
}

function getregs(id)
{
    var sp = word("(unsigned)tasks[" + (id - 1) + "].sp");
    var saved = "((unsigned *)" + sp + ")";
    var at = function (k) { return word(saved + "[" + k + "]"); };
    var r = [at(8), at(9), at(10), at(11)];
    for (var k = 0; k < 8; ++k)
        r.push(at(k));
    var xpsr = at(15);
    r.push(at(12), sp + 64 + ((xpsr >> 9) & 1) * 4, at(13), at(14), xpsr);
    return r;
}

// The kernel keeps no thread-local storage: the setting's expression stands.
function gettls(id)
{
    return undefined;
}
