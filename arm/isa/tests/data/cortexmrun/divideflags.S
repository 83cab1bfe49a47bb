@ Cortex-M3 loops whose blocks divide before the compare at their tail, the only entry that
@ writes the flags, with nothing reading them: a turn's divide by zero with DIV_0_TRP set (on
@ odd passes) enters the usage fault with the flags the last turn's compare left, which its
@ handler folds from the stacked xPSR into a word before it steps over the divide. The divisors
@ are 0 now and then, SDIV meets 0x80000000 by -1, and the compares leave all kinds of flags.
@ Beside them a near miss, a TST before the divides (the flags a trap stacks are the TST's N,
@ Z and C over the compare's V), with a divide right before its tail. Each pass folds its
@ results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    ldr r1, =0xE000ED24             @ SHCSR: bus and usage faults enabled
    ldr r2, [r1]
    orr r2, r2, #0x60000
    str r2, [r1]
    ldr r1, =0xE000ED08             @ VTOR: this program's table
    ldr r2, =table
    str r2, [r1]
    movs r0, #0
    movs r4, #0
    ldr r6, =0x8100                 @ plain data
    ldr r7, =1664525
    ldr r8, =1013904223
    ldr r9, =0x2545F491             @ the numbers' state
    ldr r11, =0xE000ED14            @ CCR
pass:
    @ DIV_0_TRP on odd passes.
    ldr r2, [r11]
    bic r2, r2, #0x10
    and r3, r0, #1
    orr r2, r2, r3, lsl #4
    str r2, [r11]
    movs r5, #0
turn:
    mla r9, r9, r7, r8
    lsr r2, r9, #28                 @ 0..15: 0 one turn in 16
    udiv r1, r9, r2
    add r4, r4, r1
    asr r3, r9, #27                 @ -16..15: 0 and -1 one turn in 32 each
    sdiv r12, r9, r3
    eor r4, r4, r12
    lsl r10, r9, #31                @ 0x80000000 on odd numbers
    sdiv r10, r10, r3
    add r4, r4, r10, lsr #3
    and r1, r1, #7
    and r12, r12, #7
    add r5, r5, #1
    cmp r1, r12                     @ about one turn in eight leaves
    bne turn
    add r4, r4, r5
    movs r5, #24
near:
    mla r9, r9, r7, r8
    tst r9, #0xC0000000             @ N, Z and C before the divides
    lsr r2, r9, #29                 @ 0..7
    sub r5, r5, #1
    sdiv r1, r9, r2
    add r4, r4, r1
    udiv r12, r9, r2                @ right before the tail
    cmp r5, #0
    bne near
    add r4, r4, r12
    str r4, [r6]
    adds r0, #1
    cmp r0, #400
    bne pass
    bkpt #0
    .ltorg

    @ The shared handlers but for the usage fault's.
    .balign 128
table:
    .word 0x00F00000, entry + 1
    .word count + 1, fault + 1      @ NMI, HardFault
    .word fault + 1, fault + 1      @ MemManage, BusFault
    .word trapped + 1               @ UsageFault
    .fill 4, 4, 0
    .word count + 1                 @ SVCall
    .fill 2, 4, 0
    .word count + 1, count + 1      @ PendSV, SysTick
    .word count + 1, count + 1      @ external interrupts 0 and 1

    @ Folds the stacked xPSR into the word at 0x8300, then counts the fault and steps over the
    @ divide as the shared handler does.
    .thumb_func
trapped:
    ldr r2, =0x8300
    ldr r1, [r2]
    ldr r3, [sp, #28]
    add r1, r3, r1, ror #7
    str r1, [r2]
    b fault
    .ltorg
