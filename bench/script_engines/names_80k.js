// Property access on 80000 names: each is written once and read ten times.
var n = 80000, o = {}, sum = 0;
for (var i = 0; i < n; i++) o['k' + i] = i;
for (var r = 0; r < 10; r++)
    for (i = 0; i < n; i++) sum = (sum + o['k' + i]) % 1000003;
print(sum);
