@ Loops of one block that turn many times, as libgcc's division routines build them on a core
@ without Thumb-2 (ARMv5TE): the loops that shift a divisor and its bit up (CMP, CMPCC, MOVCC,
@ MOVCC, BCC) and the division loop (four steps, CMP of the dividend with 0, MOVSNE of the bit,
@ MOVNE of the divisor, BNE), on pseudo-random operands of every size; the same shapes under
@ other conditions (LS, HI, CS), with two and three steps, the first by LSR, ASR moves, MOV
@ without S, a loop of several hundred turns; and near misses (another register compared,
@ moved or shifted, the divisor as the bit, another shift type, a MOVS where a MOV was, a
@ register written by another). Each loop is followed by instructions that read its flags and
@ registers. The IRQ handler counts in memory.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x2468ACE1
    mov r11, #0
pass:
    add r0, r0, #1
    @ A dividend and divisor from a pseudo-random sequence, the divisor's size varied by pass.
    ldr r4, =1103515245
    mul r10, r4, r10
    add r10, r10, #12288
    add r10, r10, #57
    mov r4, r10                 @ dividend
    and r6, r0, #31
    mov r5, r10, ror #11
    mov r5, r5, lsr r6
    orr r5, r5, #1              @ divisor
    bl udivide
    add r11, r11, r2
    eor r11, r11, r4, lsl #3
    bl flags
    @ Small dividends over the same divisor (no turn, one turn).
    and r4, r10, #7
    mov r5, r10, lsr #29
    add r5, r5, #1
    bl udivide
    add r11, r11, r2, lsl #5
    bl flags

    @ The divisor shifted up under LS (up to or equal to the bound), the second compare of a
    @ register shifted left.
    mov r1, r10, lsr #20
    orr r1, r1, #1
    mov r3, #1
    mov r6, r10, lsr #3
1:  cmp r1, #0x40000000
    cmpls r1, r6, lsl #1
    movls r1, r1, lsl #1
    movls r3, r3, lsl #1
    bls 1b
    add r11, r11, r1
    eor r11, r11, r3, lsl #2
    bl flags
    @ Under HI over a bound of 0: turns until the register's bits are shifted out or it is no
    @ longer above the other.
    mov r1, r10, lsr #4
    mov r3, #3
    mov r6, r10, lsr #9
2:  cmp r1, #0
    cmphi r1, r6
    movhi r1, r1, lsl #3
    movhi r3, r3, lsl #3
    bhi 2b
    add r11, r11, r1
    eor r11, r11, r3, ror #3
    bl flags

    @ Two steps a turn, the first by LSR, under HI after the MOVS.
    mov r4, r10, lsr #1
    mov r1, r10, lsr #12
    orr r1, r1, #0x00800000
    ldr r3, =0x00AAAAAA         @ the MOVS's carry set at each turn
    mov r2, #0
3:  cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, r1, lsr #2
    subcs r4, r4, r1, lsr #2
    orrcs r2, r2, r3, lsr #2
    cmp r4, #3
    movshi r3, r3, lsr #2
    movhi r1, r1, lsr #2
    bhi 3b
    add r11, r11, r2
    eor r11, r11, r4, lsl #9
    bl flags
    @ Three steps, ASR moves, the loop under CS after a compare with 1 and the MOVS's carry.
    mov r4, r10, lsr #2
    mov r1, r10, lsr #9
    orr r1, r1, #0x00100000
    ldr r3, =0x00924924         @ the MOVS's carry set at each turn
    mov r2, #0
4:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, r1, lsr #2
    subcs r4, r4, r1, lsr #2
    orrcs r2, r2, r3, lsr #2
    cmp r4, #1
    movscs r3, r3, asr #3
    movcs r1, r1, asr #3
    bcs 4b
    add r11, r11, r2
    eor r11, r11, r4, ror #7
    bl flags
    @ Hundreds of turns: a divisor and bit that stay (LSL #0), the first move without S, the
    @ dividend less by one a turn.
    and r4, r10, #0x3F
    add r4, r4, #260
    mov r1, #1
    mov r3, #1
    mov r2, #0
5:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, #0
    movne r3, r3, lsl #0
    movne r1, r1, lsl #0
    bne 5b
    add r11, r11, r2
    eor r11, r11, r4
    bl flags

    @ Near misses of the division loop.
    @ The compare of the quotient, not the dividend.
    mov r4, r10, lsr #3
    mov r1, r10, lsr #8
    orr r1, r1, #0x01000000
    mov r3, #0x00800000
    mov r2, #1
6:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r2, #0
    movsne r3, r3, lsr #2
    movne r1, r1, lsr #2
    bne 6b
    add r11, r11, r2
    eor r11, r11, r4, lsl #1
    bl flags
    @ The second move of the bit again, not the divisor.
    mov r4, r10, lsr #2
    mov r1, r10, lsr #8
    mov r3, #0x00800000
    mov r2, #0
7:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, #0
    movsne r3, r3, lsr #2
    movne r3, r3, lsr #2
    bne 7b
    add r11, r11, r2
    eor r11, r11, r4, lsl #2
    bl flags
    @ The divisor as the bit.
    mov r4, r10, lsr #1
    mov r1, r10, lsr #6
    orr r1, r1, #0x02000000
    mov r2, #0
8:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r1
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r1, lsr #1
    cmp r4, #0
    movsne r1, r1, lsr #2
    movne r1, r1, lsr #1
    bne 8b
    add r11, r11, r2
    eor r11, r11, r4, lsl #3
    bl flags
    @ Another shift type in the second move.
    mov r4, r10, lsr #1
    mov r1, r10, lsr #7
    orr r1, r1, #0x01000000
    mov r3, #0x00200000
    mov r2, #0
9:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, #0
    movsne r3, r3, lsr #2
    movne r1, r1, ror #2
    bne 9b
    add r11, r11, r2
    eor r11, r11, r4, lsl #4
    eor r11, r11, r1
    bl flags
    @ The first move of another register onto the bit.
    mov r4, r10, lsr #1
    mov r1, r10, lsr #7
    mov r3, #0x00200000
    mov r2, #0
10: cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, #0
    movsne r3, r1, lsr #2
    movne r1, r1, lsr #2
    bne 10b
    add r11, r11, r2
    eor r11, r11, r4, lsl #5
    eor r11, r11, r3
    bl flags
    @ The second move of the divisor into another register.
    mov r4, r10, lsr #1
    mov r1, r10, lsr #7
    orr r1, r1, #0x01000000
    ldr r3, =0x00300000
    mov r2, #0
15: cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, #0
    movsne r3, r3, lsr #2
    movne r5, r1, lsr #2
    bne 15b
    add r11, r11, r2
    eor r11, r11, r4, lsl #6
    eor r11, r11, r5
    bl flags

    @ Near misses of the loop that shifts up.
    @ The second compare of another register than the one shifted.
    mov r1, r10, lsr #24
    orr r1, r1, #1
    mov r3, #1
    mov r6, r10, lsr #2
11: cmp r1, #0x10000000
    cmpcc r3, r6
    movcc r1, r1, lsl #2
    movcc r3, r3, lsl #2
    bcc 11b
    add r11, r11, r1
    eor r11, r11, r3, lsl #6
    bl flags
    @ The compared register the one the second move shifts.
    mov r1, r10, lsr #26
    orr r1, r1, #1
    mov r3, #2
12: cmp r1, #0x10000000
    cmpcc r1, r3
    movcc r1, r1, lsl #1
    movcc r3, r3, lsl #1
    bcc 12b
    add r11, r11, r1
    eor r11, r11, r3, lsl #7
    bl flags
    @ A MOVS as the second move, whose carry the branch reads.
    mov r1, r10, lsr #25
    orr r1, r1, #1
    mov r3, r10, lsr #27
    mov r6, r10
13: cmp r1, #0x08000000
    cmpcc r1, r6
    movcc r1, r1, lsl #3
    movscc r3, r3, lsl #3
    bcc 13b
    add r11, r11, r1
    eor r11, r11, r3, lsl #8
    bl flags
    @ The first move of another register into the compared one.
    mov r1, r10, lsr #25
    orr r1, r1, #1
    mov r3, #4
    mov r6, r10
14: cmp r1, #0x08000000
    cmpcc r1, r6
    movcc r1, r3, lsl #2
    movcc r3, r3, lsl #2
    bcc 14b
    add r11, r11, r1
    eor r11, r11, r3, lsl #9
    bl flags

    ldr r4, =0x8100
    str r11, [r4]
    b pass

@ libgcc's unsigned division of r4 by r5 (r5 not 0): the quotient in r2, the remainder in r4.
udivide:
    mov r3, #1
    mov r1, r5
1:  cmp r1, #0x10000000
    cmpcc r1, r4
    movcc r1, r1, lsl #4
    movcc r3, r3, lsl #4
    bcc 1b
2:  cmp r1, #0x80000000
    cmpcc r1, r4
    movcc r1, r1, lsl #1
    movcc r3, r3, lsl #1
    bcc 2b
    mov r2, #0
3:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, r1, lsr #2
    subcs r4, r4, r1, lsr #2
    orrcs r2, r2, r3, lsr #2
    cmp r4, r1, lsr #3
    subcs r4, r4, r1, lsr #3
    orrcs r2, r2, r3, lsr #3
    cmp r4, #0
    movsne r3, r3, lsr #4
    movne r1, r1, lsr #4
    bne 3b
    bx lr

@ The flags and the loop's registers into the sum.
flags:
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r1, ror #5
    eor r11, r11, r3, ror #9
    bx lr
    .ltorg
