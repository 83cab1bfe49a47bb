// Sorting 160000 numbers with a comparator, then checking the order.
var n = 160000, a = [], seed = 12345;
for (var i = 0; i < n; i++) { seed = (seed * 1103515245 + 12345) % 2147483648; a[i] = seed % 1000000; }
a.sort(function (x, y) { return x - y; });
var ok = 1;
for (i = 1; i < n; i++) if (a[i - 1] > a[i]) ok = 0;
print(ok, a[0], a[n >> 1], a[n - 1]);
