# Runs a program under qemu to `finished` and prints the 48 words of its result buffer.
set pagination off
set confirm off
break finished
continue
printf "END"
set $i = 0
while $i < 48
  printf " %08x", result[$i]
  set $i = $i + 1
end
printf "\n"
quit
