\ Conditional compilation, [DEFINED] and comments.
T{ -1 [IF] 111 [ELSE] 222 [THEN] -> 111 }T
T{ 0 [IF] 111 [ELSE] 222 [THEN] -> 222 }T
T{ 0 [IF] 1 [IF] 2 [ELSE] 3 [THEN] 4 [ELSE] 5 [THEN] -> 5 }T
T{ -1 [IF] 1 [IF] 2 [ELSE] 3 [THEN] 4 [ELSE] 5 [THEN] -> 2 4 }T
0 [IF]
  this text is never interpreted
  nor this line
[THEN]
T{ [DEFINED] DUP -> TRUE }T
T{ [DEFINED] NO-SUCH-WORD -> FALSE }T
T{ [UNDEFINED] NO-SUCH-WORD -> TRUE }T
[UNDEFINED] SQUARE [IF] : SQUARE DUP * ; [THEN]
T{ 7 SQUARE -> 49 }T
T{ 1 ( a comment ) 2 -> 1 2 }T
T{ 3 \ the rest of the line
  4 -> 3 4 }T
T{ CHAR A CHAR z -> 65 122 }T
: CH [CHAR] x ;
T{ CH -> 120 }T
.( printed now)
65 EMIT SPACE 66 EMIT SPACE
SUMMARY
