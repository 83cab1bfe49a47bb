# Runs stacking.S under qemu: the state at the HardFault handler's entry (its frame cannot be
# read: it lies outside the memory), then the words the handler recorded.
set pagination off
set confirm off
break *HardFault_Handler
break *finished
continue
printf "ENTRY pc=%08x lr=%08x xpsr=%08x sp=%08x\n", $pc, $lr, $xpsr, $sp
printf "shcsr %08x cfsr %08x\n", *(unsigned*)0xE000ED24, *(unsigned*)0xE000ED28
continue
printf "END %08x %08x %08x\n", ((unsigned*)&result)[0], ((unsigned*)&result)[1], ((unsigned*)&result)[2]
quit
