/* Start-up of the relocation fixture: a Cortex-M vector table, .data copied from its load
   address in flash, .bss cleared, then main. */
extern unsigned int _sidata, _sdata, _edata, _sbss, _ebss, _estack;
int main(void);

void Reset_Handler(void)
{
    unsigned int *from = &_sidata;
    for (unsigned int *to = &_sdata; to < &_edata;)
        *to++ = *from++;
    for (unsigned int *to = &_sbss; to < &_ebss;)
        *to++ = 0;
    main();
    for (;;)
        ;
}

static void Default_Handler(void)
{
    for (;;)
        ;
}

__attribute__((section(".isr_vector"), used)) void (*const vectors[])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Default_Handler, Default_Handler,
};
