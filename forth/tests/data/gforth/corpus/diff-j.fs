\ The outer index of nested loops.
: T 2 0 DO 2 0 DO J . LOOP LOOP ;
T
