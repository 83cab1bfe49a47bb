/* Variables whose trees the debug views show: nested aggregates, a large array, a circular
   list, bit fields sharing a word, a typedef of a structure, a two-dimensional array and a
   file-scope static that is no global. */
#include <stdint.h>

struct point {
    int16_t x, y;
};

struct shape {
    char name[8];
    struct point corners[2];
    union {
        uint32_t word;
        uint8_t bytes[4];
    } colour;
    struct {
        uint8_t depth;
        struct point origin;
    } frame;
};

typedef struct item {
    int value;
    struct item *next;
} item_t;

struct flags {
    unsigned low : 3;
    unsigned mid : 6;
    signed neg : 5;
    unsigned high : 18;
};

struct ab {
    int a;
    char b[3];
};

typedef struct point point_t;

/* Declared only: exprother.c defines it. */
struct hidden_box;
extern struct hidden_box box;
struct hidden_box *opaque = &box;

enum level { LOW = 1, HIGH = 8 };

struct shape shape = {"box", {{1, 2}, {-3, -4}}, {0x11223344u}, {7, {100, -100}}};
int samples[1000] = {1, 2, 3, [999] = 999};
item_t ring[3] = {{1, &ring[1]}, {2, &ring[2]}, {3, &ring[0]}};
item_t *first = &ring[0];
struct flags flags = {5, 33, -7, 0x2AAAA};
struct ab ab = {5, {'x', 'y', 'z'}};
point_t where = {12, 34};
int matrix[2][3] = {{1, 2, 3}, {4, 5, 6}};
unsigned char narrow = 7;
enum level level = LOW;
static int hidden = 5;
const char *message = "a C string";
int *spare = &samples[1];

int counter = 1;

int bump(int counter)
{
    int local = counter + 1;
    return local; /* the frame tests stop here */
}

int main(void)
{
    return shape.frame.depth + samples[999] + first->value + flags.neg + ab.a + where.x + matrix[1][2] + narrow + level +
           hidden + message[0] + bump(counter);
}
