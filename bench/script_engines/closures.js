// Making closures and calling them: each counter keeps its own variable.
function counter(step) { var n = 0; return function () { n += step; return n; }; }
var total = 0;
for (var k = 0; k < 2000; k++) {
    var c = counter(k % 7);
    for (var j = 0; j < 100; j++) total = (total + c()) % 1000003;
}
print(total);
