@ Cortex-M3 start-up for the channel tests: the vector table and a reset handler that copies
@ nothing (the programs keep no initialised data) and calls main.
    .syntax unified
    .thumb
    .section .vectors, "a"
    .global _vectors
_vectors:
    .word _stack_top
    .word reset_handler

    .text
    .global reset_handler
    .thumb_func
reset_handler:
    ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    movs r2, #0
1:  cmp r0, r1
    bhs 2f
    str r2, [r0]
    adds r0, r0, #4
    b 1b
2:  bl main
    b .
