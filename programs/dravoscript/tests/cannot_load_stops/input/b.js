WScript.Echo("b must not run");
