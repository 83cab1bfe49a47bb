@ Hand-written table branches: TBB and TBH as the last instruction of an IT block whose
@ condition passes or fails, a PC-relative table whose first two bytes are also the instruction
@ a failed condition runs, tables reached through a register base, and indices below the base
@ and past the end of the table.
    .syntax unified
    .thumb
    .text

@ unsigned tbbInIt(unsigned index, unsigned take): with take nonzero, 10 + index (index 0-2);
@ with take zero, 0x99.
    .global tbbInIt
    .type tbbInIt, %function
    .thumb_func
tbbInIt:
    cmp r1, #0
    itt ne
    addne r0, r0, #2        @ entries 0 and 1 are the bytes of the branch below
    tbbne [pc, r0]
1:  b.n 2f                  @ what a failed condition runs next
    .byte (10f - 1b) / 2, (11f - 1b) / 2, (12f - 1b) / 2
    .align 1
2:  movs r0, #0x99
    bx lr
10: movs r0, #10
    bx lr
11: movs r0, #11
    bx lr
12: movs r0, #12
    bx lr

@ unsigned tbhRegisterBase(int index, unsigned take): with take nonzero, 0x20 + index for
@ index -1 to 2 (-1 reads the halfword below the table); with take zero, 0x77.
    .global tbhRegisterBase
    .type tbhRegisterBase, %function
    .thumb_func
tbhRegisterBase:
    ldr r2, =3f
    cmp r1, #0
    it eq
    moveq r0, #0x77
    beq 4f
    cmp r1, #0              @ flags for the IT block below: nonzero
    it ne
    tbhne [r2, r0, lsl #1]
1:  movs r0, #0x55          @ never reached: the condition passes
4:  bx lr
    .align 1
    .short (19f - 1b) / 2   @ index -1
3:  .short (20f - 1b) / 2, (21f - 1b) / 2, (22f - 1b) / 2
19: movs r0, #0x1F
    bx lr
20: movs r0, #0x20
    bx lr
21: movs r0, #0x21
    bx lr
22: movs r0, #0x22
    bx lr
    .ltorg

@ unsigned tbbRegisterBase(int index): 0x30 + index for index -1 to 3; -1 reads the byte below
@ the table and 3 the byte past its end.
    .global tbbRegisterBase
    .type tbbRegisterBase, %function
    .thumb_func
tbbRegisterBase:
    adr r1, 3f
    tbb [r1, r0]
1:  bx lr
    .align 2
    .byte (29f - 1b) / 2    @ index -1
3:  .byte (30f - 1b) / 2, (31f - 1b) / 2, (32f - 1b) / 2
    .byte (33f - 1b) / 2    @ past the end of the three-entry table
    .align 1
29: movs r0, #0x2F
    b 1b
30: movs r0, #0x30
    b 1b
31: movs r0, #0x31
    b 1b
32: movs r0, #0x32
    b 1b
33: movs r0, #0x33
    b 1b
