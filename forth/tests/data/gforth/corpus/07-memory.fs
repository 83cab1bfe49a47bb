\ Data space: comma, ALLOT, fetches and stores.
CREATE BUF 8 CELLS ALLOT
: CELL+ 1 CELLS + ;
T{ 1 BUF ! 2 BUF CELL+ ! -> }T
T{ BUF @ BUF CELL+ @ -> 1 2 }T
T{ 3 4 BUF 2! BUF 2@ -> 3 4 }T
T{ BUF @ -> 4 }T
T{ BUF CELL+ @ -> 3 }T
: FILL-BUF 8 0 DO I I * BUF I CELLS + ! LOOP ;
FILL-BUF
T{ BUF 3 CELLS + @ -> 9 }T
T{ BUF 7 CELLS + @ -> 49 }T
: SUM-BUF 0 8 0 DO BUF I CELLS + @ + LOOP ;
T{ SUM-BUF -> 140 }T
CREATE LIST 1 , 2 , 3 , 4 ,
: SUM-LIST 0 4 0 DO LIST I CELLS + @ + LOOP ;
T{ SUM-LIST -> 10 }T
VARIABLE PTR
T{ BUF PTR ! PTR @ @ -> 0 }T
T{ 5 PTR @ +! PTR @ @ -> 5 }T
T{ 7 CHARS -> 7 CHARS }T
SUM-BUF . SUM-LIST .
SUMMARY
