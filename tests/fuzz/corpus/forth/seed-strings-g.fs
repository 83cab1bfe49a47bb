\ String words, gforth: a string literal is an address and a length. 1000000 times.
: WORK 0 1000000 0 DO S" hello, world" NIP + S" abc" NIP + LOOP ;
WORK .
