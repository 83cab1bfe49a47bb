/* Start-up of the outermost-frame program: the vector table, main called, then a branch (not a
   call) to exit_with, which has no call-frame information, as an assembler routine has none. */
        .syntax unified
        .thumb
        .section .vectors, "a"
        .word   _stack_top
        .word   reset_handler
        .text
        .thumb_func
        .global reset_handler
reset_handler:
        bl      main
        b       exit_with

        .thumb_func
        .global exit_with
exit_with:
        mov     r2, r0
        b       .

        .thumb_func
        .global touch
touch:
        bx      lr
