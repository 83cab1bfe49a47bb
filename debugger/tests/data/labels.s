@ Code known only by its ELF symbols (assembled with line information but no DWARF functions):
@ global and local labels without a type or size, a function with a type and a size and a label
@ inside it, code after that function's end that no symbol covers, and a Thumb function. The
@ tests stop inside each (at offsets from the symbols: a label of their own would name the code
@ there) and name it as gdb's backtrace does.
    .syntax unified
    .arm
    .section .vectors, "ax"
    .global _start
_start:
    b reset
    .rept 7
    b .
    .endr

    .text
reset:
    ldr sp, =stack_top
    bl worker
    bl sized
    bl .Lafter_sized
    ldr r0, =thumb_func + 1
    mov lr, pc
    bx r0
    .global finished
finished:
    b finished

@ A global label: no type, no size. Stopped at worker + 4.
    .global worker
worker:
    mov r0, #3
    nop
@ A local label (in the symbol table, not global). Stopped at inner + 4.
inner:
    subs r0, r0, #1
    cmp r0, #0
    bne inner
    bx lr

@ A function with a type and a size, and a label inside it. Stopped at sized + 12, past the
@ label.
    .type sized, %function
sized:
    mov r1, #1
    nop
sized_label:
    nop
    add r1, r1, #1
    bx lr
    .size sized, . - sized
@ Past the sized function's end, before any other symbol. Stopped at after_end - 8.
.Lafter_sized:
    nop
    nop
    bx lr
    .global after_end
after_end:
    nop

@ A Thumb function. Stopped at thumb_func + 2.
    .thumb
    .type thumb_func, %function
    .thumb_func
thumb_func:
    movs r2, #1
    adds r2, r2, #1
    bx lr
    .size thumb_func, . - thumb_func

    .bss
    .align 3
    .space 512
stack_top:
