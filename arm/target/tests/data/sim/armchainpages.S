@ chainpages.S for the classic cores, in ARM state: a loop of short blocks that lead into one
@ another through branches in one 4 KiB page ("chained"), which on every eighth pass leaves for a
@ block in the next page ("detour") and comes back; "inside" and "later" lie in the middle of a
@ block of each page.
    .syntax unified
    .arm
    .text
    .global main
main:
    push {r4, lr}
    mov r0, #0
    mov r1, #0
    ldr r2, =3000
    b chained
    .ltorg

    .balign 4096
    .global chained
chained:
    add r0, r0, #1
    eor r1, r1, r0
    b 1f
1:  lsl r3, r1, #2
    .global inside
inside:
    add r1, r1, r3, lsr #5
    tst r0, #7
    bne 2f
    b detour
2:  ror r1, r1, #3
    cmp r0, r2
    bne chained
    mov r0, r1
    pop {r4, pc}

    .balign 4096
    .global detour
detour:
    add r1, r1, #3
    .global later
later:
    eor r1, r1, r0, ror #3
    add r1, r1, #1
    b 2b
