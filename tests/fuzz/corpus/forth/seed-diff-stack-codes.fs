\ The THROW codes of stack underflow and stack overflow.
: U DROP ;
' U CATCH .
: O BEGIN 1 AGAIN ;
' O CATCH .
