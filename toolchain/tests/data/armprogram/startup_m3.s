@ Cortex-M3 start-up: the vector table, a reset handler that runs the check and reports its
@ result through semihosting SYS_EXIT (0x20026 application exit, 0x20023 error).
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
    bl check
    ldr r1, =0x20026
    cmp r0, #0
    beq 1f
    ldr r1, =0x20023
1:  movs r0, #0x18
    bkpt 0xab
    b .

    .global divisor
    .thumb_func
divisor:
    movs r0, #7
    bx lr
