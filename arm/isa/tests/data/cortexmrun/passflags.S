@ Cortex-M3 blocks that leave the flags alone (register operations without flags, then B)
@ between a compare fused with its branch and the block that uses its flags: one or two of them
@ in a row, into a conditional branch (both ways), MRS, ADC reading the carry, an IT block, a
@ device read (a line every eighth read, whose exception stacks the flags) before a
@ flag-setting addition, and a block that writes them all first, for every condition on
@ operands at each condition's edges. Each pass folds the results into r4 and stores it.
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
    ldr r8, =0x20000                @ the device: every eighth read raises a line
    ldr r9, =operands
    movw r11, #160
pass:
    and r1, r0, #15
    add r1, r9, r1, lsl #3
    ldr r2, [r1, #0]
    ldr r3, [r1, #4]

@ One case: the compare fused with b<cond> ends its block (its branch goes back), taken into a
@ block that leaves the flags alone, not taken into another that branches back into a third;
@ each leads on into the block that uses them (kind 0: MRS, a conditional branch; 1: ADC, an IT
@ block; 2: a device read before ADDS, a block that writes them all first; 3: a first block with a
@ side exit, CBZ, whose target reads them by MRS, and a conditional branch; 4: as 3, with the
@ side exit before an ADDS that writes them all).
    .macro case cond, kind
    b 80f
81: add.w r4, r4, #1                @ taken: leaves the flags alone, B on
    .if \kind == 3
    cbz r3, 87f                     @ (kind 3: a side exit, taken where r3 is 0)
    .endif
    .if \kind == 4
    cbz r3, 87f
    adds r10, r4, r2                @ (kind 4: the flags written after the side exit)
    .endif
    mov r5, r3
    b 83f
82: eor.w r4, r4, r2                @ the second of two in a row
    b 84f
80: cmp r2, r3
    b\cond 81b
    mov r5, r2                      @ not taken: leaves them alone, B back into the second
    add.w r4, r4, r5, ror #3
    b 82b
    .if \kind == 0
83: mrs r10, apsr
    add.w r4, r4, r10, lsr #28
    b 86f
84: b\cond 85f
    eor.w r4, r4, #0x55
85: add.w r4, r4, #3
    .elseif \kind == 1
83: adc r4, r4, r2
    b 86f
84: it \cond
    add\cond r4, r4, #7
    .elseif \kind >= 3
83: adds r10, r4, r3
    b 86f
87: mrs r10, apsr                   @ the side exit's target reads them
    add.w r4, r4, r10, lsr #28
    b 86f
84: b\cond 86f
    add.w r4, r4, #5
    .else
83: ldr.w r10, [r8, #0]             @ a line every eighth read, its entry stacking the flags
    adds r4, r4, r10
    it \cond
    add\cond r4, r4, #9
    b 86f
84: adds r10, r4, r3
    eor.w r4, r4, r10
    .endif
86:
    .endm

    movs r1, #2
94:
    .irp cond, eq, ne, cs, cc, mi, pl, vs, vc, hi, ls, ge, lt, gt, le
    case \cond, 0
    case \cond, 1
    case \cond, 2
    case \cond, 3
    case \cond, 4
    .endr
    ror r2, r2, #1
    subs r1, #1
    bne 94b
    str r4, [r6, #0]
    adds r0, #1
    cmp r0, r11
    beq done
    b.w pass
done:
    bkpt #0
    .ltorg
    .balign 8
@ Pairs of operands at the conditions' edges.
operands:
    .word 7, 7
    .word 6, 7
    .word 8, 7
    .word 0, 0
    .word 0x100, 0x100
    .word 0xFF, 0x100
    .word 0x101, 0xFFFFFFFF
    .word 0x80000000, 1
    .word 0x80000006, 0x80000000
    .word 0x7FFFFFFF, 0xFFFFFFFF
    .word 0x80000100, 0x7FFFFFFF
    .word 0xFFFFFFFF, 0
    .word 0x80000007, 7
    .word 0x7FFFFFF9, 0x80000000
    .word 0x107, 0x8000
    .word 0x40000000, 0xC0000000
