S" seed.fs" W/O CREATE-FILE DROP CLOSE-FILE S" seed.fs" INCLUDED S" seed.fs" DELETE-FILE
0 [IF] 1 [ELSE] 2 [THEN] ( comment
\ rest
