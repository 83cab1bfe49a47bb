\ Counted loops with an index below the limit, LEAVE and nested loops.
: GD1 DO I LOOP ;
T{ 4 1 GD1 -> 1 2 3 }T
T{ 2 -1 GD1 -> -1 0 1 }T
T{ 1 0 GD1 -> 0 }T
: GD2 DO I 2 +LOOP ;
T{ 10 1 GD2 -> 1 3 5 7 9 }T
T{ 10 0 GD2 -> 0 2 4 6 8 }T
: GD3 DO I 5 = IF LEAVE THEN I LOOP ;
T{ 10 0 GD3 -> 0 1 2 3 4 }T
: GD4 DO 3 0 DO I LOOP I LOOP ;
T{ 3 1 GD4 -> 0 1 2 1 0 1 2 2 }T
: GD5 0 SWAP 0 DO I + LOOP ;
T{ 100 GD5 -> 4950 }T
: GD6 DO I 10 * 5 0 DO I 3 = IF LEAVE THEN DUP I + SWAP LOOP DROP LOOP ;
T{ 3 1 GD6 -> 10 11 12 20 21 22 }T
: GD7 DO I -10 +LOOP ;
T{ -25 0 GD7 -> 0 -10 -20 }T
: SQUARES 6 1 DO I I * . LOOP ;
SQUARES
: GD8 ( n -- sum ) 0 SWAP ?DUP IF 0 DO I 2 * + LOOP THEN ;
T{ 0 GD8 -> 0 }T
T{ 5 GD8 -> 20 }T
SUMMARY
