/* A function defined in a header that app/main.c includes from
   another folder: its lines come from the header's entry of the
   unit's file table, through its include directory. */

static int helper(int v)
{
    int twice = v + v;
    return twice - 1;
}
