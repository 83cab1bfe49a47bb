@ Cortex-M3 loops whose blocks hold forward conditional branches that need not end them: B<c>
@ (16- and 32-bit), CBZ and CBNZ, one right before a block's tail, one right before a tail
@ fused with its compare; branches taken seldom and branches taken on most turns; conditions
@ on flags written several instructions back, and by MOVS (N and Z only, C from the CMP before
@ it); a loop of one block that reads the carry of the compare ending its turn before. A block
@ with such branches that stores to ICSR (pending PendSV), reads the device (a line
@ on every eighth read) and faults on a read (the handler steps over it) on some passes.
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
    movs r4, #0
    ldr r6, =0x20000                @ the device
    ldr r7, =0x8100                 @ plain data
    ldr r8, =0xE000ED04             @ ICSR
pass:
    @ Out of the loop on one turn in sixteen, else 20 turns.
    movs r1, #20
    mov r2, r0
rare:
    adds r2, #1
    and r3, r2, #15
    cmp r3, #15
    beq rareout
    adds r4, r4, r3
    strb r4, [r7, r3]
    subs r1, #1
    bne rare
rareout:
    @ A 32-bit branch over an addition on every other turn.
    movs r1, #16
often:
    tst r1, #1
    bne.w oftenodd
    adds r4, #3
oftenodd:
    subs r1, #1
    bne often
    @ CBZ on one turn in four; CBNZ right before an unconditional tail, on all turns but one.
    movs r1, #12
zeros:
    and r2, r1, #3
    cbz r2, 1f
    add r4, r4, r2
1:  subs r1, #1
    cbnz r1, 2f
    b zerosdone
2:  b zeros
zerosdone:
    @ BEQ right before a SUBS and BNE that end the block together, taken on one turn.
    movs r1, #20
texit:
    adds r4, r4, r1
    cmp r1, #10
    beq 3f
    subs r1, #1
    bne texit
    b 4f
3:  subs r1, #1
    b texit
4:
    @ BCC on the carry of a CMP two instructions back, with a MOVS (N and Z only) between;
    @ BMI on the MOVS's N.
    movs r1, #16
flagsl:
    cmp r1, #8
    movs r2, r1
    add r3, r2, #5
    bcc 5f
    bmi 5f
    adds r4, r4, r3
5:  subs r1, #1
    bne flagsl
    @ A loop of one block whose ADC reads the carry its CMP and BNE left on the turn before (0;
    @ 1 from the SUBS before the loop on the first turn): the tail that turns the block again
    @ writes the flags.
    movs r1, #0
    mov r2, r0
adcl:
    adc r2, r2, #0
    add r2, r2, r1, lsl #3
    adds r1, #1
    cmp r1, #16
    bne adcl
    add r4, r4, r2
    @ PendSV pended by a store on one pass in eight, a device read on every pass, a bus fault
    @ on another pass in eight, each in a block that goes on after a branch.
    and r1, r0, #7
    cmp r1, #3
    bne 6f
    mov r2, #0x10000000             @ PENDSVSET
    str r2, [r8]
6:  ldr r3, [r6]
    add r4, r4, r3
    cmp r1, #5
    bne 7f
    ldr.w r3, [r6, #16]             @ a bus fault: the handler steps over it
7:  add r4, r4, r1
    str r4, [r7, #64]
    adds r0, #1
    movw r1, #2000
    cmp r0, r1
    blo.w pass
    bkpt #0
    .ltorg
