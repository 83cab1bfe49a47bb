// Number keys on throw-away plain objects: 300,000 stores.
var sum = 0;
for (var r = 0; r < 3000; r++) {
    var o = {};
    for (var i = 0; i < 100; i++) o[r * 100 + i] = 1;
    sum += o[r * 100 + 50];
}
print(sum);
