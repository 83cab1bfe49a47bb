// Objects, prototypes, closures, for-in order, typeof, exceptions, labels and switch.
function Shape(name) { this.name = name; }
Shape.prototype.describe = function () { return this.name + " with area " + this.area(); };
function Square(side) { this.name = "square"; this.side = side; }
Square.prototype = new Shape("proto");
Square.prototype.area = function () { return this.side * this.side; };
var sq = new Square(4);
WScript.Echo(sq.describe() + " " + sq.hasOwnProperty("area") + " " + sq.hasOwnProperty("side"));
function counter() { var n = 0; return function () { n += 1; return n; }; }
var c1 = counter(), c2 = counter();
c1(); c1();
WScript.Echo(c1() + " " + c2());
var o = {b: 1, a: 2};
o.z = 3;
delete o.b;
var keys = [];
for (var k in o) keys[keys.length] = k + "=" + o[k];
WScript.Echo(keys.join(","));
WScript.Echo(typeof 1 + " " + typeof "s" + " " + typeof null + " " + typeof undefined + " " + typeof {} + " " + typeof counter);
function risky(n) {
    try {
        if (n > 1) throw new TypeError("too big: " + n);
        return "ok " + n;
    } catch (e) {
        return e.name + ": " + e.message;
    } finally {
        WScript.Echo("finally " + n);
    }
}
WScript.Echo(risky(1));
WScript.Echo(risky(5));
try { throw {code: 42}; } catch (e) { WScript.Echo("caught " + e.code); }
var total = 0;
outer: for (var i = 0; i < 5; i++) {
    for (var j = 0; j < 5; j++) {
        if (j == 3) continue outer;
        if (i == 4) break outer;
        total += i * j;
    }
}
WScript.Echo("total " + total);
switch (total % 4) { case 0: WScript.Echo("zero"); break; case 2: WScript.Echo("two"); default: WScript.Echo("fell through"); }
WScript.Echo(String(new Boolean(false)) + " " + !!new Boolean(false) + " " + ("1" == 1) + " " + (null == 0));
var i2 = 0;
do { i2 += 3; } while (i2 < 10);
WScript.Echo("do " + i2 + " " + (i2 > 5 ? "big" : "small") + " " + void 0);
