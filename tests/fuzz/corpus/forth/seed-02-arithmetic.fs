\ Integer arithmetic, with the division words of this dialect (truncated toward zero).
T{ 0 5 + -> 5 }T
T{ -1 1 + -> 0 }T
T{ 7 3 - -> 4 }T
T{ 3 7 - -> -4 }T
T{ 6 7 * -> 42 }T
T{ -6 7 * -> -42 }T
T{ 7 2 / -> 3 }T
T{ -7 2 / -> -3 }T
T{ 7 -2 / -> -3 }T
T{ -7 -2 / -> 3 }T
T{ 7 2 MOD -> 1 }T
T{ -7 2 MOD -> -1 }T
T{ 7 -2 MOD -> 1 }T
T{ 7 2 /MOD -> 1 3 }T
T{ -7 2 /MOD -> -1 -3 }T
T{ 6 7 10 */ -> 4 }T
T{ 6 7 10 */MOD -> 2 4 }T
T{ 1000 1000 7 */ -> 142857 }T
T{ 5 1+ -> 6 }T
T{ 5 1- -> 4 }T
T{ 5 2* -> 10 }T
T{ -5 2* -> -10 }T
T{ 5 2/ -> 2 }T
T{ -5 2/ -> -3 }T
T{ -1 2/ -> -1 }T
T{ 5 ABS -> 5 }T
T{ -5 ABS -> 5 }T
T{ 5 NEGATE -> -5 }T
T{ -5 NEGATE -> 5 }T
T{ 3 7 MAX -> 7 }T
T{ -3 -7 MAX -> -3 }T
T{ 3 7 MIN -> 3 }T
T{ -3 -7 MIN -> -7 }T
T{ 9223372036854775807 1 + -> -9223372036854775807 1 - }T
T{ 1 63 LSHIFT 1 - -> 9223372036854775807 }T
T{ 1 10 LSHIFT -> 1024 }T
T{ 1024 3 RSHIFT -> 128 }T
T{ -8 1 RSHIFT -> -4 }T
T{ -1 63 RSHIFT -> -1 }T
100 7 / . 100 7 MOD . -100 7 / . -100 7 MOD .
123456789 987654321 * .
SUMMARY
