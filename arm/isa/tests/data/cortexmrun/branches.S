@ Cortex-M3 loops whose blocks end in a compare and a branch of every form: CBZ and CBNZ,
@ CMP, CMN and TST of registers and immediates (16-bit, 32-bit, shifted registers, high
@ registers), flag-setting arithmetic before a branch, 16- and 32-bit conditional branches, an
@ addition before an unconditional branch, a multiply before a branch; some of the loops store
@ or load bytes, and each branch is taken and not taken at changing turns of its pass.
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
    ldr r6, =0x8100                 @ plain data
    movw r8, #1000
pass:
    @ CBZ out of a loop of (pass & 7) + 1 turns, which goes back by B.
    and r1, r0, #7
    adds r1, #1
down:
    add r4, r4, r1
    sub r1, r1, #1
    cbz r1, out
    b down
out:
    @ CBNZ forward, not taken on every fourth pass.
    ands r2, r0, #3
    cbnz r2, skip
    adds r4, #7
skip:
    @ Byte stores with CMP imm8 and BCC.
    movs r2, #0
fill:
    strb r0, [r6, r2]
    adds r2, r2, #3
    cmp r2, #60
    bcc fill
    @ Byte loads with a 32-bit CMP immediate and BNE.
    movs r2, #0
    movs r3, #0
sum:
    ldrb r5, [r6, r2]
    add r3, r3, r5
    add r2, r2, #1
    cmp.w r2, #57
    bne sum
    add r4, r4, r3
    @ CMN of registers and BMI.
    mvn r2, #3                      @ -4
    movs r5, #2
cmnl:
    adds r4, r4, r2
    adds r2, #1
    cmn r2, r5
    bmi cmnl
    @ TST.W immediate and a 32-bit BNE.
    mov r2, r0
tstl:
    adds r2, #1
    tst r2, #3
    bne.w tstl
    @ CMP.W of a shifted register, a 32-bit BHI, a word store.
    movs r2, #0
    lsrs r3, r0, #4
cmpw:
    add r2, r2, #3
    str r2, [r6, #64]
    cmp.w r3, r2, lsr #1
    bhi.w cmpw
    @ CMP of high registers and BLT.
    and r11, r0, #15
    mov.w r10, #0
hil:
    add r10, r10, #2
    cmp r10, r11
    blt hil
    add r4, r4, r10
    @ SUBS and BNE alone in their block.
    and r2, r0, #7
    adds r2, #1
l2:
    subs r2, #1
    bne l2
    @ A multiply before BNE; SUBS before BEQ, and an addition before B.
    and r2, r0, #3
    adds r2, #2
    movs r5, #1
mull:
    mul r5, r5, r2
    subs r2, #1
    bne mull
    add r4, r4, r5
    movs r2, #5
ub:
    subs r2, #1
    beq ubend
    adds r4, #1
    b ub
ubend:
    @ TST of registers and BEQ, both ways.
    movs r5, #1
    lsls r5, r5, #2
    tst r0, r5
    beq tsteq
    eors r4, r4, r0
tsteq:
    str r4, [r6, #68]
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
    .ltorg
