\ CR and SPACES leave strings instead of printing.
1 CR . 7 3 SPACES .
