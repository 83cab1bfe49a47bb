/* Features: one used, the others dropped by --gc-sections (their rows stay at address 0). */
int feature_dropped_a(int n)
{
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += i * i;
    return s;
}

int feature_dropped_b(int n)
{
    return n * 3 + 1;
}

int feature_used(int n)
{
    return n * 2 + 1;
}

int feature_dropped_c(int a, int b)
{
    if (a > b)
        return a - b;
    return b - a;
}
