/* A function of a second file, compiled in its own folder; its
   lines are numbered as lines of app/main.c are. */

int scale = 7;

int other(int v)
{
    int w = v * scale;
    return w + 1;
}
