#include "inc/a.h"
int main(void)
{
    int unused;
    return x + sizeof "error: not ours";
}
