# The gdb side of the session in the consumer task, on qemu-system-arm (the check connects
# first): the same stop, value, call stacks and steps as session.js.
break app.c:@LINE@
continue
print/d v
bt
next
bt
next
bt
kill
quit
