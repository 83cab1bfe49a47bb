@ Writes of the status register from Thumb state on ARMv7: MRS reads the execution state bits
@ as zero, and MSR leaves them as they are, whatever the value holds in bit 5.
    .syntax unified
    .thumb
    .global entry
    .type entry, %function
entry:
    mrs r0, cpsr
    msr cpsr_c, r0          @ bit 5 clear in the value
    adds r1, r0, #1
    orr r2, r0, #0x20
    msr cpsr_fsxc, r2       @ bit 5 set in the value
    adds r1, r1, #2
    bic r3, r0, #0x80        @ I clear (F stays: its writes can be barred on some cores)
    msr cpsr_cxsf, r3       @ all fields, bit 5 clear
    mrs r4, cpsr
    movs r5, #7
    msr apsr_nzcvq, r5
    mrs r6, cpsr
    adds r6, r6, r4
    bkpt #0
