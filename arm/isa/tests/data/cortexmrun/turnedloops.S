@ Cortex-M3 loops of one block whose turns run in one call while they go on. A bitwise CRC's bit
@ loop (SBFX, a run of BICs, EOR by LSR #1, SUBS #1, BNE) and its kin: UBFX, ADD, SUB, ORR by LSL
@ and ASR, SUBS.W, counts to BHI, BPL and BCS, from one turn to hundreds. A sieve's scan for the
@ next byte not struck out (ADDS index; CMP.W, BEQ out; MOV copy; ADDS pointer; LDRB through the
@ copy; CMP, BNE back) and its kin: LDRH.W, LDRSB.W and LDR.W, the exit under CS and GE, the
@ branch back under HI, GE and EQ, loads that leave plain memory (the NVIC's priority bytes, a
@ range that raises a bus fault on every access (beyond the pages reached inline), a device that raises a line on every eighth
@ read). The flags the loops leave are read after them (MRS, ADC). Beside them near misses: an
@ operation on another register, a result into another register, an instruction between, a
@ load through the pointer. An insertion sort's inner loop (SUBS; LDR.W back; CMP, BCS out;
@ STR.W post-indexed back; CMP, BEQ out; MOV; B back) over 2 to 17 words, and its kin under BGE
@ and BCC (the pointer in lr), walked down over a device's words and onto words that refuse
@ every access, and over code that runs; beside it near misses, the store through another
@ register, the position counted up. Each pass folds its results into r4 and stores it.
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
    @ An insertion sort of 2 to 17 words of 0..15 (equal keys) at 0x8400, its inner loop as
    @ the compiler makes it (SUBS position; LDR.W back; CMP key, BCS out; STR.W post-indexed
    @ back; CMP, BEQ out; MOV; B back); the flags read where either exit leaves.
    ldr r7, =1664525
    ldr r8, =1013904223
    ubfx r10, r9, #19, #4
    adds r10, #2
    ldr ip, =0x8400
    movs r3, #0
    mov r2, r9
sfill:
    mla r2, r2, r7, r8
    lsr r1, r2, #28
    str.w r1, [ip, r3, lsl #2]
    adds r3, #1
    cmp r3, r10
    bne sfill
    movs r3, #1
    mov r7, ip
souter:
    ldr.w r1, [r7, #4]!
    mov r8, r7
    mov r2, r3
sinner:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs splace
    str.w r6, [r8], #-4
    cmp r5, #0
    beq splace0
    mov r2, r5
    b sinner
splace0:
    mov r2, r5
splace:
    mrs r0, apsr
    add r4, r4, r0
    str.w r1, [ip, r2, lsl #2]
    adds r3, #1
    cmp r3, r10
    bne souter
    @ Signed words (BGE out), the position's end under CC (CMP #1), the pointer in lr.
    ldr r7, =1664525
    ldr r8, =1013904223
    movs r3, #0
    mov r2, r9
sfill2:
    mla r2, r2, r7, r8
    asr r1, r2, #27
    str.w r1, [ip, r3, lsl #2]
    adds r3, #1
    cmp r3, r10
    bne sfill2
    movs r3, #1
    mov r7, ip
souter2:
    ldr.w r1, [r7, #4]!
    mov lr, r7
    mov r2, r3
sinner2:
    subs r5, r2, #1
    ldr.w r6, [lr, #-4]
    cmp r1, r6
    bge splace2
    str.w r6, [lr], #-4
    cmp r5, #1
    bcc splace02
    mov r2, r5
    b sinner2
splace02:
    mov r2, r5
splace2:
    adc r4, r4, r2
    str.w r1, [ip, r2, lsl #2]
    adds r3, #1
    cmp r3, r10
    bne souter2
    @ Both sorts' words folded in.
    movs r3, #0
sfold:
    ldr.w r1, [ip, r3, lsl #2]
    add r4, r1, r4, lsl #1
    adds r3, #1
    cmp r3, r10
    bne sfold
    add r4, r4, r5
    add r4, r4, r6
    add r4, r4, r8
    add r4, r4, lr
    @ The inner loop walking down with a key of 0 over words of 9: from the device's page
    @ (through the interface) over its words (a line on every eighth read) into the page below;
    @ then from right above its 16 bytes that refuse every access, the first load a bus fault
    @ (skipped: the value before it, 0, leaves at once).
    ldr r7, =0x1FFC0
    ldr r3, =0x20010
    movs r0, #9
swipe:
    str r0, [r7], #4
    cmp r7, r3
    bne swipe
    add r7, #16
    add r3, #0x30
swipe2:
    str r0, [r7], #4
    cmp r7, r3
    bne swipe2
    movs r1, #0
    ldr r8, =0x2000C
    movs r2, #30
swalk:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs swalked
    str.w r6, [r8], #-4
    cmp r5, #0
    beq swalked
    mov r2, r5
    b swalk
swalked:
    mrs r0, apsr
    add r4, r4, r0
    add r4, r4, r2
    add r4, r4, r6
    add r4, r4, r8
    ldr r8, =0x20020
    movs r2, #7
    movs r6, #0
swalk2:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs swalked2
    str.w r6, [r8], #-4
    cmp r5, #0
    beq swalked2
    mov r2, r5
    b swalk2
swalked2:
    mrs r0, apsr
    add r4, r4, r0
    add r4, r4, r2
    add r4, r4, r8
    @ From the page above the device's (reached inline) down onto the 16 bytes at the end of
    @ the device's page, which refuse every access: turns inline, then the load a bus fault
    @ right after them (skipped), with the flags as the APSR write before the loop left them
    @ (all set) but for what the turns wrote; the frame's xPSR, below sp, read after it.
    ldr r7, =0x30000
    movs r0, #9
    str r0, [r7]
    str r0, [r7, #4]
    str r0, [r7, #8]
    str r0, [r7, #12]
    ldr r8, =0x30010
    movs r1, #0
    movs r2, #30
    mov r0, #0xF8000000
    msr apsr_nzcvq, r0
sdrop:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs sdropped
    str.w r6, [r8], #-4
    cmp r5, #0
    beq sdropped
    mov r2, r5
    b sdrop
sdropped:
    ldr r0, [sp, #-4]
    add r4, r4, r0
    ldr r0, [sp, #-8]
    add r4, r4, r0
    add r4, r4, r2
    add r4, r4, r5
    add r4, r4, r8
    @ The words written 0 again, as the scans above find them.
    ldr r7, =0x1FFC0
    ldr r3, =0x20010
    movs r0, #0
sclear:
    str r0, [r7], #4
    cmp r7, r3
    bne sclear
    add r7, #16
    add r3, #0x30
sclear2:
    str r0, [r7], #4
    cmp r7, r3
    bne sclear2
    @ The inner loop's stores over code that runs: the word below moved up over spatched
    @ (its store leaves plain memory: the code is watched), which then returns 2, not 1.
    bl spatched
    add r4, r4, r0
    ldr r8, =spatched
    movs r1, #0
    movs r2, #2
spatch:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs spatchdone
    str.w r6, [r8], #-4
    cmp r5, #0
    beq spatchdone
    mov r2, r5
    b spatch
spatchdone:
    bl spatched
    add r4, r4, r0
    ldr r8, =swords
    ldr r0, =0x47702003
    str r0, [r8]
    ldr r0, =0x47702002
    str r0, [r8, #4]
    ldr r0, =0x47702001
    str r0, [r8, #8]
    @ Near miss: the store through another register than the load's.
    mov r8, ip
    add r8, #64
    mov r7, r8
    movs r2, #12
    movs r1, #0
smiss:
    subs r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs smissed
    str.w r6, [r7], #-4
    cmp r5, #0
    beq smissed
    mov r2, r5
    b smiss
smissed:
    add r4, r4, r5
    add r4, r4, r7
    @ Near miss: the position counted up (ADDS), over words of 9 below 0x84C0 to its end at 6.
    mov r8, ip
    add r8, #0xC0
    movs r0, #9
    movs r3, #8
sfill3:
    str r0, [r8, #-4]!
    subs r3, #1
    bne sfill3
    add r8, #32
    movs r2, #0
supward:
    adds r5, r2, #1
    ldr.w r6, [r8, #-4]
    cmp r1, r6
    bcs supwarded
    str.w r6, [r8], #-4
    cmp r5, #6
    beq supwarded
    mov r2, r5
    b supward
supwarded:
    mrs r0, apsr
    add r4, r4, r0
    add r4, r4, r2
    add r4, r4, r5
    add r4, r4, r8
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
    .balign 4
swords:
    .word 0x47702003                @ movs r0, #3; bx lr
    .word 0x47702002                @ movs r0, #2; bx lr
    .thumb_func
spatched:
    movs r0, #1
    bx lr
