\ Text printed by a compiled ." followed by a number.
: HI ." Hi" ;
HI 5 . HI HI
