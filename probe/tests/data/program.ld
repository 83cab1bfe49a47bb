/* Code from 0 (the vector table or the entry first), data in RAM at 0x20000000. */
ENTRY(main)
SECTIONS {
  .text 0 : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); }
  .bss 0x20000000 (NOLOAD) : { *(.bss*) *(COMMON) }
  .data : { *(.data*) }
}
