\ Sequences that may run as one step: a literal or constant then + - <, < = @ then IF,
\ I +, OVER +, + !, a literal < IF; after labels, across CELLS, in loops and recursion.
10 CONSTANT TEN
CREATE AR 4 CELLS ALLOT
: J1 5 + ;  : J2 -7 - ;  : J3 10 < ;  : J4 TEN < ;  : J5 TEN + ;
T{ 3 J1 -> 8 }T
T{ 3 J2 -> 10 }T
T{ 3 J3 12 J3 10 J3 -> -1 0 0 }T
T{ -20 J4 20 J4 -> -1 0 }T
T{ 1 J5 -> 11 }T
: J6 10 < IF 1 ELSE 2 THEN ;  : J7 = IF 1 ELSE 2 THEN ;  : J8 < IF 1 ELSE 2 THEN ;
T{ 3 J6 10 J6 -5 J6 -> 1 2 1 }T
T{ 3 3 J7 3 4 J7 -> 1 2 }T
T{ 3 4 J8 4 3 J8 4 4 J8 -> 1 2 2 }T
: FILL-AR 4 0 DO I 1+ AR I CELLS + ! LOOP ;
: SUM-AR 0 4 0 DO AR I CELLS + @ + LOOP ;
T{ FILL-AR SUM-AR -> 10 }T
: J9 AR SWAP CELLS + @ IF 1 ELSE 2 THEN ;
T{ 0 AR 2 CELLS + ! 0 J9 2 J9 3 J9 -> 1 2 1 }T
: J10 OVER + ;
T{ 1 2 J10 -> 1 3 }T
: J11 CELLS AR + ! ;
T{ 7 1 J11 AR 1 CELLS + @ -> 7 }T
: J12 0 10 0 DO I + LOOP ;  : J13 0 10 0 DO 3 I + + LOOP ;
T{ J12 J13 -> 45 75 }T
: J14 BEGIN DUP TEN < WHILE 1+ REPEAT ;
T{ 0 J14 12 J14 -> 10 12 }T
: J15 1 IF 5 THEN + ;  : J16 0 IF 5 THEN 1+ ;
T{ 3 J15 3 J16 -> 8 4 }T
: J17 DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ;
T{ 0 J17 1 J17 10 J17 -> 0 1 55 }T
: J18 CELLS 5 CELLS + CELLS ;
T{ 0 J18 -> 5 CELLS CELLS }T
: J19 0 SWAP 0 ?DO I 2* 3 + DUP I + + + LOOP ;
T{ 4 J19 -> 54 }T
: J20 4 0 DO AR I CELLS + @ 0 = IF I THEN LOOP ;
T{ 0 AR ! 0 AR 3 CELLS + ! J20 -> 0 2 3 }T
SUMMARY
