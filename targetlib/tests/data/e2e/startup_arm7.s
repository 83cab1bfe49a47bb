@ ARM7TDMI start-up: the reset vector; the reset handler sets the stack, copies .data from
@ flash, clears .bss and calls main (Thumb code), then exit with its result.
    .syntax unified
    .arm
    .section .vectors, "ax"
    .global _vectors
_vectors:
    b reset_handler
    b .
    b .
    b .
    b .
    b .
    b .
    b .

    .text
    .arm
    .global reset_handler
reset_handler:
    ldr sp, =_stack_top
    ldr r0, =__data_start__
    ldr r1, =__data_end__
    ldr r2, =__data_load__
1:  cmp r0, r1
    ldrlo r3, [r2], #4
    strlo r3, [r0], #4
    blo 1b
    ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    mov r2, #0
2:  cmp r0, r1
    strlo r2, [r0], #4
    blo 2b
    ldr r3, =main
    mov lr, pc
    bx r3
    ldr r3, =exit
    mov lr, pc
    bx r3
    b .
