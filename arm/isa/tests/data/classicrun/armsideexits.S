@ ARM-state blocks that go on past conditional branches forward: every condition code taken
@ and not on pseudo-random operands (compares whose operands are often equal, one apart or of
@ other signs, so that N, Z, C and V all vary), flags set by a compare, a bit test, an addition
@ and a move with the shifter's carry, some several instructions before their branch; a block
@ with an instruction the blocks run through its general handler (CLZ, LDRH); a store over an
@ instruction of the same block ahead of it and one over the block's first instruction, both
@ after a branch that may leave first; a loop of one block (a scan of a byte table for the
@ next non-zero byte, as a sieve scans) whose forward branch out of it is taken in every turn
@ in turn and after long runs of zeros; a routine with such branches called by BL and left by
@ BX LR. The IRQ handler counts in memory.
    .syntax unified
    .arch armv5te
    .text
    .arm
    .global vectors
vectors:
    b .                         @ reset
    b .
    b .
    b .
    b .                         @ data abort
    b .
    b irq
    b .                         @ FIQ

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r3, =0x2545F491         @ the pseudo-random state
    ldr r6, =0x8100             @ plain data
    ldr r11, =0x8400            @ the byte table (1024 bytes)
    @ The table: a non-zero byte at about one place in eight, none in 0x100-0x2FF.
    mov r2, #0
fill:
    ldr r12, =1103515245
    mul r3, r12, r3
    ldr r12, =12345
    add r3, r3, r12
    and r10, r3, #0x70000000
    cmp r10, #0x10000000
    movne r10, #0
    moveq r10, #1
    sub r12, r2, #0x100
    cmp r12, #0x200
    movlo r10, #0
    strb r10, [r11, r2]
    add r2, r2, #1
    cmp r2, #0x400
    bne fill
    mov r7, #0                  @ the scan's place

pass:
    ldr r12, =1103515245
    mul r3, r12, r3
    ldr r12, =12345
    add r3, r3, r12
    @ Operands: the top two bits and the low three of two rotations of the state.
    ldr r12, =0xC0000007
    and r4, r12, r3
    and r5, r12, r3, ror #11
    cmp r4, r5
    beq 1f
    add r9, r9, #1
1:  cmp r4, r5
    bne 2f
    add r9, r9, #2
2:  cmp r4, r5
    bhs 3f
    add r9, r9, #4
3:  cmp r5, r4
    blo 4f
    add r9, r9, #8
4:  cmp r4, r5
    bmi 5f
    add r9, r9, #16
5:  cmp r5, r4
    bpl 6f
    eor r9, r9, #32
6:  cmp r4, r5
    bvs 7f
    add r9, r9, #64
7:  cmp r5, r4
    bvc 8f
    eor r9, r9, #128
8:  cmp r4, r5
    add r10, r4, r5             @ operations without flags between the compare and its branch
    eor r10, r10, r9
    bhi 9f
    add r9, r9, #3
9:  cmp r5, r4
    bls 10f
    add r9, r9, #5
10: cmp r4, r5
    bge 11f
    add r9, r9, #7
11: cmp r5, r4
    blt 12f
    add r9, r9, #9
12: cmp r4, r5
    bgt 13f
    add r9, r9, #11
13: cmp r5, r4
    ble 14f
    add r9, r9, #13
14: @ Flags by a bit test, an addition and a move with the shifter's carry; a general handler's
    @ instructions among them.
    tst r3, #0x30
    clz r10, r4
    add r9, r9, r10
    beq 15f
    add r9, r9, #0x100
15: adds r10, r4, r5
    ldrh r12, [r6, #0x10]
    add r9, r9, r12
    bcs 16f
    strh r9, [r6, #0x10]
16: movs r10, r3, lsl #2
    bvc 17f                     @ (V as the addition left it)
    add r9, r9, #0x200
17: bcc 18f
    add r9, r9, #0x400
18: bmi 19f
    eor r9, r9, #0x800
19: str r9, [r6]
    @ A store over the instruction ahead in the same block (ADD #3 or ADD #5), after a branch
    @ that leaves first where bit 9 of the state is set.
    tst r3, #0x400
    ldreq r10, =0xE2899003      @ add r9, r9, #3
    ldrne r10, =0xE2899005      @ add r9, r9, #5
    tst r3, #0x200
    bne 20f
    adr r12, patched
    str r10, [r12]
patched:
    add r9, r9, #3
    add r9, r9, r9, lsl #1
20: bl routine
    @ The scan: from the last place to the next non-zero byte of the table, one turn a byte,
    @ the branch out of the loop at the table's end.
scan:
    add r7, r7, #1
    cmp r7, #0x400
    beq 21f
    ldrb r10, [r11, r7]
    cmp r10, #0
    beq scan
    add r9, r9, r7
    b 22f
21: mov r7, #0
22: add r0, r0, #1
    b pass

    @ A routine whose block stores over its own first instruction (ADD #1 or ADD #2) after a
    @ branch that may leave first, and goes on past another before BX LR.
routine:
    add r8, r8, #1
    tst r3, #0x800
    ldreq r10, =0xE2888001      @ add r8, r8, #1
    ldrne r10, =0xE2888002      @ add r8, r8, #2
    tst r3, #0x1000
    bne 23f
    adr r12, routine
    str r10, [r12]
    add r8, r8, r8, lsr #3
23: tst r3, #0x2000
    beq 24f
    eor r8, r8, r3
24: bx lr

irq:
    stmfd sp!, {r0-r3}
    ldr r0, =0x8200
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    ldmfd sp!, {r0-r3}
    subs pc, lr, #4
    .ltorg
