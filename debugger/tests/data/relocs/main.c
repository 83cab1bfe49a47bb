/* Data that holds addresses of flash and of RAM, in flash and in RAM, and code that loads them
   through literal pools and (with -mslow-flash-data) MOVW/MOVT pairs. */
extern int arm_pairs(void);
extern int thumb_pairs(void);

const char greeting[] = "123456789";
static const char *const names[] = {"alpha", "beta", greeting};
int counter = 7;
int *counterAddress = &counter;            /* RAM address in RAM: stays */
const char *const *nameTable = names;      /* flash address in RAM: moves */
int scratch[16];
int (*const handlers[])(void) = {arm_pairs, thumb_pairs}; /* code addresses in flash */

int main(void)
{
    int sum = 0;
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; ++i)
        sum += nameTable[i][0];
    for (unsigned i = 0; i < 2; ++i)
        sum += handlers[i]();
    scratch[counter & 15] = sum;
    return *counterAddress + sum;
}
