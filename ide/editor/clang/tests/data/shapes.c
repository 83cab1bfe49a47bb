#define SHAPE_MAX 8
#define AREA(w, h) ((w) * (h))

typedef struct shape {
    int width;
    int height;
    const char *label;
} shape_t;

static shape_t shapes[SHAPE_MAX];
static int shape_count;

int shape_area(const shape_t *s)
{
    return AREA(s->width, s->height);
}

shape_t *shape_add(int width, int height, const char *label)
{
    shape_t *s = &shapes[shape_count++];
    s->width = width;
    s->height = height;
    s->label = label;
    return s;
}

int shape_total(void)
{
    int total = 0;
    for (int i = 0; i < shape_count; ++i)
        total += shape_area(&shapes[i]);
    if (total = shape_count) total++;
    return total + shape_
}

int shape_widest(void)
{
    shape_t *s = shape_add(1, 2, "one");
    int w = s->wi
    return w + shape_area(s, 
}
