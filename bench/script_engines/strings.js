// String concatenation: short texts built piece by piece.
var count = 0, last = '';
for (var k = 0; k < 400; k++) {
    var s = '';
    for (var i = 0; i < 100; i++) s += 'ab' + i;
    count += s.length;
    last = s;
}
print(count, last.length);
