# Runs the program under qemu (started by the test through "target remote | ...") and prints,
# at every handler entry, the state the simulator comparison checks; then the result buffer.
set pagination off
set confirm off
break SVC_Handler
break PendSV_Handler
break SysTick_Handler
break UsageFault_Handler
break HardFault_Handler
break finished
set $n = 0
while $n < 32
  continue
  if $pc == finished
    printf "END"
    set $i = 0
    while $i < 24
      printf " %08x", result[$i]
      set $i = $i + 1
    end
    printf "\n"
    loop_break
  end
  printf "ENTRY pc=%08x lr=%08x xpsr=%08x sp=%08x\n", $pc, $lr, $xpsr, $sp
  printf "frame %08x %08x %08x %08x %08x %08x %08x %08x\n", *(unsigned*)$sp, *(unsigned*)($sp+4), *(unsigned*)($sp+8), *(unsigned*)($sp+12), *(unsigned*)($sp+16), *(unsigned*)($sp+20), *(unsigned*)($sp+24), *(unsigned*)($sp+28)
  printf "shcsr %08x cfsr %08x\n", *(unsigned*)0xE000ED24, *(unsigned*)0xE000ED28
  set $n = $n + 1
end
# quit ends qemu by closing its gdb pipe; a kill first could race qemu's exit and fail the
# batch with "Remote communication error" after all output was printed.
quit
