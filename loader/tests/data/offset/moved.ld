/* FLASH_ORIGIN and RAM_ORIGIN are defined on the linker's command line. */
MEMORY
{
  FLASH (rx) : ORIGIN = FLASH_ORIGIN, LENGTH = 32K
  RAM (rwx) : ORIGIN = RAM_ORIGIN, LENGTH = 16K
}
ENTRY(reset)
SECTIONS
{
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); } > FLASH
  .data : { *(.data*) . = ALIGN(4); } > RAM AT > FLASH
  .bss : { *(.bss*) *(COMMON) . = ALIGN(4); } > RAM
  __stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
