@ Explicit MOVW/MOVT pairs in ARM and in Thumb code, against flash and RAM symbols.
    .syntax unified
    .text
    .arm
    .align 2
    .global arm_pairs
    .type arm_pairs, %function
arm_pairs:
    movw r0, #:lower16:greeting
    movt r0, #:upper16:greeting
    movw r1, #:lower16:counter
    movt r1, #:upper16:counter
    movw r2, #:lower16:handlers + 0x7ffc
    movt r2, #:upper16:handlers + 0x7ffc
    ldr r0, [r0]
    bx lr

    .thumb
    .align 1
    .global thumb_pairs
    .type thumb_pairs, %function
    .thumb_func
thumb_pairs:
    movw r0, #:lower16:greeting
    movt r0, #:upper16:greeting
    movw r3, #:lower16:scratch
    movt r3, #:upper16:scratch
    movw r2, #:lower16:thumb_pairs
    movt r2, #:upper16:thumb_pairs
    ldr r0, [r0]
    bx lr
