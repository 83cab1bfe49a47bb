// Calls of built-in functions and methods: Math, String and Array.
var acc = 0, s = 'the quick brown fox', a = [];
for (var i = 0; i < 100000; i++) {
    acc = (acc + Math.floor(i / 3) + Math.max(i % 5, 2) + s.charCodeAt(i % 19) + s.indexOf('o', i % 7)) % 1000003;
    if (i % 100 == 0) a.push(String.fromCharCode(65 + i % 26));
}
print(acc, a.length, a.join('').substring(0, 10));
