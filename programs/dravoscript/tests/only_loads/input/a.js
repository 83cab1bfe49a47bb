var shared = 20; WScript.Echo("a runs");
