\ Stack and return-stack words.
T{ 1 2 DROP -> 1 }T
T{ 1 DUP -> 1 1 }T
T{ 1 2 OVER -> 1 2 1 }T
T{ 1 2 SWAP -> 2 1 }T
T{ 1 2 3 ROT -> 2 3 1 }T
T{ 1 2 3 -ROT -> 3 1 2 }T
T{ 1 2 NIP -> 2 }T
T{ 1 2 TUCK -> 2 1 2 }T
T{ 1 2 3 0 PICK -> 1 2 3 3 }T
T{ 1 2 3 2 PICK -> 1 2 3 1 }T
T{ 0 ?DUP -> 0 }T
T{ 7 ?DUP -> 7 7 }T
T{ -7 ?DUP -> -7 -7 }T
T{ 1 2 2DROP -> }T
T{ 1 2 2DUP -> 1 2 1 2 }T
T{ 1 2 3 4 2OVER -> 1 2 3 4 1 2 }T
T{ 1 2 3 4 2SWAP -> 3 4 1 2 }T
T{ DEPTH -> 0 }T
T{ 1 2 DEPTH -> 1 2 2 }T
: RT1 >R R@ R> ;
T{ 5 RT1 -> 5 5 }T
: RT2 2>R 2R@ 2R> ;
T{ 1 2 RT2 -> 1 2 1 2 }T
: RT3 >R 10 R> + ;
T{ 3 RT3 -> 13 }T
1 2 3 . . .
SUMMARY
