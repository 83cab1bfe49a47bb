\ Two execution tokens of one word compared with =.
' DUP ' DUP = .
: GT1 123 ;
: GT2 ['] GT1 ; IMMEDIATE
: GT3 GT2 LITERAL ;
GT3 ' GT1 = .
