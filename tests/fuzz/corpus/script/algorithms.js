// Small programs: sorting, a sieve, memoised recursion, a queue of objects and bit twiddling.
function join(a, sep) { var s = ''; for (var i = 0; i < a.length; i++) s += (i ? sep : '') + a[i]; return s; }
function bubble(a) {
    var n = a.length, swapped;
    do {
        swapped = false;
        for (var i = 1; i < n; i++) if (a[i - 1] > a[i]) { var t = a[i]; a[i] = a[i - 1]; a[i - 1] = t; swapped = true; }
        n--;
    } while (swapped)
    return a;
}
print(join(bubble([5, 3, 9, 1, 7, 2, 8]), ' '));
function quick(a, lo, hi) {
    if (lo >= hi) return;
    var p = a[(lo + hi) >> 1], i = lo, j = hi;
    while (i <= j) {
        while (a[i] < p) i++;
        while (a[j] > p) j--;
        if (i <= j) { var t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
    }
    quick(a, lo, j); quick(a, i, hi);
}
var q = [38, 27, 43, 3, 9, 82, 10, 3];
quick(q, 0, q.length - 1);
print(join(q, ','));
function sieve(n) {
    var composite = [], primes = [];
    for (var i = 2; i <= n; i++) {
        if (composite[i]) continue;
        primes[primes.length] = i;
        for (var j = i * i; j <= n; j += i) composite[j] = true;
    }
    return primes;
}
print(join(sieve(60), ' '));
var memo = {};
function fib(n) {
    if (n < 2) return n;
    if (memo[n] != undefined) return memo[n];
    return memo[n] = fib(n - 1) + fib(n - 2);
}
print(fib(40), fib(70) > 1e14);
function gcd(a, b) { while (b) { var t = b; b = a % b; a = t; } return a; }
print(gcd(1071, 462), gcd(17, 5));
function Queue() { this.items = []; this.head = 0; }
Queue.prototype.push = function (v) { this.items[this.items.length] = v; };
Queue.prototype.pop = function () { return this.items[this.head++]; };
Queue.prototype.size = function () { return this.items.length - this.head; };
var queue = new Queue();
for (var k = 0; k < 5; k++) queue.push({ id: k, sq: k * k });
var drained = [];
while (queue.size() > 1) drained[drained.length] = queue.pop().sq;
print(join(drained, '+'), queue.size());
function popcount(x) { var c = 0; while (x) { c += x & 1; x >>>= 1; } return c; }
print(popcount(255), popcount(-1), 0xdeadbeef >>> 16, 0xdeadbeef >>> 28, ~~7.9, -7.9 | 0);
function hanoi(n, from, to, via, moves) {
    if (n == 0) return moves;
    moves = hanoi(n - 1, from, via, to, moves);
    moves[moves.length] = from + to;
    return hanoi(n - 1, via, to, from, moves);
}
print(join(hanoi(3, 'A', 'C', 'B', []), ' '));
var text = '';
for (var row = 1; row <= 3; row++) { var line = ''; for (var col = 1; col <= 3; col++) line += row * col + (col < 3 ? '\t' : ''); text += line + (row < 3 ? '|' : ''); }
print(text);
