WScript.Echo("a runs");
