\ Nested counted loops: 10000 x 1000 iterations adding the inner index.
: INNER ( -- n ) 0 1000 0 DO I + LOOP ;
: OUTER ( -- n ) 0 10000 0 DO INNER + LOOP ;
OUTER .
