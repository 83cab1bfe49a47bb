\ String words, this dialect: a string literal is one cell; COUNT gives its length. 1000000 times.
: WORK 0 1000000 0 DO S" hello, world" COUNT NIP + S" abc" COUNT NIP + LOOP ;
WORK .
