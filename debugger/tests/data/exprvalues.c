/* Initialised globals of every kind a C expression over debug information meets: scalars of
   each width and sign, enumerations, bit fields, nested structures and unions, arrays of
   structures, pointers into arrays, a circular list and function pointers. */
#include <stdbool.h>
#include <stdint.h>

/* GREEN and BLUE skip values, so 1 to 4 and 6 to 8 name no enumerator. */
typedef enum { RED, GREEN = 5, BLUE = 9 } colour_t;
enum mode { MODE_OFF, MODE_ON, MODE_AUTO = 200 };

/* On the ARM EABI a to d fill the first word exactly (3 + 5 + 4 + 20 = 32). e and f share the next
   one, f starting at bit 2 of it, and g is at offset 8. */
struct bits {
    unsigned a : 3;
    unsigned b : 5;
    signed c : 4;
    unsigned d : 20;
    uint8_t e : 2;
    uint16_t f : 9;
    uint32_t g;
};

/* y ends at offset 4, so three padding bytes put z at 8 and make the size 12. */
struct inner {
    int16_t x;
    uint8_t y[3];
    int32_t z;
};

/* Little-endian views of one word: for w = 0xA1B2C3D4, h[0] is 0xC3D4, b[0] and parts.lo are 0xD4,
   and parts.hi is 0xC3. */
union word {
    uint32_t w;
    uint16_t h[2];
    uint8_t b[4];
    struct {
        uint8_t lo, hi;
    } parts;
};

struct outer {
    char tag;
    struct inner in;
    union word u;
    struct inner arr[2];
    const char *name;
    int (*fn)(int);
    colour_t colour;
    struct bits flags;
};

typedef struct node {
    int value;
    struct node *next;
} node_t;

int twice(int x)
{
    return 2 * x;
}

int thrice(int x)
{
    return 3 * x;
}

int8_t s8 = -5;
uint8_t u8 = 200;
int16_t s16 = -1234;
uint16_t u16 = 54321;
int32_t s32 = -123456789;
uint32_t u32 = 3000000000u;
int64_t s64 = -1234567890123LL;
uint64_t u64 = 0xfedcba9876543210ULL;
char ch = 'A';
signed char sch = -100;
unsigned char uch = 0xAB;
short sh = -300;
unsigned short ush = 60000;
long lg = -70000;
unsigned long ulg = 4000000000UL;
long long ll = -5000000000LL;
unsigned long long ull = 18000000000000000000ULL;
bool flag = true;
colour_t colour = BLUE;
enum mode mode = MODE_AUTO;
/* 7 is no enumerator of colour_t, so this value has only its number. */
colour_t odd_colour = (colour_t)7;
/* The first word packs to 0xABCDED8D: 5, 17 << 3, -3 as 0xD << 8, and 0xABCDE << 12. */
struct bits bits = {5, 17, -3, 0xABCDE, 2, 300, 0x12345678};
int values[10] = {10, -20, 30, -40, 50, -60, 70, -80, 90, -100};
int16_t grid[3][4] = {{1, 2, 3, 4}, {-5, -6, -7, -8}, {900, 1000, 1100, 1200}};
uint8_t cube[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
struct outer outer = {'Q', {-7, {1, 2, 3}, 77777}, {0xA1B2C3D4u}, {{11, {4, 5, 6}, -22}, {33, {7, 8, 9}, -44}},
                      "outer", twice, GREEN, {1, 2, 3, 4, 1, 5, 6}};
/* The flags reach the limits of their fields, such as 7 and -8 in c. -2147483647 - 1 spells the
   smallest int because 2147483648 alone does not fit one. The last element has a null fn. */
struct outer outers[3] = {
    {'a', {1, {1, 1, 1}, 1}, {0x01020304u}, {{2, {2, 2, 2}, 2}, {3, {3, 3, 3}, 3}}, "first", twice, RED,
     {7, 31, 7, 1, 3, 511, 1}},
    {'b', {-1, {9, 8, 7}, -1}, {0xFFFF0000u}, {{-2, {6, 5, 4}, -2}, {-3, {3, 2, 1}, -3}}, "second", thrice, BLUE,
     {0, 0, -8, 0xFFFFF, 0, 0, 2}},
    {'c', {32767, {255, 0, 255}, 2147483647}, {0x80000001u}, {{-32768, {0, 255, 0}, -2147483647 - 1}, {0, {0, 0, 0}, 0}},
     "third", 0, GREEN, {2, 16, 3, 0x80000, 2, 256, 3}},
};
/* Points inside the array, so negative indexes are valid too: pvalues[0] is -40 and pvalues[-1] is
   30. */
int *pvalues = &values[3];
int16_t *pgrid = &grid[1][1];
struct inner *pin = &outer.in;
struct outer *pouter = &outers[1];
/* The last node points back to the first: a walk along next goes 100, 200, 300, 100 and meets no
   null. */
node_t nodes[3] = {{100, &nodes[1]}, {200, &nodes[2]}, {300, &nodes[0]}};
node_t *head = &nodes[0];
int (*fnp)(int) = thrice;
const char *greeting = "hello";
char text[8] = "abc";
const int constant = 4242;
volatile uint32_t vreg = 0xCAFEF00Du;

int main(void)
{
    return twice(values[0]) + fnp(s32) + head->value;
}
