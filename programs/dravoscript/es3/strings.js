// String methods of ES3.
var s = "The quick brown fox jumps over the lazy dog";
WScript.Echo(s.length + " " + s.indexOf("o") + " " + s.lastIndexOf("o") + " " + s.indexOf("cat"));
WScript.Echo(s.substring(4, 9) + "|" + s.substring(9, 4) + "|" + s.slice(-8, -4) + "|" + s.charAt(10) + "|" + s.charCodeAt(0));
WScript.Echo(s.toUpperCase() + " / " + s.toLowerCase());
var words = s.split(" ");
WScript.Echo(words.length + " " + words.join("+"));
WScript.Echo(String.fromCharCode(72, 105, 33) + " " + "abc".concat("def", 1, 2) + " " + ("x" + null + undefined + true));
var t = "";
for (var i = 0; i < 5; i++) t += String.fromCharCode(97 + i) + i;
WScript.Echo(t + " " + t.length);
WScript.Echo("line one\nline two\n\nline four");
WScript.Echo("" + ("b" < "a") + ("B" < "a") + ("10" < "9") + (10 < 9) + ("abc" == "abc"));
WScript.Echo("tab\there \"quoted\" back\\slash \u0041\x42");
