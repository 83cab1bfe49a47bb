// Integer arithmetic, conversions of integral numbers to text, and the Math functions whose
// results are integers (numbers with a fraction print with six digits here).
var values = [0, 1, -1, 255, 1024 * 1024, 123456789012, 4294967295, 4294967296, 1e21, -1e21, 1 / 0, -1 / 0];
for (var i = 0; i < values.length; i++) {
    var v = values[i];
    WScript.Echo(i + ": " + v + " " + (v + 1) + " " + (v * 3) + " " + (isFinite(v) ? "finite" : "infinite"));
}
WScript.Echo(7 % 3 + " " + (-7 % 3) + " " + (1 << 31) + " " + (-1 >>> 0) + " " + (-16 >> 2) + " " + (0xFF & 0x3C | 0x100 ^ 3));
WScript.Echo(parseInt("0x1F") + " " + parseInt("077", 8) + " " + parseInt("z", 36) + " " + Number("  12  ") + " " + Number("1e3"));
WScript.Echo(Math.max(3, 9, -2) + " " + Math.floor(-2.5) + " " + Math.ceil(2.1) + " " + Math.abs(-42) + " " + Math.pow(2, 10));
WScript.Echo((255).toString(16) + " " + (255).toString(2) + " " + (-255).toString(36) + " " + (12345.6789).toFixed(2));
WScript.Echo(isNaN(0 / 0) + " " + isNaN("abc" * 1) + " " + (1 / 0 > 1e308) + " " + (0 / 0 == 0 / 0));
