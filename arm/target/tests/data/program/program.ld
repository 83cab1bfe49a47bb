/* The downloaded program: code and constants in flash, initialised data copied from flash, and a
 * block loaded straight into RAM inside the loader's area. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 64K
  RAM (rwx) : ORIGIN = 0x40000000, LENGTH = 32K
}
ENTRY(_vectors)
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) } > FLASH
  .text : { *(.text*) } > FLASH
  .rodata : ALIGN(16) { *(.rodata*) } > FLASH
  .data : ALIGN(8) { *(.data*) } > RAM AT > FLASH
  .bss (NOLOAD) : { *(.bss*) *(COMMON) } > RAM
  .ramblock 0x40000100 : { KEEP(*(.ramblock)) }
}
