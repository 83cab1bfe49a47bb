@ Cortex-M3 loops whose blocks build a mask from a bit field and use it at once, the compiler's
@ select by a bit: SBFX or UBFX into a register, an AND of it with an immediate (or a run of
@ BICs folded into one), then an operation of the shifted-register form on the mask (AND, ORR,
@ EOR, ADD, SUB; LSL, LSR, ASR, the shifts by 32 among them), written over the mask, over the
@ field's source or into another register, its second operand the source, the mask itself or
@ another register; one right before the block's tail. Beside them near misses: an AND of
@ another register, an operation that reads the mask second, one that sets flags, ROR, ADC, a
@ MOV, an instruction between. One pass in eight runs with an AND's immediate written over by
@ the pass before it. Each pass folds its results into r4 and stores it.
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
    ldr r6, =0x8100                 @ plain data
    ldr r9, =0x2545F491             @ the numbers' state
pass:
    @ On passes 5 and 6 mod 8 the immediate of the AND at `patched` changes (0xFF to 0xFF00FF and
    @ back).
    and r3, r0, #7
    cmp r3, #5
    it ne
    cmpne r3, #6
    bne unpatched
    ldr r2, =patched
    ldrh r1, [r2, #2]
    eor r1, r1, #0x1000             @ imm3 0 <-> 1
    strh r1, [r2, #2]
unpatched:
    movs r5, #8
    mvn r3, r0
crc:
    @ Eight steps of a bitwise CRC, the mask right before the tail.
    sbfx r7, r3, #0, #1
    bic r7, r7, #0x12400000
    bic r7, r7, #0x77800
    bic r7, r7, #0x4d8
    bic r7, r7, #7
    eor r3, r7, r3, lsr #1
    subs r5, #1
    bne crc
    add r4, r4, r3
    movs r5, #12
turn:
    ldr r7, =1664525
    ldr r8, =1013904223
    mla r9, r9, r7, r8
    @ Each operation and shift in turn, the field's sign and place from the numbers.
    ubfx r1, r9, #3, #4
patched:
    and r1, r1, #0xFF
    add r2, r1, r9, lsl #3          @ into another register, another second operand
    eor r4, r4, r2
    sbfx r1, r9, #7, #1
    and r1, r1, #0x5A5A5A5A
    orr r1, r1, r1, lsr #32         @ over the mask, the mask itself, LSR #32
    add r4, r4, r1
    sbfx r1, r9, #9, #5
    and r1, r1, #0xFF00FF00
    sub r9, r1, r9, asr #32         @ over the source, ASR #32
    eor r4, r4, r9
    ubfx r2, r9, #0, #1
    and r2, r2, #0x80008000
    and r3, r2, r4, asr #5
    add r4, r4, r3
    sbfx r8, r8, #1, #1             @ the source is the mask's register
    and r8, r8, #0x3C
    sub r3, r8, r8, lsl #2
    eor r4, r4, r3
    ubfx r2, r9, #11, #2
    and r2, r2, #3
    add r2, r2, r2, lsr #1
    add r4, r4, r2
    @ Near misses.
    sbfx r1, r9, #0, #3
    and r1, r2, #0x77                @ an AND of another register
    eor r3, r1, r9, lsl #1
    add r4, r4, r3
    sbfx r1, r9, #4, #3
    and r1, r1, #0x77
    eor r3, r9, r1, lsl #1          @ the mask second
    add r4, r4, r3
    sbfx r1, r9, #8, #3
    and r1, r1, #0x77
    eors r3, r1, r9, lsr #2         @ flags
    adc r4, r4, r3
    sbfx r1, r9, #12, #3
    and r1, r1, #0x77
    eor r3, r1, r9, ror #3          @ ROR
    add r4, r4, r3
    sbfx r1, r9, #16, #3
    and r1, r1, #0x77
    adc r3, r1, r9, lsl #1          @ ADC
    add r4, r4, r3
    sbfx r1, r9, #20, #3
    and r1, r1, #0x77
    mov r3, r1, lsl #1              @ MOV
    add r4, r4, r3
    sbfx r1, r9, #24, #3
    and r1, r1, #0x77
    add r4, r4, #3                  @ an instruction between
    eor r3, r1, r9, lsl #1
    add r4, r4, r3
    @ A mask right before the tail: the result is added on the next pass.
    ubfx r1, r9, #5, #3
    and r1, r1, #0x66
    eor r3, r1, r9, lsr #4
    subs r5, #1
    bne turn
    add r4, r4, r3
    str r4, [r6]
    adds r0, #1
    cmp r0, #400
    bne pass
    bkpt #0
    .ltorg
