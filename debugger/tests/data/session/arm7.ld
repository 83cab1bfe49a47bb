/* The ARM7TDMI session program on the Versatile board: RAM from 0, the vectors first. */
MEMORY { RAM (rwx) : ORIGIN = 0, LENGTH = 1M }
ENTRY(_start)
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); } > RAM
  .data : { *(.data*) . = ALIGN(4); } > RAM
  .bss : { _sbss = .; *(.bss*) *(COMMON) . = ALIGN(4); _ebss = .; } > RAM
  . = ALIGN(8);
  . = . + 0x1000; _irq_stack_top = .;
  . = . + 0x1000; _abt_stack_top = .;
  . = . + 0x4000; _svc_stack_top = .;
}
