var fromFile = "loaded ";
