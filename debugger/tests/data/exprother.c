/* The definition of a structure that exprtree.c knows only by its declaration. */
struct hidden_box {
    int w, h;
};

struct hidden_box box = {3, 4};
