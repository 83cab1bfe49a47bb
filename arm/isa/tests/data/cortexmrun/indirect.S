@ Cortex-M3 calls through a table of eight functions, each chosen by a pseudo-random number, so
@ that the call's tail leads into a different block almost every time; every 64 calls the first
@ instruction of one of them is written over (ADDS r5, #3 and ADDS r5, #4 in turn), and of
@ another every 16 calls from inside it, so that the calls must run the code as it is now.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r5, #0
    ldr r6, =table
    ldr r7, =0x0019660D
    ldr r8, =0x3C6EF35F
    movs r4, #1
    ldr r9, =fn3
    ldrh r10, [r9]                  @ adds r5, #3
    ldr r12, =fn6
    movw r11, #5000
call:
    mla r4, r7, r4, r8              @ the next pseudo-random number
    lsrs r3, r4, #29
    ldr.w r3, [r6, r3, lsl #2]
    mov r1, r4
    blx r3
    adds r0, #1
    tst r0, #63
    bne same
    ubfx r2, r0, #6, #1
    add r2, r2, r10
    strh.w r2, [r9]                 @ fn3's first instruction
same:
    cmp r0, r11
    blo call
    bkpt #0

fn0:
    add r5, r5, r1
    bx lr
fn1:
    eor r5, r5, r1, lsl #3
    bx lr
fn2:
    add r5, r5, r5, lsl #2
    add r5, r5, r1, lsr #2
    bx lr
fn3:
    adds r5, #3
    add r5, r5, r1, lsr #5
    bx lr
fn4:
    sub r5, r5, r1
    ror r5, r5, #7
    bx lr
fn5:
    bic r5, r5, #0xFF
    orr r5, r5, r1, lsr #24
    bx lr
fn6:
    adds r5, #1                     @ written over by itself: ADDS r5, #1 and #2 in turn
    and r2, r0, #15
    cmp r2, #7
    bne 1f
    ldrh r2, [r12]
    eor r2, r2, #3
    strh r2, [r12]
1:
    bx lr
fn7:
    lsrs r2, r1, #3
    add r5, r5, r2
    bx lr
    .balign 4
table:
    .word fn0 + 1, fn1 + 1, fn2 + 1, fn3 + 1, fn4 + 1, fn5 + 1, fn6 + 1, fn7 + 1
    .ltorg
