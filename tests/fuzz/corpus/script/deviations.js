// The engine's documented deviations: six-digit number text, null == undefined being false, the
// empty string converting to NaN, a call of an undefined name raising TypeError, an eval whose text
// throws giving undefined, an expression statement without side effects producing no code, the
// assigned value evaluated before the object, a hole for a trailing comma in an array literal, and a
// named function expression assigned to its name in the enclosing scope.
print(1 / 3, 1234567.5, 0.1 + 0.2);
print(null == undefined, undefined == null);
print(isNaN(''), '' * 1, 0 == '');
try { undefinedName(); } catch (e) { print(e.name); }
try { print(typeof eval('throw 1')); } catch (e) { print('thrown'); }
try { null.x; print('no code for null.x;'); } catch (e) { print(e.name); }
var order = '';
function obj() { order += 'o'; return {}; }
function val() { order += 'v'; return 1; }
obj().p = val();
print(order);
print([1, 2,].length);
var fe = function named() {};
print(typeof named);
