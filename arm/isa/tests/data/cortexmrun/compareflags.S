@ Cortex-M3 blocks whose tail is a compare or a subtraction fused with its branch, for every
@ condition and each such operation (CMP and SUBS with imm8, CMP with zero, CMP.W and SUBS.W with an immediate,
@ CMP of low registers, CMP of a high one), on operands at the edges of each condition (zero, the
@ immediate and its neighbours, the signed and unsigned ends). The branches lead into blocks
@ that write all the flags after register operations only (the tail that leads into one by
@ itself leaves its own flags out), that read one before they write them all (ADC), and whose
@ device read (a line every eighth read, whose exception stacks the flags: the read writes the
@ flags the tail left out first) comes before their flag-setting addition.
@ Each pass folds the results into r4 and stores it.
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
    ldr r7, =0x20000                @ the device: every eighth read raises a line
    movw r9, #:lower16:operands
    movt r9, #:upper16:operands
    movw r11, #240
pass:
    and r1, r0, #15
    add r1, r9, r1, lsl #3
    ldr r2, [r1, #0]                @ the first operand
    ldr r3, [r1, #4]                @ the second, for the register forms
    mov r8, r3

@ One case: the compare or subtraction insn of r5 (the first operand) fused with b<cond>, twice.
@ The first leads into a block that writes all the flags after register operations, or into
@ one whose device read comes before its flag-setting addition; the second into one that reads
@ the carry before it writes all the flags, or into the next case, which writes them first.
    .macro case cond, insn:vararg
    mov r5, r2
    \insn
    b\cond 91f
    add r4, r4, r5
    adds r10, r4, r3
    eor r4, r4, r10
    b 92f
91: ldr.w r10, [r7, #0]
    adds r4, r4, r10
92: mov r5, r2
    \insn
    b\cond 93f
    adc r4, r4, r5
    adds r10, r4, r2
    bvc 93f
    eor r4, r4, r10
93:
    .endm
@ Every condition of one form, four turns, the first operand rotated a bit each turn.
    .macro form insn:vararg
    movs r1, #4
94:
    .irp cond, eq, ne, cs, cc, mi, pl, vs, vc, hi, ls, ge, lt, gt, le
    case \cond, \insn
    .endr
    ror r2, r2, #1
    subs r1, #1
    bne 94b
    .endm

    form cmp r5, #7
    form cmp r5, #0
    form subs r5, #7
    form cmp.w r5, #0x100
    form subs.w r10, r5, #0x100
    form cmp r5, r3
    form cmp r5, r8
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
