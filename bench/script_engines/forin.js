// for-in over an object of 100 properties, 2000 times.
var o = {};
for (var i = 0; i < 100; i++) o['p' + i] = i;
var sum = 0, names = 0;
for (var r = 0; r < 2000; r++) {
    for (var k in o) { sum += o[k]; names++; }
}
print(sum, names);
