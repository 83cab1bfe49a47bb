// String building one character at a time: 400,000 appends with +=.
var s = '';
for (var i = 0; i < 400000; i++) s += 'x';
print(s.length, s.charAt(399999));
