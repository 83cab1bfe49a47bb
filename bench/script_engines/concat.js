// String methods whose results are dropped: 20,000 concat, substring and toUpperCase calls.
var base = 'the quick brown fox jumps over the lazy dog', n = 0;
for (var i = 0; i < 20000; i++) {
    var t = base.concat(' ', i, ' ', base);
    n += t.substring(4, 30 + i % 10).toUpperCase().length;
}
print(n);
