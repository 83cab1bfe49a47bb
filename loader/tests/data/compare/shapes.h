/* Types and objects the C units share; SHADE_BLUE follows the explicit 4 and so has the value 5. */
struct point {
    int x;
    int y;
};
struct flags {
    unsigned mode : 3;
    unsigned level : 5;
    int delta : 4;
    unsigned char on;
};
union word {
    unsigned u;
    float f;
    unsigned char bytes[4];
};
enum shade { SHADE_RED, SHADE_GREEN = 4, SHADE_BLUE };

extern struct point origin;
extern volatile int sink;
int shapes_area(const struct point *corner, int scale);
