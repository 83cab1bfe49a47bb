// String building one character at a time: 1,600,000 appends with +=.
var s = '';
for (var i = 0; i < 1600000; i++) s += 'x';
print(s.length, s.charAt(1599999));
