/* A second unit: a common symbol, a local label and functions another unit calls. */
int shared_common;
static const short steps[4] = {4, 3, 2, 1};

int helper_add(int a, int b)
{
    return a + b + steps[a & 3];
}

int helper_scale(int a)
{
    shared_common += a;
    return helper_add(a, a) * 3;
}
