/* A 256-byte memory that big.c does not fit. */
MEMORY { ROM (rx) : ORIGIN = 0, LENGTH = 256 }
SECTIONS { .text : { *(.text*) } > ROM  .data : { *(.data*) } > ROM }
