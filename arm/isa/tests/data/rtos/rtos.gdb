# Runs the kernel program under qemu to its end and prints the result buffer.
set pagination off
set confirm off
break finished
continue
printf "END"
set $i = 0
while $i < 16
  printf " %08x", result[$i]
  set $i = $i + 1
end
printf "\n"
quit
