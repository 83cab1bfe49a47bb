// Every statement and operator word of the language, and names that only look like keywords.
var counter = 0, $dollar = 1, _under = 2, instanceofX = 3;
function step(value, options) {
    if (value in options && !(value instanceof Array)) {
        return typeof value === "string" ? value : void 0;
    } else if (value === null || value === true || value === false) {
        throw new Error('bad ' + value);
    }
    for (var key in options) {
        switch (key) {
        case "a": continue;
        default: break;
        }
    }
    do { counter++; } while (counter < 10);
    try { delete options.key; } catch (e) { debugger; } finally { counter = 0; }
    with (options) { counter = this.length; }
    var re = /if|while/g, String = "class";
    return options.function || options["var"];
}
/* a comment with if and while in it */
