/* The classic-core test programs: 1 MiB of RAM from 0, the vectors first. */
MEMORY { RAM (rwx) : ORIGIN = 0, LENGTH = 1M }
ENTRY(_start)
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); } > RAM
  .ARM.exidx : { *(.ARM.exidx*) } > RAM
  .data : { *(.data*) . = ALIGN(4); } > RAM
  .bss : { _sbss = .; *(.bss*) *(COMMON) . = ALIGN(4); _ebss = .; } > RAM
  end = .; _end = .;
}
