// Where the built-in objects differ from node on purpose (see deviations.txt).
try { print(Function('', 'x', 'return x')(4)); } catch (e) { print(e.name); }
print(Math.max.length, Math.min.length, Function.prototype.length);
print((2.5).toFixed(0), (0.5).toFixed(0));
try { (1).toFixed(21); } catch (e) { print(e.name); }
print(new Date(2021, 2, 7).getDay());
print('abc'.indexOf('', 4), 'abcabc'.lastIndexOf('b', NaN));
print(typeof 'x'.match('x'), typeof 'x'.replace('x', 'y'), typeof 'x'.search('x'));
print('a,,b,'.split(',').length, 'a b'.split().length);
print(new Date(2021, 1, 30).valueOf(), new Date(2021, 12, 1).valueOf());
print(new Date(1970, 0, 1).valueOf() / 86400000 == 2440588, new Date(2021, 2, 3, 10, 20, 30));
print(new String().valueOf(), Date.prototype.length);
print(function () {});
try { Date(); } catch (e) { print(e.name); }
