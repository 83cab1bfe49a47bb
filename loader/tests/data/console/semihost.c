/* The newlib semihosting build of the console program over the test start-up code (linked with
   -Wl,--wrap=main): the monitor handles are opened before main, which gets the one argument a
   run without arguments has; newlib's exit finds the finaliser entry the bare start-up lacks. */
extern void initialise_monitor_handles(void);
int __real_main(int argc, char **argv);

int __wrap_main(void)
{
    static char name[] = "";
    static char *argv[] = {name, 0};
    initialise_monitor_handles();
    return __real_main(1, argv);
}

void _fini(void)
{
}
