\ Address units: HERE moves by one per cell, CHAR+ by one cell.
HERE 1 , HERE SWAP - .
CREATE BUF 4 ALLOT
BUF CHAR+ BUF - .
