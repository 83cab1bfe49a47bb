\ The stack display.
1 2 3 .S DROP DROP DROP 4 .
