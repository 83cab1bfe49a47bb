@ The run-time ABI's flag-setting comparisons: Z and C as "cmp" leaves them (equal: Z and C;
@ less: neither; greater or unordered: C), every core register but ip kept. One body for ARM,
@ Thumb-2 and 16-bit Thumb code.
    .syntax unified

.macro cflags name, helper, swap
    .section .text.\name, "ax", %progbits
    .global \name
    .type \name, %function
#ifdef __thumb__
    .thumb_func
#endif
\name:
    push {r0, r1, r2, r3, r4, lr}
    .if \swap == 1
    movs r4, r0
    movs r0, r1
    movs r1, r4
    .elseif \swap == 2
    movs r4, r0
    movs r0, r2
    movs r2, r4
    movs r4, r1
    movs r1, r3
    movs r3, r4
    .endif
    bl \helper
    cmp r0, #1
    ldr r4, [sp, #20]
    mov ip, r4
    pop {r0, r1, r2, r3, r4}
    add sp, sp, #4
    bx ip
    .size \name, . - \name
.endm

    cflags __aeabi_cfcmple, __fpasm_cflags32, 0
    cflags __aeabi_cfcmpeq, __fpasm_cflags32, 0
    cflags __aeabi_cfrcmple, __fpasm_cflags32, 1
    cflags __aeabi_cdcmple, __fpasm_cflags64, 0
    cflags __aeabi_cdcmpeq, __fpasm_cflags64, 0
    cflags __aeabi_cdrcmple, __fpasm_cflags64, 2
