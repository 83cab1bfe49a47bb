@ Cortex-M3 start-up for the kit workload: the vector table up to SysTick; the reset handler
@ copies .data from flash, clears .bss and calls main, then exit with its result.
    .syntax unified
    .thumb
    .section .vectors, "a"
    .global _vectors
_vectors:
    .word _stack_top
    .word reset_handler
    .rept 13
    .word fault_handler
    .endr
    .word kitSysTick

    .text
    .global reset_handler
    .thumb_func
reset_handler:
    ldr r0, =__data_start__
    ldr r1, =__data_end__
    ldr r2, =__data_load__
1:  cmp r0, r1
    bhs 2f
    ldr r3, [r2], #4
    str r3, [r0], #4
    b 1b
2:  ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    movs r2, #0
3:  cmp r0, r1
    bhs 4f
    str r2, [r0], #4
    b 3b
4:  bl main
    bl exit
    .thumb_func
fault_handler:
    bkpt #2
