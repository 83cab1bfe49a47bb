\ gforth's side of the comparison: division truncates toward zero and RSHIFT is arithmetic, as here.
: / >R S>D R> SM/REM NIP ;
: MOD >R S>D R> SM/REM DROP ;
: /MOD >R S>D R> SM/REM ;
: RSHIFT 63 AND 0 ?DO 2/ LOOP ;
