# Runs the VIC program under qemu to its end and prints its result words.
set pagination off
set confirm off
break finished
continue
printf "END %d", count
set $i = 0
while $i < count
  printf " %08x", result[$i]
  set $i = $i + 1
end
printf "\n"
quit
