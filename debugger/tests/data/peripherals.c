/* Globals that hold peripheral addresses, for register groups made from debugging information. */
#include <stdint.h>

/* The volatile qualifier sits inside the typedef, so members declared with it show it only once
   the typedef is resolved. */
typedef volatile uint32_t reg32_t;
typedef reg32_t ctrl_reg_t; /* a typedef chain */
/* Three typedef names, final_reg_t, ctrl_reg_t and reg32_t, lead to the volatile type, and
   uint32_t is a typedef again. The size stays four bytes through all of them. */
typedef ctrl_reg_t final_reg_t;

/* Bits are allocated from the lowest up: EN is bit 0, MODE bits 1 to 3, res0 bits 4 to 7 and DIV
   bits 8 to 15. The unnamed field covers bits 16 to 31 and cannot be accessed by name. */
struct ctrl_bits {
    uint32_t EN : 1;
    uint32_t MODE : 3;
    uint32_t res0 : 4;
    uint32_t DIV : 8;
    uint32_t : 16;
};

/* The member order fixes the offsets: DR 0x00, FR 0x18, ID 0x1C, CTRL 0x20, BUF 0x24, reserved
   0x28, PAIR.LO 0x2C and PAIR.HI 0x30. Adding, removing or resizing a member moves everything
   after it. */
struct uart_regs {
    reg32_t DR;
    /* Five filler words, offsets 0x04 to 0x17. Without them FR would land at 0x04. */
    uint32_t RESERVED[5];
    final_reg_t FR;
    /* Const but not volatile, unlike DR and FR. */
    const uint32_t ID;
    struct ctrl_bits CTRL;
    /* Four byte-wide elements that fill one word, so the member after them needs no padding. */
    uint8_t BUF[4];
    uint32_t reserved;
    /* The structure has no tag; its registers are reached only through the member name PAIR. */
    struct {
        reg32_t LO;
        reg32_t HI;
    } PAIR;
};

/* A list type that refers to itself. */
struct node {
    /* Following this member by type leads to struct node again without end, so an expansion of the
       type needs its own stopping rule. */
    struct node *next;
    uint32_t value;
};

/* Arrays of structures inside arrays of structures: an inner element takes 4 bytes and a block 8,
   so blocks[b].inner[i].COUNT is at 8 * b + 4 * i. */
struct timer {
    struct {
        struct {
            reg32_t COUNT;
        } inner[2];
    } blocks[2];
};

/* From uart_ptr the registers are reached by resolving a typedef, a pointer and a second typedef
   before struct uart_regs appears. */
typedef struct uart_regs uart_t;
typedef uart_t *uart_ptr;

/* The variable itself lies in initialised data and holds the base address as its value. A
   register's address is that value plus the member's offset: FR is at 0x4000C000 + 0x18 =
   0x4000C018. */
uart_ptr UART0 = (uart_ptr)0x4000C000;
struct node *LIST = (struct node *)0x20001000;
/* The last counter, blocks[1].inner[1].COUNT, is at 0x40030000 + 8 + 4 = 0x4003000C. */
struct timer *TIMER = (struct timer *)0x40030000;

/* Deeper than any register description goes. */
struct deep20 { reg32_t R; };
/* Innermost first, because a structure member needs a complete type. Each level holds just the
   next one, at offset 0, so nesting adds depth but no size. */
struct deep19 { struct deep20 N; };
struct deep18 { struct deep19 N; };
struct deep17 { struct deep18 N; };
struct deep16 { struct deep17 N; };
struct deep15 { struct deep16 N; };
struct deep14 { struct deep15 N; };
struct deep13 { struct deep14 N; };
struct deep12 { struct deep13 N; };
struct deep11 { struct deep12 N; };
struct deep10 { struct deep11 N; };
struct deep9 { struct deep10 N; };
struct deep8 { struct deep9 N; };
struct deep7 { struct deep8 N; };
struct deep6 { struct deep7 N; };
struct deep5 { struct deep6 N; };
struct deep4 { struct deep5 N; };
struct deep3 { struct deep4 N; };
struct deep2 { struct deep3 N; };
struct deep1 { struct deep2 N; };
struct deep0 { struct deep1 N; };
/* Twenty N members lead from deep0 to R in deep20. All the offsets are 0, so R is at 0x40050000
   itself. */
struct deep0 *DEEP = (struct deep0 *)0x40050000;

/* Register names far longer than any fixed buffer. */
struct L4_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx { reg32_t REG; };
/* Each of these structures wraps the previous one in a single member with a long name of its own,
   so a name joined from the whole path grows with every level. */
struct L3_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx { struct L4_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx L4_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; };
struct L2_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx { struct L3_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx L3_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; };
struct L1_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx { struct L2_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx L2_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; };
struct L0_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx { struct L1_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx L1_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; };
/* REG is at offset 0 of every level, so its address is the pointer's value, 0x40060000. */
struct L0_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx *LONG = (struct L0_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx *)0x40060000;

/* An initialised int holding 1, a plain number and not an address. */
int __private = 1;      /* no group: the name begins with "__" */
/* Without an initialiser the program file stores no bytes for it; its zero comes from clearing
   .bss at start-up. */
uint32_t zeroed;        /* no group: .bss */
const uint32_t fixed = 5; /* no group: .rodata */

int main(void)
{
    /* Every global of the unit is used here. UART0, LIST, TIMER and DEEP are dereferenced, so
       running this reads those addresses, while LONG contributes only its pointer value. The sum
       is unsigned and wraps modulo 2^32 before the cast to int. */
    return (int)(UART0->DR + LIST->value + TIMER->blocks[1].inner[1].COUNT + DEEP->N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.N.R
                 + (uint32_t)__private + zeroed + fixed + (uint32_t)(uintptr_t)LONG);
}
