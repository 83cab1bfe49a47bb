@ ARM7TDMI start-up for the newlib semihosting build: stack, .data and .bss, the monitor
@ handles, main (Thumb) and exit.
    .syntax unified
    .arm
    .section .vectors, "ax"
    b reset_handler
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
    mov r3, #0
2:  cmp r0, r1
    strlo r3, [r0], #4
    blo 2b
    ldr r3, =initialise_monitor_handles
    mov lr, pc
    bx r3
    ldr r3, =main
    mov lr, pc
    bx r3
    ldr r3, =exit
    bx r3
    .global _init
    .global _fini
_init:
_fini:
    bx lr
