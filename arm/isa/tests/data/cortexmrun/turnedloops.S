@ Cortex-M3 loops of one block whose turns run in one call while they go on. A bitwise CRC's bit
@ loop (SBFX, a run of BICs, EOR by LSR #1, SUBS #1, BNE) and its kin: UBFX, ADD, SUB, ORR by LSL
@ and ASR, SUBS.W, counts to BHI, BPL and BCS, from one turn to hundreds. A sieve's scan for the
@ next byte not struck out (ADDS index; CMP.W, BEQ out; MOV copy; ADDS pointer; LDRB through the
@ copy; CMP, BNE back) and its kin: LDRH.W, LDRSB.W and LDR.W, the exit under CS and GE, the
@ branch back under HI, GE and EQ, loads that leave plain memory (the NVIC's priority bytes, a
@ range that raises a bus fault on every access (beyond the pages reached inline), a device that raises a line on every eighth
@ read). The flags the loops leave are read after them (MRS, ADC). Beside them near misses: an
@ operation on another register, a result into another register, an instruction between, a
@ load through the pointer. Each pass folds its results into r4 and stores it.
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
    @ 256 bytes at 0x8100 from the numbers: 0 one in 16, negative one in 2.
    ldr r5, =0x8100
    movs r3, #0
    mov r2, r9
fill:
    mla r2, r2, r7, r8
    lsr r1, r2, #24
    and r1, r1, #0x87
    strb r1, [r5, r3]
    adds r3, #1
    cmp r3, #255
    bls fill
    @ The CRC's bit loop, 1 to 512 turns.
    ubfx r5, r9, #20, #9
    adds r5, #1
    mov r3, r9
    b crc
crc:
    sbfx r7, r3, #0, #1
    bic r7, r7, #0x12400000
    bic r7, r7, #0x77800
    bic r7, r7, #0x4d8
    bic r7, r7, #7
    eor r3, r7, r3, lsr #1
    subs r5, #1
    bne crc
    mrs r1, apsr
    add r4, r4, r1
    add r4, r4, r3
    add r4, r4, r7
    add r4, r4, r5
    @ UBFX, AND, ADD by LSL #2, SUBS.W by 3 while above 3 (0 to 341 turns after the first).
    ubfx r6, r9, #4, #10
    mov r3, r9
    b crc2
crc2:
    ubfx r8, r3, #3, #2
    and r8, r8, #0x5A5A5A5A
    add r3, r8, r3, lsl #2
    subs.w r6, r6, #3
    bhi crc2
    adc r4, r4, r3
    add r4, r4, r8
    add r4, r4, r6
    @ SBFX, AND, SUB by ASR #1, SUBS #2 while not negative.
    ubfx r6, r9, #14, #9
    mov r3, r9
    b crc3
crc3:
    sbfx r2, r3, #5, #3
    and r2, r2, #0x00FF00FF
    sub r3, r2, r3, asr #1
    subs r6, #2
    bpl crc3
    mrs r1, apsr
    add r4, r4, r1
    add r4, r4, r3
    add r4, r4, r6
    @ ORR by LSL #1, SUBS #1 while no borrow (the count and one more turns); AND by LSR #3.
    ubfx r6, r9, #2, #5
    mov r3, r9
    b crc4
crc4:
    ubfx r2, r3, #30, #2
    and r2, r2, #0x3
    orr r3, r2, r3, lsl #1
    subs r6, #1
    bcs crc4
    adc r4, r4, r3
    movs r6, #7
    mov r3, r9
    b crc5
crc5:
    sbfx r2, r3, #2, #20
    and r2, r2, #0xFF00
    and r3, r2, r3, lsr #3
    subs r6, #1
    bne crc5
    add r4, r4, r3
    @ Near misses: the operation on another register, its result into another register, an
    @ instruction between.
    movs r5, #9
    mov r3, r9
    mov r2, r4
    b miss1
miss1:
    sbfx r7, r3, #0, #1
    and r7, r7, #0xEDB88320 & 0xFF000000
    eor r3, r7, r2, lsr #1
    subs r5, #1
    bne miss1
    add r4, r4, r3
    movs r5, #9
    b miss2
miss2:
    sbfx r7, r3, #1, #1
    and r7, r7, #0xEDB88320 & 0xFF000000
    eor r2, r7, r3, lsr #1
    subs r5, #1
    bne miss2
    add r4, r4, r2
    movs r5, #9
    b miss3
miss3:
    sbfx r7, r3, #0, #1
    and r7, r7, #0xEDB88320 & 0xFF000000
    eor r3, r7, r3, lsr #1
    add r4, r4, #1
    subs r5, #1
    bne miss3
    add r4, r4, r3
    @ The sieve's scan: the index by 2 up to 512 (256 bytes), each zero found counted.
    movs r6, #0
    ldr r7, =0x8100 - 1
    b scan
scan:
    adds r6, #2
    cmp.w r6, #512
    beq scanned
    mov r3, r7
    adds r7, r3, #1
    ldrb r0, [r3, #1]
    cmp r0, #0
    bne scan
    adc r4, r4, r6
    b scan
scanned:
    mrs r1, apsr
    add r4, r4, r1
    add r4, r4, r7
    add r4, r4, r3
    @ Halfwords while above 0x1000, ADD.W and CMP.W, the index by 3 to 100 (CS out).
    movs r6, #0
    ldr r7, =0x8100 - 2
    b scanh
scanh:
    adds r6, #3                     @ past 100 without meeting it
    cmp r6, #100
    bcs scannedh
    mov r3, r7
    add.w r7, r3, #2
    ldrh.w r0, [r3, #2]
    cmp.w r0, #0x1000
    bhi scanh
    add r4, r4, r0
    b scanh
scannedh:
    mrs r1, apsr
    add r4, r4, r1
    add r4, r4, r7
    @ Signed bytes while not negative, the index from -40 by 7 to 60 (GE out: signed).
    mvn r6, #39
    ldr r7, =0x8100 - 1
    b scans2
scans2:
    adds r6, #7                     @ past 60 without meeting it
    cmp r6, #60
    bge scanneds2
    mov r3, r7
    adds r7, r3, #1
    ldrsb.w r0, [r3, #1]
    cmp r0, #0
    bge scans2
    add r4, r4, r0
    b scans2
scanneds2:
    mrs r1, apsr
    add r4, r4, r1
    add r4, r4, r7
    @ Loads that leave plain memory: the NVIC's priority bytes (0) while 0; bytes of 0 from the
    @ device's start, over its 16 bytes that refuse every access (a bus fault on each, its load
    @ skipped) and on; the device's words.
    movs r6, #0
    ldr r7, =0xE000E400 - 1
    b priorities
priorities:
    adds r6, #1
    cmp r6, #24
    beq prioritized
    mov r3, r7
    adds r7, r3, #1
    ldrb.w r0, [r3, #1]
    cmp r0, #0
    beq priorities
prioritized:
    add r4, r4, r7
    movs r6, #0
    movs r0, #0
    ldr r7, =0x20010 - 17
    b faults
faults:
    adds r6, #1
    cmp r6, #40
    beq faulted
    mov r3, r7
    adds r7, r3, #1
    ldrb.w r0, [r3, #1]
    cmp r0, #0
    beq faults
faulted:
    add r4, r4, r7
    movs r6, #0
    ldr r7, =0x20000 - 4
    b device
device:
    adds r6, #1
    cmp r6, #10
    beq deviced
    mov r3, r7
    add.w r7, r3, #4
    ldr.w r0, [r3, #4]
    cmp r0, #0
    bne device
deviced:
    add r4, r4, r7
    add r4, r4, r0
    @ Near miss: the load through the pointer.
    movs r6, #0
    ldr r7, =0x8100 - 1
    b scanp
scanp:
    adds r6, #2
    cmp.w r6, #512
    beq scannedp
    mov r3, r7
    adds r7, r3, #1
    ldrb r0, [r7, #1]
    cmp r0, #0
    bne scanp
    adc r4, r4, r6
    b scanp
scannedp:
    add r4, r4, r7
    ldr r1, =0x8f00
    str r4, [r1]
    @ The pass count in memory (r0 holds loaded values).
    ldr r1, =0x8f04
    ldr r0, [r1]
    adds r0, #1
    str r0, [r1]
    cmp r0, #100
    bne pass
    bkpt #0
    .ltorg
