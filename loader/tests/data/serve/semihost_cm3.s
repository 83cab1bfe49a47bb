@ Cortex-M3 start-up for the newlib semihosting build: vectors, .data and .bss, the monitor
@ handles, main and exit.
    .syntax unified
    .thumb
    .section .vectors, "a"
    .word _stack_top
    .word reset_handler
    .text
    .thumb_func
    .global reset_handler
reset_handler:
    ldr r0, =__data_start__
    ldr r1, =__data_end__
    ldr r2, =__data_load__
1:  cmp r0, r1
    itt lo
    ldrlo r3, [r2], #4
    strlo r3, [r0], #4
    blo 1b
    ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    movs r3, #0
2:  cmp r0, r1
    itt lo
    strlo r3, [r0], #4
    blo 2b
    bl initialise_monitor_handles
    bl main
    bl exit
    .global _fini
    .global _init
    .thumb_func
_init:
    .thumb_func
_fini:
    bx lr
