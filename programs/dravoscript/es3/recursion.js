// Recursion, arguments and a small numeric workload.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function sum() { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i]; return s; }
WScript.Echo(fib(20) + " " + sum(1, 2, 3, 4) + " " + sum() + " " + fib.length);
var primes = [];
for (var n = 2; primes.length < 25; n++) {
    var isPrime = true;
    for (var d = 2; d * d <= n; d++) if (n % d == 0) { isPrime = false; break; }
    if (isPrime) primes.push(n);
}
WScript.Echo(primes.join(" "));
var crc = 0xFFFFFFFF;
for (var i = 0; i < 256; i++) {
    crc ^= i;
    for (var b = 0; b < 8; b++) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
}
WScript.Echo(((crc ^ 0xFFFFFFFF) >>> 0).toString(16));
var text = "";
for (var row = 1; row <= 4; row++) { var line = ""; for (var col = 1; col <= 4; col++) line += (row * col) + (col < 4 ? "\t" : ""); text += line + (row < 4 ? "\n" : ""); }
WScript.Echo(text);
