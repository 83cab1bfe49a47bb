@ A Cortex-M3 loop of short blocks that follow one another through branches (taken, not taken
@ and IT-conditional), so that runs go from block to block without leaving the core's loop:
@ stores to ICSR pend PendSV at the end of a block and in the middle of the next, a store and a load
@ reach plain memory, and a PUSH/POP pair and an IT block sit in a third; on every sixteenth pass
@ IRQs are masked for a few instructions by CPSID and CPSIE, each the end of a block that leads
@ into the next. Each handler counts its entries in its own word at 0x9000 + 4 * number.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .global vectors
vectors:
    .word 0x00F00000, entry + 1
    .word count + 1, count + 1      @ NMI, HardFault
    .word count + 1, count + 1      @ MemManage, BusFault
    .word count + 1                 @ UsageFault
    .fill 4, 4, 0
    .word count + 1                 @ SVCall
    .fill 2, 4, 0
    .word count + 1, count + 1      @ PendSV, SysTick
    .word count + 1, count + 1      @ external interrupts 0 and 1

    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r5, #0
    ldr r6, =0x8000
    ldr r7, =0xE000ED04             @ ICSR
    movw r8, #5000
one:
    adds r0, #1
    eor r5, r5, r0
    b two
three:                              @ a block of 32 instructions, the longest, whose last
    and r3, r0, #7                  @ is a store to ICSR that pends PendSV on every eighth
    cmp r3, #0                      @ pass: the next block is not run before it is taken
    ite eq
    moveq r2, #0x10000000
    movne r2, #0
    eor r5, r5, r0
    add r5, r5, #1
    ror r5, r5, #1
    add r5, r5, r3, lsl #2
    eor r5, r5, r5, lsr #3
    eor r5, r5, r0
    add r5, r5, #1
    ror r5, r5, #1
    add r5, r5, r3, lsl #2
    eor r5, r5, r5, lsr #3
    eor r5, r5, r0
    add r5, r5, #1
    ror r5, r5, #1
    add r5, r5, r3, lsl #2
    eor r5, r5, r5, lsr #3
    eor r5, r5, r0
    add r5, r5, #1
    ror r5, r5, #1
    add r5, r5, r3, lsl #2
    eor r5, r5, r5, lsr #3
    eor r5, r5, r0
    add r5, r5, #1
    ror r5, r5, #1
    add r5, r5, r3, lsl #2
    eor r5, r5, r5, lsr #3
    eor r5, r5, r0
    str r2, [r7]
    and r3, r0, #7                  @ ICSR.PENDSVSET mid-block on the passes 4 mod 8
    cmp r3, #4
    ite eq
    moveq r2, #0x10000000
    movne r2, #0
    str r2, [r7]
    adds r5, r5, r3
    b four
two:
    lsls r4, r5, #3
    add r5, r5, r4, lsr #7
    tst r0, #3
    beq three                       @ taken on every fourth pass
    ror r5, r5, #5
    b three
four:
    str r5, [r6, #4]
    ldr r4, [r6, #4]
    push {r4, r5}
    add r5, r5, r4, lsr #2
    pop {r4, r5}
    tst r0, #15
    bne five
    cpsid i                         @ on every sixteenth pass, IRQs masked for a while
    adds r5, #1
    eor r5, r5, r0, ror #2
    add r5, r5, r0
    lsls r4, r5, #1
    eor r5, r5, r4
    add r5, r5, #7
    cpsie i                         @ the end of a block that leads into the next: what was
five:                               @ pended meanwhile is taken after it
    cmp r0, r8
    bne one
    bkpt #0
    .ltorg

    .balign 16
    .thumb_func
count:
    mrs r3, ipsr
    lsls r3, r3, #2
    ldr r2, =0x9000
    ldr r1, [r2, r3]
    adds r1, #1
    str r1, [r2, r3]
    bx lr
    .ltorg
