// A debugging session in a task of the kernel program: a breakpoint in the consumer task
// (line @LINE@ of app.c, "sum += v;"), the task's call stack and a value there, two steps over,
// then the program runs to its end (the result is printed, the exit status is the program's).
Debug.wait(5000);
var taken = Debug.breakline("app.c", @LINE@);
Debug.echo("breakpoint " + taken);
Debug.go();
Debug.echo("hit " + Debug.wait(5000) + " at line " + Debug.getlinenumber());
Debug.echo("v/d");
Debug.print("v", "d");
Debug.echo("where");
Debug.where();
for (var i = 0; i < 2; ++i) {
    Debug.stepover();
    Debug.wait(5000);
    Debug.echo("stepped to line " + Debug.getlinenumber());
    Debug.echo("where");
    Debug.where();
}
Debug.deletebreak(0);
Debug.go();
