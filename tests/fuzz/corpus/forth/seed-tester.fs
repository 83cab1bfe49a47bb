\ The dialect tester. T{ code -> expected }T compares the cells the code leaves with the
\ expected ones, using DEPTH, a CREATEd result area, DO loops guarded by ?DUP, and =. A failing
\ test prints -1000 and its number; SUMMARY prints the number of tests and of failures.
VARIABLE #TESTS  0 #TESTS !
VARIABLE #ERRORS  0 #ERRORS !
VARIABLE START
VARIABLE ACTUAL
CREATE RESULTS 64 CELLS ALLOT
: FAILED  1 #ERRORS +! -1000 . #TESTS @ . ;
: T{  1 #TESTS +! DEPTH START ! ;
: ->  DEPTH START @ - DUP ACTUAL !
      ?DUP IF 0 DO RESULTS I CELLS + ! LOOP THEN ;
: }T  DEPTH START @ - ACTUAL @ = IF
        ACTUAL @ ?DUP IF 0 DO RESULTS I CELLS + @ = 0= IF FAILED THEN LOOP THEN
      ELSE FAILED THEN ;
: SUMMARY  #TESTS @ . #ERRORS @ . ;
