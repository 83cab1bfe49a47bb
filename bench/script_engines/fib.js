// Recursive calls: fib(24), three times.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(24), fib(24), fib(24));
