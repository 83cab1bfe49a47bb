@ ARM-state start-up for the kit workload on a classic core: the vector table at 0 (reset
@ branches to the code, every other vector stops the core), a stack, .bss cleared, then main,
@ then exit with its result (the debug I/O channel's, under dravoload).
    .syntax unified
    .arm
    .section .vectors, "ax"
    .global _vectors
_vectors:
    b reset_handler
    .rept 7
    b other_vector
    .endr
    .text
    .global reset_handler
reset_handler:
    ldr sp, =_stack_top
    ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    mov r2, #0
1:  cmp r0, r1
    strlo r2, [r0], #4
    blo 1b
    bl main
    bl exit
    bkpt #1
other_vector:
    bkpt #2
