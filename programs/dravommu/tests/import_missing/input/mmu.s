table of an earlier run
