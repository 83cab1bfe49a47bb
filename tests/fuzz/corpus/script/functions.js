// Functions: declarations, expressions, closures, recursion, arguments, new and this.
function add(a, b) { return a + b; }
print(add(1, 2), add('a', 'b'), add.length);
print(hoisted());
function hoisted() { return 'hoisted'; }
var square = function (x) { return x * x; };
print(square(7));
function counter() { var c = 0; return function () { return ++c; }; }
var c1 = counter(), c2 = counter();
c1(); c1();
print(c1(), c2());
function outer(p) { function inner() { return p * 2; } return inner(); }
print(outer(21));
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print(fact(10));
function args() { return arguments.length + ':' + arguments[0] + ':' + arguments[2]; }
print(args('x', 'y', 'z'));
function argsCallee() { return typeof arguments.callee; }
print(argsCallee());
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.sum = function () { return this.x + this.y; };
var pt = new Point(3, 4);
print(pt.x, pt.y, pt.sum());
print(new Point(1, 2).sum());
function K(v) { this.v = v; }
K.prototype.run = function () { return 'run ' + this.v; };
print(new K(5).run());
print((function (v) { return v + 1; })(41));
function maker() { return function (a) { return function (b) { return a * b; }; }; }
print(maker()(6)(7));
var self = this;
function isGlobalThis() { return this == self; }
print(isGlobalThis());
function missing(a, b) { return typeof b; }
print(missing(1));
function Returns() { this.a = 1; return { b: 2 }; }
var r = new Returns();
print(r.a, r.b);
function Plain() { this.a = 1; return 5; }
print(new Plain().a);
var named = function fn(n) { return n ? n + fn(n - 1) : 0; };
print(named(4));
function shadow(a, a) { return a; }
print(shadow(1, 2));
var obj = { m: function () { return this.tag; }, tag: 'obj' };
print(obj.m(), obj['m']());
function later() { return typeof notYet; }
print(later());
var notYet = 1;
print(later());
function nested() { var v = 'outer'; function get() { return v; } v = 'changed'; return get(); }
print(nested());
