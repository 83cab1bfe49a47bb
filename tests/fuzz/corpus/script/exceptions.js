// try, catch, finally and throw, with the engine's own errors caught by scripts.
function thrower(v) { throw v; }
try { thrower('boom'); print('not reached'); } catch (e) { print('caught', e); }
try { print('body'); } finally { print('finally'); }
function f() { try { return 'try'; } finally { print('finally before return'); } }
print(f());
function g() { try { thrower(1); } catch (e) { return 'catch ' + e; } finally { print('g finally'); } }
print(g());
var log = '';
for (var i = 0; i < 3; i++) {
    try { if (i == 1) continue; if (i == 2) break; log += 'a' + i; } finally { log += 'f' + i; }
}
print(log);
try { try { thrower('inner'); } finally { print('inner finally'); } } catch (e) { print('outer caught', e); }
try { try { thrower('first'); } catch (e) { thrower('second'); } } catch (e) { print('rethrown', e); }
var notAFunction;
try { notAFunction(); } catch (e) { print('call of undefined', e.name); }
try { var nx = null.x; } catch (e) { print('null access', e.name); }
try { new 5; } catch (e) { print('new of number', e.name); }
var e = 'outer e';
try { thrower('shadow'); } catch (e) { print(e); }
print(e);
function depth(n) { if (n == 0) thrower('deep'); return depth(n - 1); }
try { depth(20); } catch (x) { print('from depth', x); }
print(depth.length);
var state = [];
function withCatch() {
    var o = { v: 'with v' };
    with (o) { try { thrower(v); } catch (err) { state[state.length] = err; } }
    return typeof v;
}
print(withCatch(), state[0]);
try { throw { code: 42 }; } catch (err) { print(err.code); }
var count = 0;
while (true) { try { count++; if (count > 2) break; } catch (x) { } }
print(count);
function nestedFinally() {
    var s = '';
    try { try { s += 'a'; return s; } finally { s += 'b'; print('inner', s); } } finally { print('outer', s); }
}
print(nestedFinally());
var keep;
try { throw 'caught value'; } catch (e) { keep = function () { return e; }; }
print(keep());
function catchInFunction() {
    var local = 'local';
    try { throw 'x'; } catch (err) { return (function () { return err + local; })(); }
}
print(catchInFunction());
