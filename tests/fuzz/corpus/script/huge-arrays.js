// Arrays whose length is near 2^32 - 1: positions reach it as lengths do.
var a = [];
a.length = 4294967295;
a[4294967292] = 'x';
a[4294967294] = 'last';
var s = a.slice(4294967290);
print(s.length, s[2], s[4], a.length);
var b = []; b[4294967294] = 1; print(b.length);
var c = []; c[4294967295] = 1; print(c.length);
print([1, 2, 3, 4, 5].slice(-1e10).length, [1, 2, 3].slice(1e10).length, [1, 2, 3].slice(-Infinity, Infinity).length);
