@ A Cortex-M3 loop whose instructions change what the core must do next: stores to ICSR that
@ pend PendSV (taken after the store, or held by PRIMASK until CPSIE), STIR writes that pend an
@ enabled external interrupt, SVC, an unaligned LDR.W under CCR.UNALIGN_TRP and an SDIV by 0
@ under CCR.DIV_0_TRP (usage faults whose handler steps over the 32-bit instruction), and
@ SysTick reprogrammed (a new reload with the counter cleared, the counter switched off and on)
@ at places that move its next zero. Each handler (handlers.S) counts its entries in its
@ own word.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    ldr r1, =0xE000ED24             @ SHCSR: usage faults enabled
    ldr r2, [r1]
    orr r2, r2, #0x40000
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
loop:
    adds r0, #1
    add r5, r5, r0, lsl #1
    eor r5, r5, r0
    str r5, [r6, #4]
    ldr r4, [r6, #4]
    and r3, r0, #63
    tst r0, #7
    bne 1f
    ldr r1, =0xE000ED04             @ ICSR.PENDSVSET
    mov r2, #0x10000000
    str r2, [r1]
    adds r5, #7
1:  cmp r3, #5
    bne 2f
    cpsid i
    ldr r1, =0xE000ED04
    mov r2, #0x10000000
    str r2, [r1]                    @ held while PRIMASK is set
    adds r5, #3
    cpsie i                         @ taken here
    adds r5, #1
2:  cmp r3, #19
    bne 3f
    svc #1
3:  cmp r3, #7
    bne 4f
    ldr.w r4, [r6, #1]              @ unaligned: usage fault
4:  cmp r3, #9
    bne 5f
    movs r2, #0
    sdiv r4, r5, r2                 @ divide by 0: usage fault
5:  cmp r3, #11
    bne 6f
    ldr r1, =0xE000E014             @ SYST_RVR, then SYST_CVR
    and r2, r0, #0x3F
    adds r2, #5
    str r2, [r1]
    str r2, [r1, #4]
6:  cmp r3, #40
    bne 7f
    ldr r1, =0xE000E010             @ SYST_CSR off, then on
    movs r2, #0
    str r2, [r1]
    adds r5, #1
    movs r2, #7
    str r2, [r1]
7:  cmp r3, #29
    bne 8f
    ldr r1, =0xE000EF00             @ STIR: external interrupt 1
    movs r2, #1
    str r2, [r1]
    adds r5, #2
8:  movw r4, #8000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg
