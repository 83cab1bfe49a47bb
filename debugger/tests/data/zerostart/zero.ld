/* An ARM7 program whose main is linked at address 0, where a --gc-sections link leaves the
   dropped functions of the other file too. Not run, only read. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 64K
  RAM (rwx)  : ORIGIN = 0x40000000, LENGTH = 16K
}
ENTRY(main)
SECTIONS
{
  .text : { *(.text.main) *(.text*) *(.rodata*) . = ALIGN(4); } > FLASH
  .data : { *(.data*) } > RAM AT > FLASH
  .bss (NOLOAD) : { *(.bss*) *(COMMON) } > RAM
}
