// String building with +=: 8000 pieces appended, ten times.
var total = 0, s;
for (var r = 0; r < 10; r++) {
    s = '';
    for (var i = 0; i < 8000; i++) s += 'piece ' + i + '; ';
    total += s.length;
}
print(total, s.substring(0, 20));
