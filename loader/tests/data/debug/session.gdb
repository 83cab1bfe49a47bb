# The gdb side of the debugging session: the same stops, prints (gdb's letters for the
# formats) and step as session.js, on qemu-system-arm.
set pagination off
set confirm off
target remote | exec timeout -s KILL 600 qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none -S -gdb stdio -kernel "@ELF@"
break debug.c:37
break debug.c:16
continue
print/t count
print/c count
print/d count
print/d count
print/f count
print/f count
print/f count
print/o count
print/x count
print count
print/u count
print/x count
print/x mask
print/c letter
print/f ratio
print/f precise
print/d total
info locals
continue
print/d value
print/x factor
bt
next
print/d total
kill
