@ A loop of short blocks that lead into one another through branches in one 4 KiB page
@ ("chained"), which on every eighth pass leaves for a block in the next page ("detour") and
@ comes back; "inside" and "later" lie in the middle of a block of each page.
    .syntax unified
    .thumb
    .text
    .global main
    .thumb_func
main:
    push {r4, lr}
    movs r0, #0
    movs r1, #0
    movw r2, #3000
    b.w chained
    .ltorg

    .balign 4096
    .global chained
    .thumb_func
chained:
    adds r0, #1
    eor r1, r1, r0
    b 1f
1:  lsls r3, r1, #2
    .global inside
inside:
    add r1, r1, r3, lsr #5
    tst r0, #7
    bne 2f
    b.w detour
2:  ror r1, r1, #3
    cmp r0, r2
    bne chained
    mov r0, r1
    pop {r4, pc}

    .balign 4096
    .global detour
    .thumb_func
detour:
    adds r1, #3
    .global later
later:
    eor r1, r1, r0, ror #3
    add r1, r1, #1
    b.w 2b
