@ Cortex-M3 loops of one block that store through an index and step it (a sieve's marking
@ loop: STRB.W r9, [r5, r6]; ADD r6, r4; CMP.W r6, #limit; BCC back), turned in one call while
@ they go on: strides and counts from the numbers (one turn, some thousands), STRB.W, STRH.W,
@ STR.W by LSL #2, the 16-bit STR, STRB and STRH, limits as CMP #imm8, CMP.W and a register, under
@ LO, NE, LT, LE, LS and HI (a negative step); a memset's loops, the base stepped by STRB.W,
@ STR.W and STRH.W with write-back, pre- and post-indexed; the flags of the last compare read after the loop (MRS, ADC); stores that
@ leave plain memory (the NVIC's priority bytes, unaligned halfwords, a second turn's to ICSR,
@ which pends PendSV, code that the pass runs next, written over with another instruction on one
@ pass in eight). Beside them near misses:
@ the index stored, the index as the base, a step of the index itself, ADDS, a compare of
@ another register, the index as the limit. Each pass folds its results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r4, #0
    ldr r9, =0x2545F491             @ the numbers' state
pass:
    ldr r7, =1664525
    ldr r8, =1013904223
    mla r9, r9, r7, r8
    @ A sieve's marking: the stride 2..17, from 0..15 up to 2000.
    ldr r5, =0x8100
    and r4, r4, #0xFFFFFF
    lsr r1, r9, #28
    add r10, r1, #2
    lsr r6, r9, #24
    and r6, r6, #15
    movs r1, #1
mark:
    strb.w r1, [r5, r6]
    add r6, r10
    cmp.w r6, #2000
    bcc mark
    mrs r2, apsr
    add r4, r4, r2
    add r4, r4, r6
    @ STRH.W, limit in a register, NE (the count a multiple of the stride).
    ldr r5, =0x8900
    mov r11, r9
    movs r3, #0
    movs r2, #6
    lsr r12, r9, #27
    add r12, r12, #1
    mul r12, r12, r2
halves:
    strh.w r11, [r5, r3]
    add r3, r2
    cmp r3, r12
    bne halves
    adc r4, r4, r3
    @ STR.W by LSL #2, CMP #imm8, LT (signed, from below 0).
    ldr r5, =0x8d00
    mvn r3, #7
    movs r2, #1
words:
    str.w r9, [r5, r3, lsl #2]
    add r3, r2
    cmp r3, #100
    blt words
    mrs r1, apsr
    eor r4, r4, r1
    @ The 16-bit STR, STRB, STRH (LE, HI), one turn on some passes.
    ldr r5, =0x9000 - 0x200
    movs r2, #4
    movs r3, #0
    and r1, r9, #0x3C
narrow:
    str r4, [r5, r3]
    add r3, r2
    cmp r3, r1
    ble narrow
    add r4, r4, r3
    movs r2, #3
    movs r3, #1
    ubfx r1, r9, #8, #6
bytes:
    strb r0, [r5, r3]
    add r3, r2
    cmp r3, r1
    bls bytes
    adc r4, r4, r3
    mvn r2, #1                      @ -2
    movs r3, #0x7E
halves16:
    strh r0, [r5, r3]
    add r3, r2
    cmp r3, #0x40
    bhi halves16
    add r4, r4, r3
    @ A memset's loops, the base stepped by write-back: STRB.W pre-indexed to a register limit
    @ (NE), STR.W post-indexed to CMP.W (LO), STRH.W post-indexed down (HI); the value written
    @ read back.
    ldr r3, =0x8a00 - 1
    add r12, r3, #0x100
    lsr r1, r9, #24
    b fillb
fillb:
    strb.w r1, [r3, #1]!
    cmp r3, r12
    bne fillb
    ldr r1, [r3, #-3]
    add r4, r4, r1
    ldr r5, =0x8b00
    and r1, r9, #0x3C
    add r5, r5, r1
    b fillw
fillw:
    str.w r9, [r5], #4
    cmp.w r5, #0x8c00
    bcc fillw
    ldr r1, =0x8bf0
    ldr r1, [r1]
    add r4, r4, r1
    ldr r5, =0x8c80
    mov r11, #0x8c00
    b fillh
fillh:
    strh.w r0, [r5], #-2
    cmp r5, r11
    bhi fillh
    ldr r1, =0x8c40
    ldr r1, [r1]
    eor r4, r4, r1
    @ Near miss: a compare of another register (one turn).
    ldr r3, =0x8d80
    movs r1, #0x5A
    b onefill
onefill:
    strb.w r1, [r3, #1]!
    cmp r1, #0x5A
    bne onefill
    ldr r1, [r3, #3]
    add r4, r4, r1
    @ Stores that leave plain memory: the NVIC's priority bytes, halfwords at odd addresses.
    ldr r5, =0xE000E400
    movs r3, #0
    movs r2, #1
priorities:
    strb.w r3, [r5, r3]
    add r3, r2
    cmp.w r3, #8
    bcc priorities
    ldr r1, [r5, #4]
    add r4, r4, r1
    ldr r5, =0x8901
    movs r3, #0
    movs r2, #2
odd:
    strh.w r9, [r5, r3]
    add r3, r2
    cmp r3, #12
    bne odd
    @ A second turn that pends PendSV (a store to ICSR after one to plain memory): its entry
    @ stacks the flags of the first turn's compare, read back from the frame after it returned.
    ldr r5, =0x8100
    ldr r2, =0xE000ED04 - 0x8100
    lsl r12, r2, #1
    mov r9, #0x10000000             @ PENDSVSET
    movs r3, #0
    cmp r0, r0
    b pend
pend:
    str.w r9, [r5, r3]
    add r3, r2
    cmp r3, r12
    bne pend
    ldr r1, [sp, #-4]               @ the stacked xPSR
    add r4, r4, r1
    ldr r9, =0x2545F491
    eor r9, r9, r4
    @ Code that the pass runs next, written over: ADDS r4, #2 on passes 3 mod 8, ADDS r4, #1 again
    @ on the next.
    and r1, r0, #7
    cmp r1, #3
    it ne
    cmpne r1, #4
    bne patch                       @ written on passes 3 and 4 mod 8 only
    ldr r5, =patch
    ldr r11, =0x3401
    cmp r1, #3
    it eq
    addeq r11, r11, #1
    movs r3, #0
    movs r2, #2
code:
    strh.w r11, [r5, r3]
    add r3, r2
    cmp r3, #8
    bne code
    b patch
    .balign 4
patch:
    adds r4, #1
    adds r4, #1
    adds r4, #1
    adds r4, #1
    @ Near misses.
    ldr r5, =0x8100
    movs r3, #0
    movs r2, #4
    b stored                        @ each near miss is entered at its block's start
stored:
    str.w r3, [r5, r3]              @ the index stored
    add r3, r2
    cmp r3, #64
    bne stored
    ldr r3, =0x4100
    movs r2, #4
    b based
based:
    str.w r9, [r3, r3]              @ the index as the base
    add r3, r2
    cmp.w r3, #0x4180
    bne based
    movs r3, #1
    b doubled
doubled:
    strb.w r9, [r5, r3]
    add r3, r3                      @ a step of the index itself
    cmp r3, #128
    bne doubled
    movs r3, #0
    movs r2, #1
    b flagged
flagged:
    strb.w r9, [r5, r3]
    adds r3, r3, r2                 @ ADDS
    cmp r3, #16
    bne flagged
    mvn r3, #15
    b other
other:
    strb.w r9, [r5, r3]
    add r3, r2
    cmp r2, #1                      @ another register
    bne other
    ldr r1, [r5, #-12]
    add r4, r4, r1
    movs r3, #0
    b same
same:
    strb.w r9, [r5, r3]
    add r3, r2
    cmp r3, r3                      @ the index as the limit
    bne same
    ldr r1, [r5, #8]
    add r4, r4, r1
    ldr r1, =0x8100
    ldr r2, [r1, #0x100]
    add r4, r4, r2
    ldr r6, =0x8f00
    str r4, [r6]
    adds r0, #1
    cmp r0, #200
    bne pass
    bkpt #0
    .ltorg
