/* The DCC loader in the test board's RAM; the section boundary symbols mark its own area. */
MEMORY
{
  RAM (rwx) : ORIGIN = 0x40000000, LENGTH = 32K
}
ENTRY(_start)
SECTIONS
{
  .text :
  {
    __text_start__ = .;
    KEEP(*(.init))
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
    __text_end__ = .;
  } > RAM
  .data :
  {
    __data_start__ = .;
    *(.data*)
    . = ALIGN(4);
    __data_end__ = .;
  } > RAM
  .bss (NOLOAD) :
  {
    __bss_start__ = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end__ = .;
  } > RAM
  /* The loader's code area under the second naming form of section boundaries. */
  __code_section_start__ = __text_start__;
  __code_section_end__ = __text_end__;
  .stack (NOLOAD) :
  {
    . = ALIGN(8);
    . = . + 0x400;
    __stack_end__ = .;
  } > RAM
}
