// Filling an array of 64000 elements, summing it and reading it backwards, ten times.
var n = 64000, total = 0;
for (var round = 0; round < 10; round++) {
    var a = [];
    for (var i = 0; i < n; i++) a[i] = i * 3 % 1000;
    for (i = n - 1; i >= 0; i--) total = (total + a[i]) % 1000003;
    total = (total + a.length) % 1000003;
}
print(total);
