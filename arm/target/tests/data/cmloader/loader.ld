/* The loaders in the board's RAM: code, data, a stack and the communication area. */
MEMORY
{
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 32K
}
ENTRY(_start)
SECTIONS
{
  .text : { KEEP(*(.init)) *(.text*) *(.rodata*) . = ALIGN(4); } > RAM
  .data : { *(.data*) . = ALIGN(4); } > RAM
  .bss (NOLOAD) : { __bss_start__ = .; *(.bss*) *(COMMON) . = ALIGN(4); __bss_end__ = .; } > RAM
  .stack (NOLOAD) : { . = ALIGN(8); . = . + 0x400; __stack_end__ = .; } > RAM
  /* The mailbox of the RAM loader, the transfer buffer of the NVPROG RPC loader. */
  .comm (NOLOAD) :
  {
    . = ALIGN(4);
    __comm_buffer_start__ = .;
    . = . + 0x1000;
    __comm_buffer_end__ = .;
  } > RAM
}
