/* The DCC words and the port server the DCC transport calls, for cores with a debug
   communications channel on coprocessor 14. Both are weak: a target support library of the
   board may bring its own. The server speaks the loader command protocol: each request is a
   command word (code in bits 0-3, byte count in bits 4-31) and its arguments; data bytes travel
   four to a word, the lowest address in bits 0-7. Status 1 is success, 0 a request the server
   does not serve. The coprocessor instructions exist in ARM state only. */
#include "hostchan.h"

#if !defined(__ARM_ARCH_PROFILE) || __ARM_ARCH_PROFILE != 'M'

#define DCC_ARM __attribute__((target("arm"), noinline))

enum {
    DCC_WRITE = 0, DCC_READ = 1, DCC_FILL = 2, DCC_TERMINATE = 5, DCC_SET_PARAMETER = 7,
    DCC_TERMINATE_NO_REPLY = 10,
};

#if __ARM_ARCH >= 6
/* ARMv6 and later: the status in DSCR (c0, c1; bit 30 receive full, bit 29 transmit full), the
   data in c0, c5. */
#define DCC_STATUS "c0, c1, 0"
#define DCC_DATA "c0, c5, 0"
#define DCC_RX_FULL 0x40000000u
#define DCC_TX_FULL 0x20000000u
#else
/* ARMv4T and ARMv5: the status in c0 (bit 0 receive full, bit 1 transmit full), data in c1. */
#define DCC_STATUS "c0, c0, 0"
#define DCC_DATA "c1, c0, 0"
#define DCC_RX_FULL 1u
#define DCC_TX_FULL 2u
#endif

static DCC_ARM unsigned dcc_status(void)
{
    unsigned s;
    __asm__ volatile("mrc p14, 0, %0, " DCC_STATUS : "=r"(s));
    return s;
}

static DCC_ARM unsigned dcc_take(void)
{
    unsigned w;
    __asm__ volatile("mrc p14, 0, %0, " DCC_DATA : "=r"(w));
    return w;
}

static DCC_ARM void dcc_give(unsigned w) { __asm__ volatile("mcr p14, 0, %0, " DCC_DATA : : "r"(w)); }

static DCC_ARM unsigned dcc_read(void)
{
    while (!(dcc_status() & DCC_RX_FULL))
        ;
    return dcc_take();
}

__attribute__((weak)) DCC_ARM void targetarm_dcc_write(unsigned word)
{
    while (dcc_status() & DCC_TX_FULL)
        ;
    dcc_give(word);
}

__attribute__((weak)) DCC_ARM void targetarm_run_dcc_port_server(void)
{
    for (;;) {
        const unsigned command = dcc_read();
        const unsigned count = command >> 4;
        switch (command & 15) {
        case DCC_WRITE: {
            volatile unsigned char *p = (volatile unsigned char *)dcc_read();
            for (unsigned i = 0; i < count; i += 4) {
                const unsigned w = dcc_read();
                for (unsigned k = 0; k < 4 && i + k < count; k++)
                    p[i + k] = (unsigned char)(w >> (8 * k));
            }
            targetarm_dcc_write(1);
            break;
        }
        case DCC_READ: {
            const volatile unsigned char *p = (const volatile unsigned char *)dcc_read();
            for (unsigned i = 0; i < count; i += 4) {
                unsigned w = 0;
                for (unsigned k = 0; k < 4 && i + k < count; k++)
                    w |= (unsigned)p[i + k] << (8 * k);
                targetarm_dcc_write(w);
            }
            targetarm_dcc_write(1);
            break;
        }
        case DCC_FILL: {
            volatile unsigned char *p = (volatile unsigned char *)dcc_read();
            const unsigned char value = (unsigned char)dcc_read();
            for (unsigned i = 0; i < count; i++)
                p[i] = value;
            targetarm_dcc_write(1);
            break;
        }
        case DCC_SET_PARAMETER:
            (void)dcc_read();
            (void)dcc_read();
            targetarm_dcc_write(0);
            break;
        case DCC_TERMINATE:
            targetarm_dcc_write(1);
            return;
        case DCC_TERMINATE_NO_REPLY:
            return;
        default: {
            /* Erase, CRC and function calls are the flash loaders' business: their argument
               words are taken, so that the next request is read in step, and refused. */
            const unsigned code = command & 15;
            unsigned words = code == 9 ? 5 : (code == 3 || code == 8) ? 1 : 0;
            while (words--)
                (void)dcc_read();
            targetarm_dcc_write(0);
            break;
        }
        }
    }
}

#endif
