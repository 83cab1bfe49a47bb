// The global functions and constants.
print(parseInt('42'), parseInt('  -17xyz'), parseInt('0x1f'), parseInt('ff', 16), parseInt('0x10', 16));
print(parseInt('101', 2), parseInt('z', 36), parseInt(''), parseInt('abc'), parseInt('12', 1), parseInt('12', 37));
print(parseInt('08'), parseInt('010'), parseInt('  +9'), parseInt('-0x10'), parseInt(15.99), parseInt('1e3'));
print(parseInt('7', 0), parseInt('123', 4), parseInt('\n\t 33'), parseInt('0x'), parseInt('-'));
print(parseFloat('3.25'), parseFloat('  -0.5e1abc'), parseFloat('.5'), parseFloat('5.'), parseFloat('x'));
print(parseFloat('1e'), parseFloat('1e+'), parseFloat('-Infinityx'), parseFloat('Infinity'), parseFloat('+.25'));
print(parseFloat('0x10'), parseFloat(''), parseFloat('12abc'), parseFloat('\u00a0 7'));
print(isNaN('abc'), isNaN(' x '), isNaN('12'), isNaN(NaN), isNaN(undefined), isNaN(null));
print(isFinite('12'), isFinite(Infinity), isFinite(-Infinity), isFinite(NaN), isFinite('x'));
print(eval('1 + 2'), eval(5), eval(), eval('var evalVar = 9; evalVar * 2'), evalVar);
print(NaN, Infinity, -Infinity, undefined);
print(typeof parseInt, parseInt.length, parseFloat.length, isNaN.length, eval.length);
print(parseInt('123456789012345678901234567890') == 1.2345678901234568e29, parseInt('ZZ', 36), parseInt('Ab', 16));
print(parseInt(0.0000001), parseInt(null), parseInt('Infinity'), parseInt('\ufeff\u3000 42'), parseInt('4', 4));
print(parseFloat('1e1000'), 1 / parseFloat('-0'), parseFloat('1.5e-3x'), parseFloat('e5'), parseFloat('-.e1'));
print(parseInt('12', '16'), parseInt('12', 2.9), parseInt('12', -1), parseInt('  0X1g'), isNaN(parseInt('0x')));
