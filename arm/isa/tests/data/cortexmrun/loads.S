@ A Cortex-M3 loop of long straight-line runs whose loads run on a block's own handlers in the
@ middle of the runs (outside IT, none of them a run's last): from plain RAM, from a device word
@ whose read raises external interrupt 0 on every eighth read, from a device range that refuses
@ some of its reads (precise bus faults), from SYST_CVR, and across the 64 KiB page end at
@ 0x10000 (an unaligned word and halfword, an LDM and an LDRD). The fault handler steps over the
@ 32-bit instruction that raised it. Each handler (handlers.S) counts its entries in its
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
    ldr r1, =0xE000E100             @ NVIC_ISER0: external interrupts 0 and 1
    movs r2, #3
    str r2, [r1]
    movs r0, #0
    movs r5, #0
    ldr r6, =0x20000                @ the device
    ldr r7, =0xFFF8                 @ 8 bytes below the page end
    ldr r1, =0xE000E018             @ SYST_CVR
loop:
    adds r0, #1
    str r5, [r7, #4]                @ the words on both sides of the page end
    str.w r0, [r7, #8]
    ldr r4, [r6]                    @ the device word: a line on every eighth read
    add r5, r5, r4
    ldr r4, [r1]                    @ SYST_CVR
    eor r5, r5, r4, ror #3
    ldr.w r4, [r6, #4]              @ the device word through a 32-bit form
    add r5, r5, r4
    and r3, r0, #15
    lsls r3, r3, #2
    ldr.w r4, [r6, r3]              @ bus fault on passes 4..7 mod 16 (0x20010..0x2001F)
    eor r5, r5, r4
    ldr.w r4, [r7, #6]              @ an unaligned word across the page end
    add r5, r5, r4
    ldrh.w r4, [r7, #7]             @ an unaligned halfword across it
    eor r5, r5, r4
    ldm.w r7, {r2, r3, r4, r8}      @ four words across it
    add r5, r5, r3
    eor r5, r5, r4
    add r5, r5, r8
    ldrd r2, r3, [r7, #4]           @ two words across it
    eor r5, r5, r2, ror #7
    add r5, r5, r3
    ldr r4, [r7, #4]                @ plain RAM
    ldr.w r2, [r6]                  @ the device word again
    add r5, r5, r4
    ldr r1, =0xE000E018
    sub r5, r5, r2
    movw r4, #6000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg
