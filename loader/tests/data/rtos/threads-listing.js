// The project's threads script (threads.js) under dravoload -debug: a Threads object that
// prints the rows, then at a stop in the consumer task (app.c line @LINE@) every row and each
// listed task's saved registers.
var Threads = {
    clear: function () {},
    newqueue: function (name) { Debug.echo("queue " + name); },
    setColumns: function () {
        var titles = [];
        for (var i = 0; i < arguments.length; ++i)
            titles.push(arguments[i]);
        Debug.echo("columns " + titles.join(" | "));
    },
    setSortByNumber: function () {},
    add: function () {
        var texts = [];
        for (var i = 0; i < arguments.length - 1; ++i)
            texts.push(arguments[i]);
        Debug.echo("thread " + texts.join(" | ") + " | id " + arguments[arguments.length - 1]);
    }
};
load("threads.js");
Debug.wait(5000);
Debug.breakline("app.c", @LINE@);
Debug.go();
Debug.wait(5000);
update();
var count = Debug.evaluate("taskCount");
for (var id = 1; id <= count; ++id)
    if ((Debug.evaluate("(unsigned)&tasks[" + (id - 1) + "]") >>> 0) != (Debug.evaluate("(unsigned)current") >>> 0))
        Debug.echo("registers " + id + " " + getregs(id).join(" "));
Debug.deletebreak(0);
Debug.go();
