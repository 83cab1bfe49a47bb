// A kernel's threads as a threads script sees them: two queues of tasks, one task whose
// registers the kernel saved in its record, and values of every kind in the columns.
var tasks = [
    {name: "idle", prio: 0, state: "runnable", queue: 0, id: 1},
    {name: "uart_rx", prio: 10, state: "wait(sem)", queue: 1, id: 2},
    {name: "main", prio: 9, state: "executing", queue: 0, id: 3},
    {name: "timer", prio: 2.5, state: "suspended", queue: 1, id: -1},
    {name: "saved", prio: 0x10, state: "runnable", queue: 0,
     regs: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x20004f00, 0xFFFFFFF9, 0x1235, 0x21000000]},
    {name: "named", prio: true, state: undefined, queue: 1, id: "x"},
    {name: "big", prio: 4294967296 + 7, state: null, queue: 0, id: 4294967296 + 5}
];
var queues = ["Ready", "Delayed"];

function init() {
    Threads.setColumns("Name", "Priority", "State", "Id");
    Threads.setSortByNumber("Priority");
    Threads.setSortByNumber("No such column");
}

function update() {
    Threads.clear();
    for (var q = 0; q < queues.length; q++) {
        Threads.newqueue(queues[q]);
        for (var i = 0; i < tasks.length; i++) {
            var t = tasks[i];
            if (t.queue != q)
                continue;
            Threads.add(t.name, t.prio, t.state, t.regs ? t.regs : t.id);
        }
    }
    Threads.newqueue();
    Threads.add("loose", [1, 2], "runnable", 0);
}

function getregs(id) {
    var r = [];
    for (var i = 0; i < 17; i++)
        r[i] = id * 0x100 + i;
    return r;
}

function gettls(id) {
    if (id == null)
        return "&__tls_main";
    return "&tls_block[" + id + "]";
}
