/* A debug handler for the emulated XScale core, as the host's XScale debug interface loads it
   into the mini instruction cache at every reset: the file's first line is the vector-line
   template (word 0 becomes the branch to the handler), words 14 and 15 give the handler
   version, and the code from byte 64 on runs at the load address. It is position independent.

   The core enters it at the vector in System mode with IRQ and FIQ masked and no register
   changed; the interrupted PC and CPSR are in the core's saved-state registers (CP14 c15 c0 and
   c15 c1; a write of c15 c2 leaves debug state with them). The handler sends the 37 registers
   of the register file (r0-r15, CPSR, then the FIQ, Supervisor, Abort, IRQ and Undefined banks)
   over TX, then serves the host's commands from RX until command 14 restores them and resumes.

   TXRXCTRL (CP14 c14) read into r15 gives N = RX full, Z = overrun, C = the high-speed flag of
   the RX word, V = TX full. */
        .syntax unified
        .arm
        .text

        .macro  txwait
1:      mrc     p14, 0, APSR_nzcv, c14, c0, 0
        bvs     1b
        .endm
        .macro  tx reg
        txwait
        mcr     p14, 0, \reg, c8, c0, 0
        .endm
        .macro  rx reg
1:      mrc     p14, 0, APSR_nzcv, c14, c0, 0
        bpl     1b
        mrc     p14, 0, \reg, c9, c0, 0
        .endm
        /* Sends a register through r0 (lr is spent). */
        .macro  send reg
        mov     r0, \reg
        bl      send_r0
        .endm

/* ---- the vector-line template, unused bytes and the version ---- */
template:
        b       .                       /* replaced by the branch to the handler */
        ldr     pc, [pc, #24]           /* the classic vectors through a table at 0x20 */
        ldr     pc, [pc, #24]
        ldr     pc, [pc, #24]
        ldr     pc, [pc, #24]
        ldr     pc, [pc, #24]
        ldr     pc, [pc, #24]
        ldr     pc, [pc, #24]
        .space  24
        .word   0                       /* version flag: 0, the version word counts */
        .word   2                       /* version 2: vector synchronisation, control register */

/* ---- entry: the register file to the host ---- */
entry:
        tx      r0
        tx      r1
        mov     r1, lr
        send    r2
        send    r3
        send    r4
        send    r5
        send    r6
        send    r7
        send    r8
        send    r9
        send    r10
        send    r11
        send    r12
        send    sp
        send    r1                      /* lr */
        mrc     p14, 0, r0, c15, c0, 0  /* the interrupted PC */
        bl      send_r0
        mrc     p14, 0, r0, c15, c1, 0  /* and CPSR */
        bl      send_r0
        msr     cpsr_c, #0xD1           /* FIQ */
        mov     r1, lr
        send    r8
        send    r9
        send    r10
        send    r11
        send    r12
        send    sp
        send    r1
        mrs     r0, spsr
        bl      send_r0
        .irp    mode, 0xD3, 0xD7, 0xD2, 0xDB /* Supervisor, Abort, IRQ, Undefined */
        msr     cpsr_c, #\mode
        mov     r1, lr
        send    sp
        send    r1
        mrs     r0, spsr
        bl      send_r0
        .endr
        msr     cpsr_c, #0xDF

/* ---- the command loop ---- */
loop:
        bl      receive_r0
        cmp     r0, #15
        addls   pc, pc, r0, lsl #2
        b       loop
        b       read_words
        b       read_halfwords
        b       read_bytes
        b       write_words
        b       write_halfwords
        b       write_bytes
        b       crc
        b       set_ibcr0
        b       set_ibcr1
        b       set_dbr0
        b       set_dbr1
        b       set_dbcon
        b       set_dcsr
        b       synchronise
        b       restore
        b       control_register

/* Reads: r2 address, r3 count, r6 bits per unit; each answer word packs units from bit 0 up. */
read_words:
        mov     r6, #32
        b       read
read_halfwords:
        mov     r6, #16
        b       read
read_bytes:
        mov     r6, #8
read:
        bl      receive_r0
        mov     r2, r0
        bl      receive_r0
        movs    r3, r0
        beq     loop
1:      mov     r0, #0
        mov     r4, #0
2:      cmp     r6, #16
        ldrblo  r1, [r2], #1
        ldrheq  r1, [r2], #2
        ldrhi   r1, [r2], #4
        orr     r0, r0, r1, lsl r4
        add     r4, r4, r6
        subs    r3, r3, #1
        cmpne   r4, #32
        bne     2b
        bl      send_r0
        cmp     r3, #0
        bne     1b
        b       loop

/* Writes: the data words come by the high-speed write, every one but the last flagged; units
   are stored while the count lasts (the word write has none: all of every word). */
write_words:
        mov     r6, #32
        mvn     r3, #0
        bl      receive_r0
        mov     r2, r0
        b       write
write_halfwords:
        mov     r6, #16
        b       write_counted
write_bytes:
        mov     r6, #8
write_counted:
        bl      receive_r0
        mov     r2, r0
        bl      receive_r0
        mov     r3, r0
write:
        bl      receive_r0
        mrs     r5, cpsr                /* C (bit 29): the word's high-speed flag */
        mov     r4, #0
1:      cmp     r3, #0
        beq     2f
        cmp     r6, #16
        strblo  r0, [r2], #1
        strheq  r0, [r2], #2
        strhi   r0, [r2], #4
        mov     r0, r0, lsr r6
        sub     r3, r3, #1
        add     r4, r4, r6
        cmp     r4, #32
        bne     1b
2:      tst     r5, #0x20000000
        bne     write
        mov     r0, r2
        bl      send_r0
        b       loop

/* CRC of r3 bytes at r2: register r4 from the initial value, polynomial r5, most significant
   bit first, complemented at the end. */
crc:
        bl      receive_r0
        mov     r2, r0
        bl      receive_r0
        mov     r3, r0
        bl      receive_r0
        mov     r4, r0
        bl      receive_r0
        mov     r5, r0
        cmp     r3, #0
        beq     2f
1:      ldrb    r1, [r2], #1
        eor     r4, r4, r1, lsl #24
        mov     r7, #8
3:      movs    r4, r4, lsl #1
        eorcs   r4, r4, r5
        subs    r7, r7, #1
        bne     3b
        subs    r3, r3, #1
        bne     1b
2:      mvn     r0, r4
        bl      send_r0
        b       loop

/* The debug registers: IBCR0, IBCR1, DBR0, DBR1 and DBCON in CP15 c14, DCSR in CP14 c10. */
set_ibcr0:
        bl      receive_r0
        mcr     p15, 0, r0, c14, c8, 0
        b       loop
set_ibcr1:
        bl      receive_r0
        mcr     p15, 0, r0, c14, c9, 0
        b       loop
set_dbr0:
        bl      receive_r0
        mcr     p15, 0, r0, c14, c0, 0
        b       loop
set_dbr1:
        bl      receive_r0
        mcr     p15, 0, r0, c14, c3, 0
        b       loop
set_dbcon:
        bl      receive_r0
        mcr     p15, 0, r0, c14, c4, 0
        b       loop
set_dcsr:
        bl      receive_r0
        mcr     p14, 0, r0, c10, c0, 0
        b       loop

/* The host reloads a vector line between the token and its return. */
synchronise:
        bl      send_r0
        bl      receive_r0
        b       loop

control_register:
        mrc     p15, 0, r0, c1, c0, 0
        bl      send_r0
        b       loop

send_r0:
        tx      r0
        mov     pc, lr

/* r0 the word; C its high-speed flag. No other register changes. */
receive_r0:
        rx      r0
        mov     pc, lr

        /* The line at byte 1056 stays empty: a handler with code there has no high vectors. */
        .org    1056
        .space  32

/* ---- restore: registers 36 down to 0, then resume ---- */
restore:
        .irp    mode, 0xDB, 0xD2, 0xD7, 0xD3 /* Undefined, IRQ, Abort, Supervisor */
        msr     cpsr_c, #\mode
        bl      receive_r0
        msr     spsr_cxsf, r0
        bl      receive_r0
        mov     r1, r0
        bl      receive_r0
        mov     sp, r0
        mov     lr, r1
        .endr
        msr     cpsr_c, #0xD1           /* FIQ */
        bl      receive_r0
        msr     spsr_cxsf, r0
        bl      receive_r0
        mov     r1, r0
        .irp    reg, sp, r12, r11, r10, r9, r8
        bl      receive_r0
        mov     \reg, r0
        .endr
        mov     lr, r1
        msr     cpsr_c, #0xDF           /* System: the User bank */
        bl      receive_r0
        mcr     p14, 0, r0, c15, c1, 0  /* CPSR */
        bl      receive_r0
        mcr     p14, 0, r0, c15, c0, 0  /* PC */
        bl      receive_r0
        mov     r1, r0
        .irp    reg, sp, r12, r11, r10, r9, r8, r7, r6, r5, r4, r3, r2
        bl      receive_r0
        mov     \reg, r0
        .endr
        mov     lr, r1
        rx      r1
        rx      r0
        mcr     p14, 0, r0, c15, c2, 0  /* leave debug state */
        b       .
