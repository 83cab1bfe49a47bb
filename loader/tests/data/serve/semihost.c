/* The hooks of the newlib semihosting build of a test program over its usual start-up code
   (linked with -Wl,--wrap=main): the monitor handles are opened before main, and newlib's exit
   finds the finaliser entry the bare start-up lacks. */
extern void initialise_monitor_handles(void);
int __real_main(void);

int __wrap_main(void)
{
    initialise_monitor_handles();
    return __real_main();
}

void _fini(void)
{
}
