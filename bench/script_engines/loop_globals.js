// A counting loop over global variables.
var sum = 0;
for (var i = 0; i < 1000000; i++) sum = (sum + i) % 1000003;
print(sum);
