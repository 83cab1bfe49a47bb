@ ARM-state conditional operations without flags under the flags of a bit test just before them
@ in the same block, on a core without Thumb-2 (ARMv5TE): TST, TEQ, ANDS, EORS, ORRS, BICS,
@ MOVS and MVNS (the shifter's carry as C, RRX among them) on pseudo-random data, so that each
@ condition passes and fails in turn; after them every operation with an immediate and with a
@ shifted register (RRX, and ADC, SBC and RSC that read the carry), with the destination also
@ an operand, several under one test, a conditional operation after an unconditional one, and
@ a loop of one block whose conditional operations follow the test that ends the block before.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r8, =0x2545F491         @ the pseudo-random state
    ldr r10, =0x41C64E6D
    mov r9, #0
    mov r11, #0
loop:
    add r0, r0, #1
    mla r8, r10, r8, r0         @ the next pseudo-random word
    mov r1, r8
    mov r2, r8, ror #11
    @ TST, then operations with immediates under EQ and NE.
    tst r8, #1
    moveq r3, #5
    mvnne r3, #0
    addeq r3, r3, #0x100
    subne r3, r3, #7
    rsbeq r4, r3, #0x40
    andne r4, r3, #0xF0
    eoreq r4, r4, #0x11
    orrne r4, r4, #0x300
    biceq r4, r4, #0xF
    adcne r4, r4, #3            @ the carry of the MLA before (unchanged by TST's immediate)
    add r9, r9, r3
    eor r9, r9, r4
    @ TEQ with a shifted register, then shifted-register operations under MI and PL.
    teq r8, r2, lsl #3
    movmi r3, r1, lsl #2
    mvnpl r3, r2, lsr #5
    addmi r3, r3, r1, asr #3
    subpl r3, r3, r2, ror #9
    rsbmi r4, r3, r1, lsl #1
    eorpl r4, r3, r2
    add r9, r9, r3
    eor r9, r9, r4, ror #13
    @ ANDS and MOVS set C from the shifter: conditions on C, and RRX and ADC, SBC and RSC
    @ reading it.
    ands r5, r8, r2, lsl #7
    movcs r3, r1, rrx
    movcc r3, r2, rrx
    adccs r3, r3, r1
    sbccc r3, r3, r2
    rsccs r4, r3, r1, lsr #4
    sbccc r4, r3, #0x80
    add r9, r9, r3
    add r11, r11, r4, ror #5
    add r9, r9, r5
    movs r5, r8, lsr #9
    addcs r9, r9, #0x1000
    orrcc r9, r9, r5, lsl #2
    movs r5, r8, rrx
    bicne r9, r9, #0x30000
    eoreq r9, r9, #0x7
    adccc r9, r9, r5
    @ EORS, ORRS, BICS and MVNS with immediates, each with one conditional operation after.
    eors r5, r8, #0x80000000
    addpl r9, r9, #9
    orrs r5, r1, #0x40000000
    submi r9, r9, #3
    bics r5, r8, #0xFF
    rsbeq r9, r9, #0
    mvns r5, r8
    eormi r9, r9, r5, lsr #3
    @ A conditional operation after an unconditional one that keeps the flags.
    tst r8, #0x100
    add r6, r9, #1
    movne r6, #0x55
    add r9, r9, r6
    @ The flags of a compare (not a bit test), for the conditions that branch.
    cmp r8, r2
    movhi r6, #1
    movls r6, #2
    add r9, r9, r6
    @ A loop of one block: the test at its end, the operations under it at its start.
    mov r7, #6
    tst r8, #2
1:
    addne r9, r9, #1
    eoreq r9, r9, r7
    subs r7, r7, #1
    tst r8, r7, lsl #1
    bne 1b
    cmp r0, #0x8000
    blo loop
    bkpt #0

    .ltorg
