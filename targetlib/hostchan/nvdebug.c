/* The block requests: the variable arguments after op, stored next to those the caller passed on
   the stack, are the argument block. */
#include "hostchan.h"

int __do_nvdebug_operation(int op, ...)
{
    va_list ap;
    va_start(ap, op);
    /* va_list is (a structure of) the address of the first variable argument. */
    void *block = *(void **)&ap;
    int result = __do_debug_operation(op, (unsigned)block);
    va_end(ap);
    return result;
}
