// The built-in objects driven by scripts: each row is a script and the text of its completion
// value (or "throw <name>: <message>" for an uncaught error).
#include "script/ESContext.h"
#include "script/tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the script engine's built-in objects by running short scripts and comparing what they
// produce as text. A test fills a local table of rows and passes it to RUN_TABLE, which turns the
// array into a pointer range for runCases. That helper walks the rows in order in one context, so
// the rows of a table share their global object and the built-in prototypes, while each table
// starts with a new context. The last test uses no table: it evaluates Math.random directly,
// because it has to watch the state of the C library's generator around the call.
struct ScriptCase {
    // Used only as the trace label of a failure; it takes no part in the comparison, so rewording
    // it cannot change a result.
    const char *name;
    const char *source;
    const char *expected;
};

// Takes the half-open range from begin to end, so equal pointers run nothing. The checks inside
// are non-fatal: a row that fails is reported and the rows after it still run.
void runCases(const ScriptCase *begin, const ScriptCase *end)
{
    // Built once for the table, not once per row. A row should therefore declare the variables it
    // reads and leave the built-in prototypes as it found them. The rows borrow prototype methods
    // by storing them on their own objects, and their stores to built-in properties, such as
    // Math.PI, aim at read-only ones.
    ScriptContext context;
    for (const ScriptCase *c = begin; c != end; ++c) {
        // The trace lasts until the end of the loop body, so a failure names its own row and not
        // the earlier ones.
        SCOPED_TRACE(c->name);
        // Both sides become QString, so they are compared by code unit and not as raw bytes. The
        // script is streamed into the message because the failing line number is the same for
        // every row.
        EXPECT_EQ(context.run(QString::fromUtf8(c->source)), QString::fromUtf8(c->expected)) << c->source;
    }
}

// std::begin and std::end take the bounds from the array's type, so adding a row needs no change
// to a count. The argument must be a real array; a plain pointer would not compile.
#define RUN_TABLE(table) runCases(std::begin(table), std::end(table))

// As call and apply do not exist here, a method is tried on a foreign receiver by storing it as a
// property of that object and calling it there. This is how Object.prototype.toString is shown to
// print the receiver's class, "[object Date]" or "[object Array]", even though those classes have
// a toString of their own.
TEST(ESBuiltins, ObjectAndFunction)
{
    // For Function, the last argument is the body and those before it are joined into the
    // parameter list. Function('', 'x', 'return x') has the length 1 because the empty first text
    // adds no comma, and 'a, b' followed by 'c' gives three parameters, so 1 + 2 + 3 is 6. With no
    // arguments the body is the text undefined, which compiles as an expression, and the call
    // returns undefined.
    const ScriptCase cases[] = {
        {"Object() is a new empty object", "var o = Object(); typeof o + ' ' + o", "object [object Object]"},
        {"Object(null) is a new object, not null", "Object(null) != null", "true"},
        {"Object(5) wraps the number", "var n = Object(5); n.valueOf() + ' ' + n", "5 5"},
        {"new Object of a text wraps it", "var s = new Object('x'); s.length + s.toString()", "1x"},
        {"Object of an object is that object", "var o = {a: 1}; Object(o) == o && new Object(o) == o", "true"},
        {"toString and toLocaleString of a plain object", "({}).toString() + ' ' + ({}).toLocaleString()", "[object Object] [object Object]"},
        {"no call or apply", "typeof Function.prototype.call + ' ' + typeof Function.prototype.apply", "undefined undefined"},
        {"a Date's class name", "var d = new Date(); d.dateToString = Object.prototype.toString; d.dateToString()", "[object Date]"},
        {"an array's class name", "var a = [1]; a.f = Object.prototype.toString; a.f()", "[object Array]"},
        {"valueOf of a plain object is itself", "var o = {}; o.valueOf() == o", "true"},
        {"valueOf of a wrapper is its primitive", "var b = new Boolean(true); b.v = Object.prototype.valueOf; typeof b.v()", "boolean"},
        {"own properties only", "var o = {p: 1}; [o.hasOwnProperty('p'), o.hasOwnProperty('toString'), "
                                "Object.prototype.hasOwnProperty('toString'), o.hasOwnProperty('q')].join()",
         "true,false,true,false"},
        {"hasOwnProperty converts its argument", "var o = {'5': 1}; o.hasOwnProperty(5)", "true"},
        {"isPrototypeOf follows the chain", "function F() {} var f = new F(); [F.prototype.isPrototypeOf(f), "
                                            "Object.prototype.isPrototypeOf(f), f.isPrototypeOf(f), F.prototype.isPrototypeOf(3)].join()",
         "true,true,false,false"},
        {"propertyIsEnumerable", "var o = {p: 1}; [o.propertyIsEnumerable('p'), [].propertyIsEnumerable('length'), "
                                 "o.propertyIsEnumerable('toString')].join()",
         "true,false,false"},
        {"Function with parameters and a body", "var f = Function('a', 'b', 'return a + b'); f(2, 3) + ' ' + f.length", "5 2"},
        {"Function with only a body", "var f = Function('return 1'); f() + ' ' + f.length", "1 0"},
        {"an empty first parameter adds no comma", "var f = Function('', 'x', 'return x'); f(7) + ' ' + f.length", "7 1"},
        {"parameters as one list", "new Function('a, b', 'c', 'return a + b + c')(1, 2, 3)", "6"},
        {"Function() compiles undefined", "typeof Function()()", "undefined"},
        {"a made function has a prototype", "var F = Function('this.v = 4'); var o = new F(); o.v + ' ' + (F.prototype.constructor == F)", "4 true"},
        {"compile errors leave the Function call", "var r; try { Function('return ('); } catch (e) { r = e.name; } r", "SyntaxError"},
        {"every function prints the same", "[function () { return 1; }, Math.sin, Function('')].join()", "<<function>>,<<function>>,<<function>>"},
        {"prototype lengths", "Function.prototype.length + ' ' + Object.length + ' ' + Function.length", "1 1 1"},
        // The interpreter checks for a construct closure before the class is asked.
        {"new of a method", "new Object.prototype.hasOwnProperty()", "throw TypeError: line 1: new must be given a constructor object"},
    };
    RUN_TABLE(cases);
}

// The rows keep three things apart: a hole, an element holding undefined, and an element holding
// null. join prints all three as empty text, so its output cannot tell them apart; the rows add
// hasOwnProperty or length where the difference matters.
TEST(ESBuiltins, Array)
{
    // Shrinking [1, 2, 3, 4, 5] to length 2 deletes three elements, and growing it back to 5
    // yields holes. Sorting [3, undefined, 1, 20] by text gives 1, 20, 3 and turns the undefined
    // element into a trailing hole, with length still 4. null sorts as "null", between 'nu' and
    // 'z', yet joins as empty text. In the long sort, 7919 and 200 share no factor, so the start
    // values are a permutation of 0 to 199 and a[i] must equal i afterwards.
    const ScriptCase cases[] = {
        {"Array(3) has a length and no elements", "var a = Array(3); a.length + ' ' + a.hasOwnProperty('0')", "3 false"},
        {"Array(3.5) is a bad length", "Array(3.5)", "throw RangeError: line 1: bad length in array constructor"},
        {"Array(-1) is a bad length", "new Array(-1)", "throw RangeError: line 1: bad length in array constructor"},
        {"Array(NaN) is a bad length", "Array(NaN)", "throw RangeError: line 1: bad length in array constructor"},
        {"Array('3') holds the text", "var a = Array('3'); a.length + ':' + typeof a[0]", "1:string"},
        {"Array(1, 2)", "var a = new Array(1, 2); a.length + ':' + a", "2:1,2"},
        {"Array() is empty", "Array().length", "0"},
        {"a store beyond the end raises length", "var a = []; a[5] = 1; a.length", "6"},
        {"shrinking length deletes for good", "var a = [1, 2, 3, 4, 5]; a.length = 2; a.length = 5; a + ' ' + a.hasOwnProperty('3')",
         "1,2,,, false"},
        {"names that are not indexes", "var a = []; a['05'] = 1; a['+1'] = 2; a['-0'] = 3; a.length", "0"},
        {"the prototype's length", "Array.prototype.length + ' ' + Array.prototype.propertyIsEnumerable('length')", "0 false"},
        {"join of null and undefined", "[[1, null, 3].join('-'), [null, 2].join('-'), [1, undefined].toString(), [].join()].join('|')",
         "1--3|-2|1,|"},
        {"join(null) uses the text null", "[1, 2].join(null)", "1null2"},
        {"join of an object with a length", "var o = {length: 2, 0: 'a', 1: 'b'}; o.j = Array.prototype.join; o.j('+')", "a+b"},
        {"toString needs an array", "var o = {toString: Array.prototype.toString}; '' + o",
         "throw TypeError: line 1: Array.prototype.toString requires an array"},
        {"concat skips undefined elements", "var c = [1, undefined, 3].concat([4]); c.length + ':' + c", "3:1,3,4"},
        {"concat of undefined itself", "var c = [].concat(undefined); c.length + ':' + typeof c[0]", "1:undefined"},
        {"concat of non-arrays", "var c = [1].concat(2, 'x', [3, [4]]); c.length + ':' + c", "5:1,2,x,3,4"},
        {"push on a plain object", "var o = {length: 1}; o.push = Array.prototype.push; o.push('a', 'b') + ' ' + o.length + ' ' + o[2]",
         "3 1 b"},
        {"push on an array", "var a = [1]; a.push(2, 3) + ':' + a", "3:1,2,3"},
        {"pop and shift", "var a = [1, 2, 3]; a.pop() + ' ' + a.shift() + ' ' + a + ' ' + a.length", "3 1 2 1"},
        {"pop and shift of an empty array", "var a = []; [typeof a.pop(), typeof a.shift(), a.length].join()", "undefined,undefined,0"},
        {"reverse keeps holes as holes", "var a = [1]; a[2] = 3; a[3] = 4; a.reverse(); a + ' ' + a.hasOwnProperty('2')", "4,3,,1 false"},
        {"slice", "[[1, 2, 3].slice(-2), [1, 2, 3, 4].slice(1, -1), [1, 2, 3].slice(2, 1).length, [1, 2, 3].slice()].join('|')",
         "2,3|2,3|0|1,2,3"},
        {"slice keeps holes", "var a = [1]; a[2] = 3; var s = a.slice(0); s.length + ' ' + s.hasOwnProperty('1')", "3 false"},
        // Huge and infinite positions saturate before the clamps.
        {"slice with huge positions", "[[1, 2, 3].slice(0, Infinity), [1, 2, 3].slice(0, 1e10), [1, 2, 3].slice(-Infinity, 2)].join('|')",
         "1,2,3|1,2,3|1,2"},
        {"sort by text", "var a = [3, undefined, 1, 20]; a.sort(); a.join() + ' ' + a.length + ' ' + a.hasOwnProperty('3')",
         "1,20,3, 4 false"},
        {"sort with a comparator", "[3, 1, 20].sort(function (a, b) { return a - b; })", "1,3,20"},
        {"sort keeps null as its text", "[null, 'nu', 'a', 'z'].sort().join()", "a,nu,,z"},
        {"sort of many numbers", "var a = []; for (var i = 0; i < 200; i++) a[i] = (i * 7919) % 200; a.sort(function (x, y) { return x - y; }); "
                                 "var ok = true; for (i = 0; i < 200; i++) if (a[i] != i) ok = false; ok",
         "true"},
        {"sort returns the array", "var a = [2, 1]; a.sort() == a", "true"},
        {"a comparator that is not a function", "[2, 1].sort(3)", "throw Error: line 1: Array.prototype.sort argument is not a function"},
        {"an exception in a comparator", "var r; try { [2, 1].sort(function () { throw 'cmp'; }); } catch (e) { r = e; } r", "cmp"},
    };
    RUN_TABLE(cases);
}

// toString and valueOf insist on a receiver of their own class and throw a TypeError otherwise.
// toFixed instead converts its receiver to a number, so it also works on a String object holding
// '3.14159'.
TEST(ESBuiltins, BooleanAndNumber)
{
    // A radix of 0 acts like a missing one and gives decimal, while 37 is a RangeError. Negative
    // numbers are written as a sign and magnitude: -255 in base 2 is -11111111. toFixed works from
    // the stored double: 1.005 lies slightly below its decimal text and gives 1.00, and the exact
    // tie 2.5 gives 2. A NaN digit count is taken as 0, so 2.7 becomes 3.
    const ScriptCase cases[] = {
        {"Boolean()", "Boolean() + ' ' + Boolean('x') + ' ' + Boolean(0)", "false true false"},
        {"new Boolean()", "var b = new Boolean(); typeof b + ' ' + b.valueOf()", "object false"},
        {"Boolean toString", "true.toString() + new Boolean(1).toString()", "truetrue"},
        {"Boolean toString on another object", "var o = {t: Boolean.prototype.toString}; o.t()",
         "throw TypeError: line 1: Boolean.prototype.toString called on non-Boolean object"},
        {"Boolean valueOf on another object", "var o = {t: Boolean.prototype.valueOf}; o.t()",
         "throw TypeError: line 1: Boolean.prototype.valueOf called on non-Boolean object"},
        {"Boolean prototype", "Boolean.prototype.length + ' ' + Boolean.prototype.valueOf()", "1 false"},
        {"Number()", "[Number(), Number(undefined), Number('12'), Number(null)].join()", "0,NaN,12,0"},
        {"new Number()", "var n = new Number(); typeof n + ' ' + n.valueOf()", "object 0"},
        {"toString radix", "[(5).toString(0), (5).toString(), (255).toString(16), (-255).toString(2), (35).toString(36)].join()",
         "5,5,ff,-11111111,z"},
        {"toString radix out of range", "(5).toString(37)", "throw RangeError: line 1: toString() radix must be between 2 and 36"},
        {"toString on another object", "var o = {t: Number.prototype.toString}; o.t()",
         "throw TypeError: line 1: Number.prototype.toString called on non-Number object"},
        {"valueOf on another object", "var o = {t: Number.prototype.valueOf}; o.t()",
         "throw TypeError: line 1: Number.prototype.valueOf called on non-Number object"},
        {"toFixed range", "(1).toFixed(21)", "throw RangeError: line 1: fraction digits should 0 through 20"},
        {"toFixed negative", "(1).toFixed(-1)", "throw RangeError: line 1: fraction digits should 0 through 20"},
        {"toFixed rounds the exact double", "[(1.005).toFixed(2), (2.5).toFixed(0), (1).toFixed(20)].join()", "1.00,2,1.00000000000000000000"},
        {"toFixed writes large values out", "(1e21).toFixed(2)", "1000000000000000000000.00"},
        {"toFixed on a String object", "var s = new String('3.14159'); s.f = Number.prototype.toFixed; s.f(2)", "3.14"},
        {"toFixed of NaN and infinities", "[NaN.toFixed(2), (1/0).toFixed(1), (-1/0).toFixed(0)].join()", "NaN,Infinity,-Infinity"},
        {"toFixed with a NaN count", "(2.7).toFixed(NaN)", "3"},
        {"Number constants", "[Number.MAX_VALUE == 1.7976931348623157e308, Number.MIN_VALUE == 5e-324, isNaN(Number.NaN), "
                             "Number.NEGATIVE_INFINITY, Number.POSITIVE_INFINITY].join()",
         "true,true,true,-Infinity,Infinity"},
        {"constants are read-only", "Number.MAX_VALUE = 1; Number.MAX_VALUE > 1", "true"},
    };
    RUN_TABLE(cases);
}

// Positions are truncated and clamped, not rejected, so the rows pass negative, fractional, huge
// and infinite ones. Results that may be empty are joined with a bar, which keeps an empty piece
// visible in the expected text.
TEST(ESBuiltins, String)
{
    // fromCharCode keeps 16 bits: 65601 - 65536 is 65, so the third character is A again, and 66.7
    // truncates to B. An empty search text is found at 3 in 'abc', the end, but not at 4.
    // substring(2, 0) swaps its bounds and gives 'ab', whereas slice(2, 1) gives an empty text.
    // split omits empty pieces, so 'a,,b,' has two parts. Case mapping may lengthen a text: the
    // sharp s becomes SS.
    const ScriptCase cases[] = {
        {"String()", "String() + ' ' + String(12) + ' ' + new String().valueOf()", "undefined 12 undefined"},
        {"String lengths", "[String.prototype.length, new String('abc').length, 'abcd'.length].join()", "0,3,4"},
        {"length cannot be stored", "var s = new String('abc'); s.length = 7; s.length", "3"},
        // The function objects' length is their declared count, not their help name's length.
        {"function lengths", "[String.length, String.fromCharCode.length, String.prototype.indexOf.length, "
                             "String.prototype.lastIndexOf.length, String.prototype.concat.length].join()",
         "1,0,2,2,0"},
        {"a function's length cannot be stored", "String.prototype.indexOf.length = 7; String.prototype.indexOf.length", "2"},
        {"no index properties", "new String('abc').hasOwnProperty('0')", "false"},
        {"fromCharCode", "[String.fromCharCode(), String.fromCharCode(65, 66.7, 65601)].join('|')", "|ABA"},
        {"toString on another object", "var o = {t: String.prototype.toString}; o.t()",
         "throw TypeError: line 1: String.prototype.toString called on non-String object"},
        {"valueOf on another object", "var o = {t: String.prototype.valueOf}; o.t()",
         "throw TypeError: line 1: String.prototype.valueOf called on non-String object"},
        {"charAt and charCodeAt", "['abc'.charAt(-1), 'abc'.charAt(3), 'abc'.charAt(1.7), 'abc'.charCodeAt(3), 'abc'.charCodeAt(0)].join()",
         ",,b,NaN,97"},
        {"concat", "'a'.concat(1, null, 'b')", "a1nullb"},
        {"indexOf", "['abc'.indexOf('c', Infinity), 'abc'.indexOf('', 3), 'abc'.indexOf('', 4), 'abcabc'.indexOf('c', 3), "
                    "'abc'.indexOf('c', -5), 'abc'.indexOf('c', 1e10)].join()",
         "-1,3,-1,5,2,-1"},
        {"lastIndexOf", "['abcabc'.lastIndexOf('b'), 'abcabc'.lastIndexOf('b', 3), 'abc'.lastIndexOf('abcd'), "
                        "'abc'.lastIndexOf('c', -1), 'abc'.lastIndexOf('', 1e10)].join()",
         "4,1,-1,-1,3"},
        {"match, replace and search do nothing", "[typeof 'x'.match('x'), typeof 'x'.replace('x', 'y'), typeof 'x'.search('x')].join()",
         "undefined,undefined,undefined"},
        {"slice", "['abc'.slice(-2), 'abc'.slice(2, 1), 'abc'.slice(0, 1e10), 'abc'.slice(-1e10), 'abc'.slice(1, -Infinity)].join('|')",
         "bc||abc|abc|"},
        {"substring", "['abc'.substring(2, 0), 'abc'.substring(0, Infinity), 'abc'.substring(0, 1e10), 'abc'.substring(-1e10, 2), "
                      "'abc'.substring(NaN, 1)].join('|')",
         "ab|abc|abc|ab|a"},
        {"split drops empty pieces", "var p = 'a,,b,'.split(','); p.length + ':' + p.join('|')", "2:a|b"},
        {"split into code units", "'abc'.split('').join('|')", "a|b|c"},
        {"split of the empty text", "''.split(',').length", "0"},
        {"split on undefined", "var p = 'a b'.split(); p.length + ':' + p[0]", "1:a b"},
        {"split on a longer separator", "'x--y----z'.split('--').join('|')", "x|y|z"},
        {"case mapping", "'Ab\\u00c9'.toUpperCase() + 'Ab\\u00c9'.toLowerCase() + 'q'.toLocaleUpperCase()", "AB\u00c9ab\u00e9Q"},
        // ASCII texts are mapped without Qt's tables: the letters' neighbours in the code stay.
        {"ASCII case mapping", "var s = '@AZ[`az{09 x'; [s.toUpperCase(), s.toLowerCase(), s, ''.toUpperCase(), "
                               "'N0 LETTERS'.toUpperCase(), 'no capitals'.toLowerCase()].join('|')",
         "@AZ[`AZ{09 X|@az[`az{09 x|@AZ[`az{09 x||N0 LETTERS|no capitals"},
        {"non-ASCII after ASCII letters", "['abc\\u00e9\\u0131'.toUpperCase(), 'ABC\\u00c9'.toLowerCase(), "
                                          "'stra\\u00dfe'.toUpperCase()].join('|')",
         "ABC\u00c9I|abc\u00e9|STRASSE"},
        {"methods on other objects", "var o = {toString: function () { return 'hello'; }}; o.s = String.prototype.slice; o.s(1, 3)", "el"},
        {"localeCompare gives a sign", "['a'.localeCompare('b') < 0, 'b'.localeCompare('a') > 0, 'a'.localeCompare('a')].join()",
         "true,true,0"},
    };
    RUN_TABLE(cases);
}

// Negative zero prints like zero, so the rows divide 1 by the result: Infinity means positive zero
// and -Infinity means negative zero.
TEST(ESBuiltins, Math)
{
    // round takes halves upwards: 2.5 gives 3 and -0.5 gives negative zero, while -0.6 gives -1.
    // Multiplying by 10 shows that max and min keep fractions, as 2.5 * 10 is 25. In the NaN row
    // the counter n stays 0, which proves that max returns at the NaN without calling valueOf on
    // the argument after it.
    const ScriptCase cases[] = {
        {"max and min without arguments", "[Math.max(), Math.min(), Math.max.length, Math.min.length].join()", "-Infinity,Infinity,0,0"},
        {"no truncation", "Math.max(1.5, 2.5) * 10 + ' ' + Math.min(-0.5, 0.5) * 10", "25 -5"},
        {"signed zeros", "[1 / Math.max(0, -0), 1 / Math.min(0, -0), 1 / Math.max(-0, -0), 1 / Math.min(-0, 0)].join()",
         "Infinity,-Infinity,-Infinity,-Infinity"},
        {"NaN stops the conversions", "var n = 0; var x = {valueOf: function () { n++; return 1; }}; Math.max(1, NaN, x) + ' ' + n", "NaN 0"},
        {"round", "[1 / Math.round(-0.5), Math.round(-0.6), Math.round(2.5), 1 / Math.round(-0), Math.round(NaN)].join()",
         "-Infinity,-1,3,-Infinity,NaN"},
        {"abs", "[1 / Math.abs(-0), Math.abs(-3), Math.abs(NaN), Math.abs('-2')].join()", "Infinity,3,NaN,2"},
        {"random", "var ok = true; for (var i = 0; i < 500; i++) { var r = Math.random(); if (!(r >= 0 && r < 1)) ok = false; } ok", "true"},
        {"missing arguments are NaN", "[Math.sin(), Math.pow(2)].join()", "NaN,NaN"},
        {"constants are read-only", "Math.PI = 3; Math.PI > 3.14", "true"},
        {"the Math object cannot be called", "Math()", "throw TypeError: line 1: not a function object"},
        {"new of a Math function", "new Math.sin(0)", "throw TypeError: line 1: new must be given a constructor object"},
    };
    RUN_TABLE(cases);
}

// Time values count milliseconds on a day scale where 1 January 1970 is day 2440588, so its
// midnight is 210866803200000 and not 0. Rows that start from new Date() check only results that
// do not depend on the clock. Large values are compared inside the script, which keeps number
// formatting out of the expected text.
TEST(ESBuiltins, Date)
{
    // The setters' optional arguments have their own order. setMinutes(5, 7) on 10:20:30.400 sets
    // minute 5 and millisecond 7, keeping second 30. setHours(1, 2, 3, 4) means hour 1,
    // millisecond 2, second 3, minute 4, hence 01:04:03.2. setMilliseconds(1500) carries one
    // second, from 30 to 31.500, but a day that does not exist, such as 30 February, gives NaN.
    // Clipping is one-sided: 8.64e15 is kept, 8.64e15 + 2 becomes NaN, and -1e20 stays.
    const ScriptCase cases[] = {
        {"midnight of 1 January 1970", "new Date(1970, 0, 1).valueOf() == 2440588 * 86400000", "true"},
        {"no time zones", "var d = new Date(); [d.getTimezoneOffset(), d.getUTCHours() == d.getHours(), "
                          "Date.prototype.getTimezoneOffset()].join()",
         "0,true,0"},
        {"a Sunday is day 7", "new Date(2021, 2, 7).getDay()", "7"},
        {"fields of seven arguments", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); [d.getFullYear(), d.getMonth(), d.getDate(), "
                                      "d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()].join()",
         "2021,2,3,3,10,20,30,400"},
        {"two arguments start on the first", "new Date(2021, 11).toDateString()", "Wed Dec 1 2021"},
        {"a two-digit year is in the 1900s", "new Date(50, 0, 1).getFullYear()", "1950"},
        {"an impossible date", "new Date(2021, 1, 30).valueOf()", "NaN"},
        {"before the calendar", "isNaN(new Date(1752, 8, 13).valueOf()) + ' ' + new Date(1752, 8, 14).toDateString()", "true Thu Sep 14 1752"},
        {"text forms", "var d = new Date(2026, 11, 16, 23, 28, 40); [d, d.toDateString(), d.toTimeString(), d.toLocaleString(), "
                       "d.toUTCString(), d.toLocaleTimeString()].join('|')",
         "Wed Dec 16 23:28:40 2026|Wed Dec 16 2026|23:28:40|Wed Dec 16 23:28:40 2026|Wed Dec 16 23:28:40 2026|23:28:40"},
        {"invalid dates have empty texts", "var d = new Date(NaN); '[' + d + '][' + d.toDateString() + '][' + new Date(1e10) + ']'",
         "[][][]"},
        // Copying a date through its value.
        {"copy through valueOf", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); var c = new Date(d.valueOf()); "
                                 "(c.valueOf() == d.valueOf()) + ' ' + c.getMilliseconds()",
         "true 400"},
        {"one number is clipped", "[new Date(8.64e15).valueOf() == 8.64e15, new Date(8.64e15 + 2).valueOf(), new Date(-1e20).valueOf() == -1e20].join()",
         "true,NaN,true"},
        {"a text gives NaN", "new Date('2021-03-03').valueOf()", "NaN"},
        {"a Date object as the argument is its text", "isNaN(new Date(new Date()).valueOf())", "true"},
        {"setDate", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setDate(15); d + ' ' + d.getMilliseconds()",
         "Mon Mar 15 10:20:30 2021 400"},
        {"setMonth to a day that does not exist", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setMonth(1, 30)", "NaN"},
        {"setFullYear with two digits", "var d = new Date(2021, 2, 3); d.setFullYear(50); d.getFullYear()", "1950"},
        {"setFullYear with all fields", "var d = new Date(2021, 2, 3); d.setFullYear(2000, 1, 29); d.toDateString()", "Tue Feb 29 2000"},
        {"setMinutes takes milliseconds second", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setMinutes(5, 7); "
                                                 "[d.getMinutes(), d.getSeconds(), d.getMilliseconds()].join(':')",
         "5:30:7"},
        {"setHours takes milliseconds second", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setHours(1, 2, 3, 4); "
                                               "[d.toTimeString(), d.getMilliseconds()].join('.')",
         "01:04:03.2"},
        {"setSeconds keeps the milliseconds", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setSeconds(5); d.getMilliseconds()", "400"},
        {"setMilliseconds carries into the seconds", "var d = new Date(2021, 2, 3, 10, 20, 30, 400); d.setMilliseconds(1500); "
                                                     "d.getSeconds() + '.' + d.getMilliseconds()",
         "31.500"},
        {"setTime clips", "var d = new Date(); [d.setTime(8.64e15) == 8.64e15, d.setTime(8.64e15 + 2), d.setTime(-1e20) == -1e20].join()",
         "true,NaN,true"},
        {"a fraction is kept but getTime truncates it", "var d = new Date(); var t = 2440588 * 86400000; d.setTime(t + 0.5); "
                                                         "[d.valueOf() - t, d.getTime() - t].join()",
         "0.5,0"},
        {"setTime converts before it checks", "var s = new String('x'); s.setTime = Date.prototype.setTime; var n = 0; "
                                              "try { s.setTime({valueOf: function () { n++; return 1; }}); } catch (e) { n += ' ' + e.message; } n",
         "1 line 1: Date object required"},
        {"getters on another object", "var o = {g: Date.prototype.getFullYear}; o.g()", "throw TypeError: line 1: Date object required"},
        {"Date called as a function", "Date()", "throw Error: line 1: bad signature in builtin call"},
        {"lengths", "Date.prototype.length + ' ' + Date.length + ' ' + Date.prototype.setMinutes.length + ' ' "
                    "+ Date.prototype.setUTCMinutes.length",
         "7 1 2 3"},
        {"the prototype is a Date with NaN", "isNaN(Date.prototype.valueOf())", "true"},
        {"getters of an invalid date are NaN", "var d = new Date(NaN); [d.getFullYear(), d.getHours(), d.getTime()].join()", "NaN,NaN,NaN"},
    };
    RUN_TABLE(cases);
}

} // namespace

namespace {

// Math.random draws eight values of the process's rand() per call and never seeds it, so a
// seeded process repeats its sequence.
TEST(ESBuiltins, RandomDrawsEightRandValues)
{
    // Created before the seed is set, so that any rand() values drawn during setup cannot shift
    // the sequence being measured.
    ScriptContext context;
    std::srand(12345);
    // Nothing else may draw from rand() between the seeding and the next line, since the generator
    // belongs to the whole process.
    const ESCompletion first = context->eval(QStringLiteral("Math.random()"));
    // After a call that took eight values, this is the ninth of the sequence.
    const int next = std::rand();
    // Seeding again restarts the same sequence, so the loop can discard eight values by hand and
    // leave the generator where the script call left it.
    std::srand(12345);
    for (int i = 0; i < 8; ++i)
        std::rand();
    // Compares the ninth value of both runs. Had the script call drawn seven, next would hold the
    // eighth value and differ from the one drawn here.
    EXPECT_EQ(next, std::rand()) << "a call draws exactly eight values";
    // The comparison above consumed one more value, so the sequence has to be restarted before the
    // repeat.
    std::srand(12345);
    const ESCompletion again = context->eval(QStringLiteral("Math.random()"));
    // A fatal check, because the number field is meaningful only for a value of the number kind;
    // the test ends here otherwise.
    ASSERT_TRUE(first.value.isNumber() && again.value.isNumber());
    // Exact equality is right without a tolerance: the same eight draws go through the same
    // arithmetic.
    EXPECT_EQ(first.value.number, again.value.number);
}

} // namespace
