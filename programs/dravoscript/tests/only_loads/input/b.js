WScript.Echo("b sees " + (shared + 1));
