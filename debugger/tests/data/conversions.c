/* Globals for the expression conversions compared with gdb: plain, signed and unsigned char,
   narrow integers and bit-fields at their largest values (arithmetic on them must promote to
   int first), integers beside floating values, and arrays of two and three dimensions. */
unsigned char uc = 255;
unsigned short us = 65535;
char c = 200;
signed char sc = -56;
short ss = -32768;
int x = 200;
int i = 2;
float f = 0.5f;
double d = 0.25;
struct flags {
    unsigned lo : 3;
    unsigned hi : 5;
    signed s : 4;
    unsigned wide : 20;
} flags = {7, 31, -8, 0xFFFFF};
int grid[2][2] = {{1, 2}, {3, 4}};
unsigned char cube[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
struct cell {
    short row[3];
    int id;
} cells[2] = {{{1, 2, 3}, 10}, {{4, 5, 6}, 20}};

int main(void)
{
    return uc + us + c + sc + ss + x + i + (int)f + (int)d + flags.lo + grid[1][1] + cube[1][1][2] + cells[1].id;
}

void reset_handler(void)
{
    main();
    for (;;) {
    }
}
