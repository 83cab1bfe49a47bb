\ Doubly recursive Fibonacci: calls, returns, comparisons and additions.
: FIB DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ;
32 FIB .
