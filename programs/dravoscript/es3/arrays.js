// Arrays: construction, sort with and without comparator, reverse, slice, concat, length.
var a = [5, 3, 11, 1, 20, 7];
WScript.Echo(a.sort() + " | " + a.sort(function (x, y) { return x - y; }));
WScript.Echo(a.reverse().join(" ") + " | " + a.slice(1, 3) + " | " + a.concat([100, 200], 300).length);
a[a.length] = "x";
a[9] = "y";
WScript.Echo(a + " | " + a.length);
var b = new Array(3);
b[5] = "five";
WScript.Echo(b.length + " " + b.join("-") + " " + (typeof b[1]));
a.length = 2;
WScript.Echo(a + " " + a.push(9, 8) + " " + a.pop() + " " + a.shift() + " " + a);
var nested = [[1, 2], [3, [4, 5]]];
WScript.Echo(nested + " " + nested[1][1][0] + " " + nested.toString().length);
var objects = [{n: "b", v: 2}, {n: "a", v: 1}, {n: "c", v: 3}];
objects.sort(function (p, q) { return p.n < q.n ? -1 : p.n > q.n ? 1 : 0; });
var names = [];
for (var i = 0; i < objects.length; i++) names[names.length] = objects[i].n + objects[i].v;
WScript.Echo(names.join(","));
