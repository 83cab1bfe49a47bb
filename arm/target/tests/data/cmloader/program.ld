/* The program downloaded through the loaders: code and constants in flash at 0, data in RAM
 * above the loader's area. */
ENTRY(Reset_Handler)
SECTIONS
{
  .text 0 : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); }
  .bss 0x20008000 (NOLOAD) : { *(.bss*) *(COMMON) }
}
