1+2
var a = 40
a + 2
'abc'.toUpperCase()
typeof undefinedName
throw new Error('broken')
throw 5
throw 'text'
function twice(x) { return 2 * x; }
twice(21)
[1, 2, 3].join('-')
var o = { k: 1 }; o.k = 7; o.k
print('printed', 1 + 1)
Math.max(3, 9, 4)
(function () { var s = 0; for (var i = 0; i < 100; i++) s += i; return s; })()
null
x = 3; x *= 5
