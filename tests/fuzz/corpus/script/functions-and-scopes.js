// The "length" of built-in function objects, names inside catch blocks, the arguments object
// shared with the named parameters and properties after deletions, where the engine
// follows ECMA-262 as node does.
print(String.length, String.prototype.charAt.length, String.prototype.substring.length);
print(String.prototype.toUpperCase.length, String.prototype.split.length, String.prototype.slice.length);
print(String.prototype.toString.length, String.prototype.valueOf.length, String.prototype.charCodeAt.length);
print(new String('abc').length, 'abcd'.length, String.prototype.length, String('xy').length);
print(Number.length, Boolean.length, Object.length, Array.prototype.join.length, Math.abs.length);
String.prototype.slice.length = 99;
Array.prototype.join.length = 9;
Array.prototype.join[5] = 'x';
print(String.prototype.slice.length, Array.prototype.join.length, Array.prototype.join[5]);

// Names the catch scope would hide if it had a prototype.
var valueOf = 'global valueOf', toString = 'global toString', constructor = 'global constructor';
var hasOwnProperty = 'global hasOwnProperty', isPrototypeOf = 'global isPrototypeOf';
try { throw 1; } catch (e) { print(valueOf, toString, constructor, hasOwnProperty, isPrototypeOf, e); }
function inCatch() {
    var valueOf = 'local valueOf', propertyIsEnumerable = 'local propertyIsEnumerable';
    try { throw 'thrown'; } catch (e) { return valueOf + ' ' + propertyIsEnumerable + ' ' + e; }
}
print(inCatch());
function closureInCatch() {
    var toString = 'outer';
    try { throw 2; } catch (e) { return function () { return toString + e; }; }
}
print(closureInCatch()());
try { throw 3; } catch (e) { var declaredInCatch = e + 1; e = 9; print(e); }
print(declaredInCatch, typeof e);

// arguments[i] and the i-th named parameter are one value.
function setArgument(a) { arguments[0] = 9; return a; }
function setParameter(a, b) { a = 'A'; b = 'B'; return arguments[0] + arguments[1]; }
function beyondSupplied(a, b) { arguments[1] = 'set'; return String(b) + ' ' + arguments.length; }
function laterParameterWins(a, a) { arguments[1] = 'second'; return a; }
function moreThanNamed(a) { arguments[2] = 'x'; return a + arguments[1] + arguments[2] + arguments.length; }
function throughClosure(a) { var g = function () { return a; }; arguments[0] = 'seen'; return g(); }
function incremented(a) { arguments[0]++; a += 10; return arguments[0] + ' ' + a; }
function deletedUnshares(a) { delete arguments[0]; arguments[0] = 5; return a + ' ' + arguments[0]; }
print(setArgument(1), setParameter(1, 2), beyondSupplied(1), laterParameterWins(1, 2));
print(moreThanNamed(1, 2), throughClosure('param'), incremented(1), deletedUnshares(1));
function withInner(a) { function inner() { return arguments[0]; } arguments[0] = 'outer'; return a + inner('in'); }
print(withInner('p'));
function afterReturn(a) { return arguments; }
var kept = afterReturn('first', 'second');
print(kept[0], kept[1], kept.length);
function sharedAfterReturn(a) { var args = arguments; return [args, function () { return a; }]; }
var pair = sharedAfterReturn('before');
pair[0][0] = 'after';
print(pair[1]());

// Deleted properties leave no trace among the others.
var d = {};
for (var i = 0; i < 40; i++) d['p' + i] = i;
for (i = 0; i < 40; i += 2) delete d['p' + i];
d.z = 'z';
for (i = 0; i < 300; i++) { d.t = i; delete d.t; }
d.last = 1;
var names = [];
for (var k in d) names[names.length] = k;
print(names.sort().join(), d.p1, d.p39, d.z, d.t);
var keep = 'kept';
for (i = 0; i < 100; i++) { this['g' + i] = i; delete this['g' + i]; }
print(keep, typeof g5);
