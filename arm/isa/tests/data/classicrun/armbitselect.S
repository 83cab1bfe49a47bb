@ ARM-state bit tests with an immediate (ANDS, TST) and the conditional operation after them
@ that selects its result, on a core without Thumb-2 (ARMv5TE), on pseudo-random data so that
@ each condition passes and fails in turn: the CRC loop of one block (ANDS, MVNNE, BICs, EOR,
@ SUBS, BNE) whose test's flags nothing sees, under EQ with a MOV, without a run and with ANDs,
@ over hundreds of turns, and its near misses; the same with its flags read by an ADC or MRS
@ before the SUBS, every condition on Z, N and C with immediates whose rotation sets or clears C
@ and those that keep it, a second operation of a shifted register (RRX and ADC reading the
@ test's carry), the test's result read and written by the second, several conditional
@ operations under one test, an MRS before a compare, and a test before a B leaving the block.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r8, =0x13579BDF         @ the pseudo-random state
    ldr r10, =0x41C64E6D
    mov r9, #0
    mov r11, #0
loop:
    add r0, r0, #1
    mla r8, r10, r8, r0         @ the next pseudo-random word
    mov r1, r8
    mov r2, r8, ror #13
    @ The CRC's bit loop: the flags of the ANDS written again by the SUBS.
    mov r12, #8
1:  ands r7, r1, #1
    mvnne r7, #0
    bic r7, r7, #0x12400000
    bic r7, r7, #0x77000
    bic r7, r7, #0xCD0
    bic r7, r7, #15
    eor r1, r7, r1, lsr #1
    subs r12, r12, #1
    bne 1b
    add r9, r9, r1
    mrs r6, cpsr
    eor r11, r11, r6
    @ Under EQ with a MOV and no run, over hundreds of turns (more than one call of a chain
    @ makes), the flags read after it.
    and r12, r8, #0xFF
    add r12, r12, #300
    mov r1, r8
4:  ands r7, r1, #4
    moveq r7, #0x8C
    eor r1, r7, r1, lsr #3
    subs r12, r12, #1
    bne 4b
    mrs r6, cpsr
    eor r9, r9, r6
    add r9, r9, r1
    @ A run of ANDs, a count taken down by 2.
    mov r12, #12
    mov r1, r2
5:  ands r7, r1, #0x10
    mvnne r7, #0
    and r7, r7, #0xFF000000
    and r7, r7, #0xF000000F
    eor r1, r7, r1, lsr #1
    subs r12, r12, #2
    bne 5b
    add r9, r9, r1
    eor r9, r9, r7
    @ Near misses of the CRC's loop: the EOR of c shifted left, of another register than the
    @ test's, the test on its own register, the selection or the run on another register, a
    @ condition on C.
    mov r12, #6
    mov r1, r8
6:  ands r7, r1, #1
    mvnne r7, #0
    bic r7, r7, #0x12400000
    bic r7, r7, #0xCD0
    eor r1, r7, r1, lsl #1
    subs r12, r12, #1
    bne 6b
    add r9, r9, r1
    mov r12, #6
    mov r1, r8
    mov r6, r2
7:  ands r7, r1, #1
    mvnne r7, #0
    bic r7, r7, #0x12400000
    bic r7, r7, #0xCD0
    eor r1, r6, r1, lsr #1
    subs r12, r12, #1
    bne 7b
    add r9, r9, r1
    eor r9, r9, r7
    mov r12, #7
    mov r1, r8
8:  ands r1, r1, #1
    mvnne r1, #0
    bic r1, r1, #0x12400000
    bic r1, r1, #0xCD0
    eor r1, r1, r1, lsr #1
    subs r12, r12, #1
    bne 8b
    add r9, r9, r1
    mov r12, #6
    mov r1, r8
9:  ands r7, r1, #1
    mvnne r6, #0
    bic r7, r7, #0x12400000
    bic r7, r7, #0xCD0
    eor r1, r7, r1, lsr #1
    subs r12, r12, #1
    bne 9b
    add r9, r9, r1
    eor r9, r9, r6
    mov r12, #6
    mov r1, r8
    mov r6, r2
10: ands r7, r1, #1
    mvnne r7, #0
    bic r6, r6, #0x12400000
    bic r6, r6, #0xCD0
    eor r1, r7, r1, lsr #1
    subs r12, r12, #1
    bne 10b
    add r9, r9, r1
    eor r9, r9, r6
    mov r12, #6
    mov r1, r8
11: ands r7, r1, #1
    mvncs r7, #0
    bic r7, r7, #0x12400000
    bic r7, r7, #0xCD0
    eor r1, r7, r1, lsr #1
    subs r12, r12, #1
    bne 11b
    add r9, r9, r1
    @ The same with the test's flags read before the SUBS (ADC, MRS).
    mov r12, #5
    mov r1, r8
2:  ands r7, r1, #1
    mvnne r7, #0
    bic r7, r7, #0x12400000
    eor r1, r7, r1, lsr #1
    adc r11, r11, #0
    mrs r6, cpsr
    eor r11, r11, r6, lsr #28
    subs r12, r12, #1
    bne 2b
    add r9, r9, r1
    @ Every condition on Z, N and C: immediates whose rotation sets C (0x80000000 and others
    @ with bit 31 set), clears it (a rotated immediate with bit 31 clear) or keeps it (no
    @ rotation; the MLA's carry).
    tst r8, #0x80000000
    addmi r9, r9, #3
    adc r9, r9, #0
    ands r5, r8, #0xF0000000
    movcs r3, #7
    addcc r9, r9, r3
    tst r8, #0x3F0
    orreq r9, r9, #0x40
    mrs r6, cpsr
    eor r9, r9, r6, lsr #28
    ands r5, r8, #0xC0000003
    subpl r9, r9, #1
    rsbmi r9, r9, #0
    tst r8, #4
    eorcs r9, r9, #0x100
    adc r9, r9, r8
    ands r5, r8, #0x00FF0000
    biceq r9, r9, #0xFF
    mvnne r4, r5
    add r9, r9, r4
    @ An MRS between the selected operation and a compare that writes the flags again.
    tst r8, #0x8
    movne r3, #1
    mrs r6, cpsr
    cmp r3, r8
    eor r9, r9, r6, lsr #28
    @ A second operation of a shifted register: RRX and ADC read the test's carry.
    ands r5, r8, #0x80000001
    movne r3, r2, rrx
    adccs r3, r3, r1, lsl #2
    add r9, r9, r3
    tst r8, #0x400
    addeq r9, r9, r2, lsr #3
    rsbne r4, r1, r2, asr #2
    add r9, r9, r4
    @ The test's result read and written by the second.
    ands r5, r8, #0xFF
    addne r5, r5, r5, lsl #4
    orreq r5, r5, #0x1000
    add r9, r9, r5
    ands r4, r8, #0x10
    subne r4, r4, #1
    add r9, r9, r4, lsl #3
    @ A test before a B leaving the block, the flags read after it.
    tst r8, #0x20000
    movne r3, #0x11
    bne 3f
    mov r3, #0x22
3:  add r9, r9, r3
    mrs r6, cpsr
    eor r9, r9, r6
    ldr r4, =0x8100
    str r9, [r4]
    str r11, [r4, #4]
    b loop

    .ltorg
