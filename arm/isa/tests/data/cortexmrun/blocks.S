@ A Cortex-M3 loop of long straight-line runs (IT instead of branches), in whose middle the
@ instructions change what the core must do next: a store to ICSR that pends PendSV on every
@ eighth pass (and writes 0 on the others), an STIR write under IT, a store to the doorbell
@ word that may raise a line, reads of SYST_CVR, SysTick reprogrammed and switched off and on
@ under IT, an unaligned LDR.W, an unaligned LDRD and an SDIV by 0 (usage faults), and loads,
@ an LDM, an LDRD and stores that reach the bus-fault region at 0xA000 now and then (bus
@ faults; the LDM's, the LDRD's and an STRD's second word). The fault handler steps over the 32-bit instruction that
@ raised it. Each handler (handlers.S) counts its entries in its
@ own word.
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
    ldr r1, =0xE000ED14             @ CCR: UNALIGN_TRP, DIV_0_TRP
    ldr r2, [r1]
    orr r2, r2, #0x18
    str r2, [r1]
    ldr r1, =0xE000E100             @ NVIC_ISER0: external interrupts 0 and 1
    movs r2, #3
    str r2, [r1]
    movs r0, #0
    movs r5, #0
    ldr r6, =0x8000
    ldr r7, =0xA000 - 8
loop:
    adds r0, #1
    add r5, r5, r0, lsl #1
    eor r5, r5, r0
    and r3, r0, #7
    cmp r3, #0
    ite eq
    moveq r2, #0x10000000           @ ICSR.PENDSVSET on every eighth pass
    movne r2, #0
    ldr r1, =0xE000ED04
    str r2, [r1]
    adds r5, r5, r3
    ror r5, r5, #3
    str r5, [r6, #4]                @ the doorbell
    ldr r4, [r6, #4]
    add r5, r5, r4, lsr #2
    and r3, r0, #15
    cmp r3, #3
    ldr r1, =0xE000EF00             @ STIR: external interrupt 1
    mov.w r2, #1
    it eq
    streq r2, [r1]
    subs r5, r5, r3
    ldr r1, =0xE000E018             @ SYST_CVR
    ldr r4, [r1]
    add r5, r5, r4
    and r3, r0, #31
    cmp r3, #5
    ite eq
    moveq r2, #1
    movne r2, #0
    ldr.w r4, [r6, r2]              @ unaligned on passes 5 mod 32: usage fault
    eor r5, r5, r4
    and r2, r0, #15
    sdiv r4, r5, r2                 @ divide by 0 on passes 0 mod 16: usage fault
    add r5, r5, r4
    and r3, r0, #63
    cmp r3, #13
    ite eq
    moveq r2, r7
    movne r2, r6
    ldr r4, [r2, #8]!               @ bus fault on passes 13 mod 64 (no write-back then)
    add r5, r5, r4, ror #5
    cmp r3, #21
    ite eq
    subeq r2, r7, #-4               @ 0x9FFC: the LDM's second word faults
    movne r2, r6
    ldm.w r2!, {r8, r9}
    add r5, r5, r8
    eor r5, r5, r9
    cmp r3, #27
    ite eq
    addeq r2, r6, #34               @ LDRD unaligned on passes 27 mod 64: usage fault
    addne r2, r6, #32
    ldrd r10, r11, [r2]
    eor r5, r5, r10
    add r5, r5, r11
    cmp r3, #45
    ite eq
    subeq r2, r7, #-4               @ 0x9FFC: the STRD's second word faults
    addne r2, r6, #40
    strd r5, r0, [r2]
    cmp r3, #50
    ite eq
    subeq r2, r7, #-4               @ 0x9FFC: the LDRD's second word faults after its
    addne r2, r6, #48               @ base write-back and first load, which are undone
    ldrd r10, r11, [r2], #8
    eor r5, r5, r10
    add r5, r5, r11
    sub r2, r2, #8
    ldr r4, [r2, #4]!               @ write-back
    add r5, r5, r4
    sub r2, r2, #4
    str r5, [r2], #8
    ldr r4, [r2, #-8]
    add r5, r5, r4, ror #3
    cmp r3, #34
    ite eq
    moveq r2, r7
    movne r2, r6
    str.w r5, [r2, #12]             @ bus fault on passes 34 mod 64
    adds r5, #1
    @ The same events through 32-bit loads and stores, which run on a block's own handlers:
    @ ICSR (PendSV on passes 4 mod 8), SYST_CVR read, the doorbell, STIR on passes 9 mod 16.
    and r3, r0, #7
    cmp r3, #4
    ite eq
    moveq r2, #0x10000000
    movne r2, #0
    ldr r1, =0xE000E000
    str.w r2, [r1, #0xD04]          @ ICSR
    ldr.w r4, [r1, #0x18]           @ SYST_CVR
    add r5, r5, r4
    add r4, r5, r0, lsl #3
    str.w r4, [r6, #4]              @ the doorbell
    ror r5, r5, #7
    and r3, r0, #15
    cmp r3, #9
    ite eq
    moveq r2, #0xF00                @ STIR: external interrupt 1
    movne r2, #0xF04
    mov.w r4, #1
    str.w r4, [r1, r2]
    ldr.w r4, [r1, #0x18]           @ SYST_CVR again
    eor r5, r5, r4
    and r3, r0, #63
    cmp r3, #11
    ldr r1, =0xE000E014             @ SYST_RVR, then SYST_CVR on passes 11 mod 64: the
    ldr r2, [r1]                    @ reload's lowest bit flipped
    eor r2, r2, #1
    itt eq
    streq r2, [r1]
    streq r2, [r1, #4]
    adds r5, #2
    cmp r3, #40
    ldr r1, =0xE000E010             @ SYST_CSR off and on again on passes 40 mod 64
    mov.w r2, #0
    it eq
    streq r2, [r1]
    add r5, r5, #1
    mov.w r2, #7
    it eq
    streq r2, [r1]
    sub r5, r5, r0
    movw r4, #6000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg
