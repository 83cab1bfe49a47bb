MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K
}
SECTIONS
{
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) } > FLASH
  .bss : { __bss_start__ = .; *(.bss*) *(.data*) *(COMMON) . = ALIGN(4); __bss_end__ = .; } > RAM
  _stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
