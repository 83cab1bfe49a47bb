@ Cortex-M3 blocks with IT blocks inside them that lead into one another: IT blocks whose
@ conditions pass and fail both ways (ITE, ITETE) over register operations and loads and stores
@ to plain memory; under IT a store to ICSR that pends PendSV in the middle of its IT block, a
@ load from the device that raises a line on every eighth read, a load from device words that
@ refuse it (a bus fault: the handler steps over it, back into the IT block), a store over an
@ instruction of the next block (which must run as written), a store to ICSR that pends
@ nothing, and a divide under IT.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    ldr r1, =0xE000ED24             @ SHCSR: bus and usage faults enabled
    ldr r2, [r1]
    orr r2, r2, #0x60000
    str r2, [r1]
    ldr r1, =0xE000E100             @ NVIC_ISER0: external interrupts 0 and 1
    movs r2, #3
    str r2, [r1]
    movs r0, #0
    movs r5, #0
    ldr r6, =0x8100                 @ plain data
    ldr r7, =0xE000ED04             @ ICSR
    ldr r8, =0x20000                @ the device
    ldr r9, =patch
    ldrh r10, [r9]                  @ adds r5, #1
    ldr r12, =0x20010               @ the device's words that refuse every access
    movw r11, #4000
loop:
    adds r0, #1
    and r3, r0, #3
    cmp r3, #2
    ite cs
    addcs r5, r5, r0
    subcc r5, r5, #3
    eor r5, r5, r0, lsl #2
    tst r0, #4
    itete ne
    ldrne r4, [r6, #4]
    streq r5, [r6, #4]
    addne r5, r5, r4
    ldreq r4, [r6, #8]
    add r5, r5, r4
    str r5, [r6, #8]
    b two
two:
    and r3, r0, #7
    cmp r3, #3
    ittt eq
    moveq r2, #0x10000000
    streq r2, [r7]                  @ ICSR.PENDSVSET on passes 3 mod 8: taken before the
    addeq r5, r5, #5                @ ADD after it, inside the IT block
    ror r5, r5, #3
    cmp r3, #6
    itt eq
    moveq r2, #0
    streq r2, [r7]                  @ ICSR, nothing pended
    eor r5, r5, r0
    b three
three:
    tst r0, #1
    itt ne
    ldrne r4, [r8]                  @ the device on odd passes (a line every eighth read)
    addne r5, r5, r4
    lsls r4, r5, #2
    add r5, r5, r4, lsr #9
    and r3, r0, #31
    cmp r3, #13
    itt eq
    ldreq.w r4, [r12]               @ a bus fault on passes 13 mod 32, stepped over
    addeq r5, r5, #9
    sub r5, r5, #1
    b four
four:
    and r1, r0, #1
    add r1, r1, r10                 @ adds r5, #1 on even passes, adds r5, #2 on odd ones
    tst r0, #2
    ite ne
    strhne.w r1, [r9]               @ over the next block's first instruction, on passes 2, 3
    addeq r5, r5, #7                @ mod 4
    eor r5, r5, r0, lsl #3
    b six
six:
    tst r0, #8
    ite ne
    addne r5, r5, r0
    udiveq r1, r5, r0               @ under IT, with no link of its own under a condition
    add r5, r5, r1
    b five
five:
patch:
    adds r5, #1
    add r5, r5, r0
    cmp r0, r11
    blo loop
    bkpt #0
    .ltorg
