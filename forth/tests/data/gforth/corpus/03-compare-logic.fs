\ Comparisons, flags and bitwise logic.
T{ 3 5 < -> TRUE }T
T{ 5 3 < -> FALSE }T
T{ -1 0 < -> TRUE }T
T{ 5 3 > -> TRUE }T
T{ 3 3 > -> FALSE }T
T{ 5 5 = -> TRUE }T
T{ 5 6 = -> FALSE }T
T{ 5 6 <> -> TRUE }T
T{ 5 5 <> -> FALSE }T
T{ 0 0= -> TRUE }T
T{ 7 0= -> FALSE }T
T{ -3 0< -> TRUE }T
T{ 3 0< -> FALSE }T
T{ 3 0> -> TRUE }T
T{ 0 0> -> FALSE }T
T{ 7 0<> -> TRUE }T
T{ 0 0<> -> FALSE }T
T{ -1 1 U> -> TRUE }T
T{ 1 -1 U> -> FALSE }T
T{ 5 0 10 WITHIN -> TRUE }T
T{ 10 0 10 WITHIN -> FALSE }T
T{ 0 0 0 WITHIN -> FALSE }T
T{ -5 -10 0 WITHIN -> TRUE }T
T{ TRUE -> -1 }T
T{ FALSE -> 0 }T
T{ FALSE INVERT -> TRUE }T
T{ 12 10 AND -> 8 }T
T{ 12 10 OR -> 14 }T
T{ 12 10 XOR -> 6 }T
T{ 0 INVERT -> -1 }T
T{ 255 INVERT 255 AND -> 0 }T
T{ TRUE TRUE AND -> TRUE }T
T{ TRUE FALSE OR -> TRUE }T
3 4 < . 4 3 < . 1 2 = . -1 0< .
SUMMARY
