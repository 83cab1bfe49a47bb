// The built-in objects on inputs where the engine follows ECMA-262 as node does.
var o = new Object();
print(typeof o, o, Object(null) != null, Object(5) + 1, new Object('xy').length);
var p = { a: 1 };
print(p.hasOwnProperty('a'), p.hasOwnProperty('toString'), Object.prototype.hasOwnProperty('toString'));
print(Object.prototype.isPrototypeOf(p), p.propertyIsEnumerable('a'), [].propertyIsEnumerable('length'));
var add = new Function('a', 'b', 'return a + b');
print(add(2, 3), add.length, Function('return 7')(), Function('x', 'return x * 2')(21), typeof Function()());

var a = [5, 1, 4];
print(a.length, a.join('-'), a.toString(), a.concat(6, [7, 8]).join(), a.reverse().join(), a.sort().join());
print([1, null, 3].join('-'), [null, 2].join('-'), [1, undefined].toString(), [].join(), [1, 2].join(null));
var b = [1, 2, 3, 4, 5];
b.length = 2;
print(b.length, b.join(), b.pop(), b.push(7, 8, 9), b.join(), b.shift(), b.join());
var e = [];
print(e.pop(), e.shift(), e.length, Array(3).length, Array('3').length, Array(1, 2).join());
e[9] = 'x';
print(e.length);
print([1, 2, 3].slice(-2).join(), [1, 2, 3, 4].slice(1, -1).join(), [1, 2, 3].slice(2, 1).length, [1, 2, 3].slice(0, 1e10).join());
print([3, 1, 20, 100, 2].sort().join(), [3, 1, 20, 100, 2].sort(function (x, y) { return x - y; }).join());
print(['b', 'B', 'a', 'A', '_'].sort().join(''), [3, undefined, 1].sort().length);
var big = [];
for (var i = 0; i < 100; i++) big[i] = (i * 37) % 101;
big.sort(function (x, y) { return y - x; });
print(big[0], big[50], big[99]);
try { Array(-1); } catch (err) { print(err.name); }
try { [1].sort(5); } catch (err) { print('sort', typeof err); }

print(Boolean(), Boolean(''), Boolean('0'), new Boolean(false).valueOf(), true.toString(), false.toString());
print(Number(), Number('42'), Number(true), new Number(7).valueOf(), (255).toString(16), (255).toString(2), (35).toString(36), (-255).toString(16));
print((1.005).toFixed(2), (3.5).toFixed(0), (123.456).toFixed(1), (0).toFixed(3), (12345).toFixed(2), (0.000001).toFixed(7));
print(Number.MAX_VALUE == 1.7976931348623157e308, Number.MIN_VALUE == 5e-324, Number.NEGATIVE_INFINITY, Number.POSITIVE_INFINITY, isNaN(Number.NaN));

print(String(12), String(null), new String('abc').length, String.fromCharCode(), String.fromCharCode(72, 105, 65601));
var s = 'hello world';
print(s.charAt(4), s.charAt(-1) == '', s.charAt(99) == '', s.charCodeAt(0), s.charCodeAt(99), s.concat('!', 1, null));
print(s.indexOf('o'), s.indexOf('o', 5), s.indexOf('z'), s.indexOf('', 3), 'abc'.indexOf('c', -5), 'abc'.indexOf('c', Infinity));
print(s.lastIndexOf('o'), s.lastIndexOf('o', 5), 'abcabc'.lastIndexOf('b', 3), 'abc'.lastIndexOf('abcd'), 'abc'.lastIndexOf('c', -1));
print(s.slice(-5), s.slice(2, 1) == '', s.slice(0, 1e10), 'abc'.slice(-1e10), s.substring(4, 0), s.substring(0, Infinity), 'abc'.substring(0, 1e10));
print('a,b,c'.split(',').length, 'abc'.split('').join('|'), 'a--b'.split('--').join('|'), 'a b'.split().length);
print('MiXeD'.toLowerCase(), 'MiXeD'.toUpperCase(), 'q'.toLocaleUpperCase(), 'Q'.toLocaleLowerCase());
print('a'.localeCompare('b') < 0, 'b'.localeCompare('a') > 0, 'a'.localeCompare('a'));

print(Math.max(), Math.min(), Math.max(1, 5, 3), Math.min(4, -2, 8), Math.max(1, NaN, 3));
print(1 / Math.max(0, -0), 1 / Math.min(0, -0), Math.abs(-7), 1 / Math.abs(-0), Math.round(2.5), Math.round(-2.5), Math.round(-0.6));
print(Math.floor(-1.5), Math.ceil(-1.5), Math.sqrt(144), Math.pow(2, 10), Math.atan2(0, -0) == Math.PI, Math.exp(0), Math.log(1));
print(Math.sin(0), Math.cos(0), Math.tan(0), Math.acos(1), Math.asin(0), Math.atan(0), isNaN(Math.sqrt(-1)));
var r = Math.random();
print(r >= 0 && r < 1, Math.floor(Math.PI * 1e5), Math.floor(Math.E * 1e5), Math.floor(Math.SQRT2 * 1e5), Math.floor(Math.LN10 * 1e5));

var d = new Date(2021, 2, 3, 10, 20, 30, 400);
print(d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds());
d.setDate(15);
print(d.getDate(), d.getHours(), d.getMilliseconds());
d.setFullYear(2000, 1, 29);
print(d.getFullYear(), d.getMonth(), d.getDate());
d.setSeconds(5);
print(d.getSeconds(), d.getMilliseconds());
d.setMilliseconds(1500);
print(d.getSeconds(), d.getMilliseconds());
d.setHours(23);
d.setMinutes(59);
print(d.getHours(), d.getMinutes());
var c = new Date(d.valueOf());
print(c.getFullYear(), c.getMonth(), c.getDate(), c.getHours(), c.getMinutes(), c.getSeconds(), c.getMilliseconds());
print(new Date(2024, 1, 29).getDate(), new Date(1999, 11, 31, 23, 59, 59).getSeconds(), new Date(2021, 11).getDate());
print(isNaN(new Date(NaN).valueOf()), isNaN(new Date(8.64e15 + 1).valueOf()), new Date().getFullYear() > 2000);
