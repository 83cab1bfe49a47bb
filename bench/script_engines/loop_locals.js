// A counting loop over the locals of a function.
function run(n) {
    var sum = 0;
    for (var i = 0; i < n; i++) sum = (sum + i) % 1000003;
    return sum;
}
print(run(1000000));
