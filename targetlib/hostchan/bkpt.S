@ The breakpoint transport, __do_debug_operation_bkpt(op, word): the word is stored on the stack,
@ r0 = op (with bit 7 in EABI builds), r1 = the word's address, then "bkpt 9"; the debugger's
@ breakpoint handling serves the request, writes the result over the word and resumes after
@ the breakpoint instruction. Returns the word.
#include "debugio_codes.h"
    .syntax unified
    .section .text.__do_debug_operation_bkpt, "ax", %progbits
    .global __do_debug_operation_bkpt
    .type __do_debug_operation_bkpt, %function
#ifdef __thumb__
    .thumb_func
#endif
__do_debug_operation_bkpt:
    sub sp, sp, #8
    str r1, [sp]
#ifdef __ARM_EABI__
    movs r2, #DEBUGIO_AlignmentFlag
    orrs r0, r0, r2
#endif
    mov r1, sp
#ifdef __thumb__
    .inst.n 0xBE09
#else
    .inst 0xE1200079
#endif
    ldr r0, [sp]
    add sp, sp, #8
    bx lr
    .size __do_debug_operation_bkpt, . - __do_debug_operation_bkpt
