// The engine's documented deviations: six-digit number text, null == undefined being false, the
// empty string converting to NaN, a call of an undefined name raising TypeError, an eval whose text
// throws giving undefined, and an expression statement without side effects producing no code.
print(1 / 3, 1234567.5, 0.1 + 0.2);
print(null == undefined, undefined == null);
print(isNaN(''), '' * 1, 0 == '');
try { undefinedName(); } catch (e) { print(e.name); }
try { print(typeof eval('throw 1')); } catch (e) { print('thrown'); }
try { null.x; print('no code for null.x;'); } catch (e) { print(e.name); }
