@ The vector table and the exception handlers that the Cortex-M3 run programs share (linked
@ first, at address 0; each program gives `entry`). `count` counts the entry of the exception in
@ IPSR in its word; `fault` counts it too, then returns past the 32-bit instruction that raised
@ it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .global vectors
vectors:
    .word 0x00F00000, entry + 1
    .word count + 1, fault + 1      @ NMI, HardFault
    .word fault + 1, fault + 1      @ MemManage, BusFault
    .word fault + 1                 @ UsageFault
    .fill 4, 4, 0
    .word count + 1                 @ SVCall
    .fill 2, 4, 0
    .word count + 1, count + 1      @ PendSV, SysTick
    .word count + 1, count + 1      @ external interrupts 0 and 1

    @ Counts the entry of the exception in IPSR in its word at 0x9000 + 4 * number.
    .balign 16
    .thumb_func
    .global count
count:
    mrs r3, ipsr
    lsls r3, r3, #2
    ldr r2, =0x9000
    ldr r1, [r2, r3]
    adds r1, #1
    str r1, [r2, r3]
    bx lr
    .ltorg

    @ Counts the fault, then returns past the 32-bit instruction that raised it.
    .balign 16
    .thumb_func
    .global fault
fault:
    mrs r3, ipsr
    lsls r3, r3, #2
    ldr r2, =0x9000
    ldr r1, [r2, r3]
    adds r1, #1
    str r1, [r2, r3]
    ldr r1, [sp, #24]
    adds r1, #4
    str r1, [sp, #24]
    bx lr
    .ltorg
