// Statements: if, loops, switch, labels, break and continue, with, for-in.
function join(a) { var s = ''; for (var i = 0; i < a.length; i++) s += (i ? ',' : '') + a[i]; return s; }
var out = [];
for (var i = 0; i < 5; i++) { if (i == 2) continue; if (i == 4) break; out[out.length] = i; }
print(join(out));
var n = 0;
while (n < 10) { n += 3; }
print(n);
var d = 0;
do { d++; } while (d < 3)
print(d);
var count = 0;
for (;;) { if (++count > 4) break; }
print(count);
function sw(v) {
    var r = '';
    switch (v) {
    case 1: r += 'one ';
    case 2: r += 'two '; break;
    default: r += 'other ';
    case 3: r += 'three ';
    }
    return r;
}
print(sw(1), '|', sw(2), '|', sw(3), '|', sw(9), '|', sw('1'));
function sw2(v) { switch (v) { case 1: return 'a'; case 2: return 'b'; } return 'none'; }
print(sw2(2), sw2(5));
var hits = '';
outer: for (var p = 0; p < 3; p++) {
    for (var q = 0; q < 3; q++) {
        if (q == 1) continue outer;
        if (p == 2) break outer;
        hits += p + '' + q + ' ';
    }
}
print(hits);
block: { hits = 'in'; if (true) break block; hits = 'not reached'; }
print(hits);
var obj = { a: 1, b: 2 };
with (obj) { a = 10; var fromWith = b; }
print(obj.a, fromWith);
// Leaving a with by break or continue takes its object off the scope chain.
var z = 'global z';
var scope = { z: 'object z' };
for (var w = 0; w < 2; w++) { with (scope) { if (w == 0) continue; break; } }
print(z);
while (true) { with (scope) { break; } }
z = 'assigned';
print(z, scope.z);
var keys = [];
for (var key in { only: 1 }) keys[keys.length] = key;
print(join(keys));
var total = 0;
var arr = [1, 2, 3];
for (var idx in arr) total += arr[idx];
print(total);
if (0) print('no'); else if (1) print('else if');
var e = 0;
for (var j = 0, m = 3; j < m; j++, e += 2);
print(e);
