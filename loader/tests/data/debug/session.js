// A debugging session on debug.c: -break main stops at main's entry; then line breakpoints at
// "main-walk" (line 37) and "scale-body" (line 16), values in every print format, a step, the
// call stack at both stops; the locals and the call stack's parameters in decimal; values
// returned to the script by Debug.evaluate.
Debug.wait(5000);
Debug.echo("entry line " + Debug.getlinenumber());
var first = Debug.breakline("debug.c", 37);
var second = Debug.breakline("debug.c", 16);
Debug.echo("breakpoints " + first + " " + second);
Debug.showbreak(0);
Debug.go();
Debug.echo("hit " + Debug.wait(5000) + " at line " + Debug.getlinenumber());
var formats = ["b", "c", "d", "i", "e", "f", "g", "o", "p", "s", "u", "x"];
for (var i = 0; i < formats.length; ++i) {
    Debug.echo("count/" + formats[i]);
    Debug.print("count", formats[i]);
}
Debug.echo("mask/x");
Debug.print("mask", "x");
Debug.echo("letter/c");
Debug.print("letter", "c");
Debug.echo("ratio/f");
Debug.print("ratio", "f");
Debug.echo("precise/e");
Debug.print("precise", "e");
Debug.echo("total/d");
Debug.print("total", "d");
Debug.setprintradix(10);
Debug.echo("locals");
Debug.printlocals();
// Values as script values: numbers, strings, structures as objects, arrays as arrays.
function members(o) {
    var names = [];
    for (var k in o)
        names.push(k + "=" + o[k]);
    return names.join(" ");
}
var values = ["count", "ratio * 2", "text", "letter", "origin", "primes", "&origin == &origin", "nosuch"];
for (var i = 0; i < values.length; ++i) {
    var v = Debug.evaluate(values[i]);
    var shown = typeof v == "object" ? "{" + members(v) + "} length " + v.length : "" + v;
    Debug.echo("evaluate " + values[i] + ": " + typeof v + " " + shown);
}
var origin = Debug.evaluate("origin");
Debug.echo("origin.x + origin.y = " + (origin.x + origin.y));
var primes = Debug.evaluate("primes");
Debug.echo("primes " + primes.join(",") + " sum " + (primes[0] + primes[3]));
Debug.go();
Debug.echo("hit " + Debug.wait(5000) + " at line " + Debug.getlinenumber());
Debug.echo("value/d");
Debug.print("value", "d");
Debug.echo("factor/x");
Debug.print("factor", "x");
Debug.echo("where");
Debug.where();
Debug.stepover();
Debug.wait(5000);
Debug.echo("stepped to line " + Debug.getlinenumber());
Debug.echo("total/d");
Debug.print("total", "d");
Debug.deletebreak(0);
// Over the printf: the program's request is served while the step runs.
Debug.breakline("debug.c", 38);
Debug.go();
Debug.wait(5000);
Debug.echo("printf line " + Debug.getlinenumber());
Debug.stepover();
Debug.wait(5000);
Debug.echo("stepped over the printf to line " + Debug.getlinenumber());
Debug.go();
