\ +LOOP with a negative increment that lands on the limit.
: T 0 10 DO I . -5 +LOOP ;
T
