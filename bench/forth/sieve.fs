\ The sieve of Eratosthenes over 8190 flags, 1000 times: memory fetches and stores in loops.
8190 CONSTANT SIZE
CREATE FLAGS SIZE 1+ CELLS ALLOT
: SIEVE ( -- count )
  SIZE 0 DO 1 FLAGS I CELLS + ! LOOP
  0 SIZE 0 DO
    FLAGS I CELLS + @ IF
      I 2* 3 + DUP I +
      BEGIN DUP SIZE < WHILE 0 OVER CELLS FLAGS + ! OVER + REPEAT
      2DROP 1+
    THEN
  LOOP ;
: RUNS 0 1000 0 DO DROP SIEVE LOOP ;
RUNS .
