// Scopes: hoisting, closures in loops, nested functions, with and labels.
function outer() {
    var r = inner(2);
    function inner(x) { return x * k; }
    var k = 10;
    return r + ':' + inner(2);
}
print(outer());
function makeAdders() {
    var adders = [];
    for (var i = 0; i < 3; i++) adders[i] = (function (n) { return function (x) { return x + n; }; })(i);
    return adders;
}
var adders = makeAdders();
print(adders[0](10), adders[1](10), adders[2](10));
function even(n) { return n == 0 ? true : odd(n - 1); }
function odd(n) { return n == 0 ? false : even(n - 1); }
print(even(10), odd(7), even(3));
var g = 'global';
function reads() { return g; }
function shadows() { var g = 'local'; return reads() + ' ' + g; }
print(shadows());
function deep(a) {
    return function (b) {
        return function (c) {
            var sum = a + b + c;
            a++;
            return sum;
        };
    };
}
var d1 = deep(1)(2);
print(d1(3), d1(3), deep(10)(20)(30));
function withClosure() {
    var o = { v: 'from object' };
    var f;
    with (o) { f = function () { return v; }; }
    o.v = 'changed';
    return f();
}
print(withClosure());
function counterObject() {
    var count = 0;
    return { inc: function () { return ++count; }, get: function () { return count; } };
}
var co = counterObject();
co.inc(); co.inc();
print(co.get());
function Animal(name) { this.name = name; }
Animal.prototype.speak = function () { return this.name + ' speaks'; };
function Dog(name) { this.name = name; }
Dog.prototype = new Animal('proto');
Dog.prototype.bark = function () { return this.name + ' barks'; };
var rex = new Dog('rex');
print(rex.speak(), rex.bark(), rex.constructor == Animal);
function strSwitch(s) {
    switch (s) {
    case 'a': return 'A';
    case 'b':
    case 'c': return 'B or C';
    }
    return 'none';
}
print(strSwitch('a'), strSwitch('c'), strSwitch('z'));
var loops = '';
for (var i = 0; i < 3; i++) {
    switch (i) {
    case 1: continue;
    default: loops += i;
    }
    loops += '.';
}
print(loops);
var found = 'no';
search: for (var a = 0; a < 5; a++) for (var b = 0; b < 5; b++) if (a * b == 6) { found = a + 'x' + b; break search; }
print(found);
function varInBlock() { if (true) { var inside = 'visible'; } return inside; }
print(varInBlock());
function params(a, b, c) { return [a, b, c].length + (typeof c); }
print(params(1, 2));
var x = 1;
function assignGlobal() { x = 2; var y = 3; return y; }
assignGlobal();
print(x, typeof y);
