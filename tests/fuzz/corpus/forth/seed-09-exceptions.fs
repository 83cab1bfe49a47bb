\ CATCH and THROW with user codes.
: T1 9 ;
: C1 1 2 3 ['] T1 CATCH ;
T{ C1 -> 1 2 3 9 0 }T
: T2 8 0 THROW ;
T{ ' T2 CATCH -> 8 0 }T
: T3 7 8 9 99 THROW ;
: C3 1 2 ['] T3 CATCH >R 2DROP R> ;
T{ C3 -> 99 }T
: T4 DUP IF THROW THEN ;
T{ 0 ' T4 CATCH -> 0 0 }T
: T5 3 ['] T4 CATCH DUP IF NIP THEN ;
T{ T5 -> 3 }T
: DEEP 1- DUP 0= IF 77 THROW THEN RECURSE ;
: C6 10 ['] DEEP CATCH NIP ;
T{ C6 -> 77 }T
: NESTED ['] T3 CATCH ;
: C7 ['] NESTED CATCH ;
T{ C7 -> 99 0 }T
: T8 5 0 DO I 3 = IF I 100 + THROW THEN LOOP ;
: C8 ['] T8 CATCH ;
T{ C8 -> 103 }T
: C9 3 0 DO ['] T8 CATCH DROP I LOOP ;
T{ C9 -> 0 1 2 }T
C1 . . . . .
SUMMARY
