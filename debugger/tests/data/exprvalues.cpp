// Initialised globals of C++ kinds: classes with a base class, a static member, a reference,
// a namespace variable and a scoped enumeration.
#include <stdint.h>

struct Base {
    int id;
    short weight;
};

namespace shapes {

enum class Kind : uint8_t { Circle = 1, Square = 4, Blob = 9 };

struct Shape : Base {
    Kind kind;
    int sides[4];
    static int count;
    int area() const { return sides[0] * sides[1]; }
};

int Shape::count = 17;
int limit = 99;

} // namespace shapes

class Holder
{
public:
    int first;
    unsigned second;
    shapes::Shape shape;
    int value() const
    {
        return first + int(second); // the frame tests stop here
    }
};

shapes::Shape square = {{7, -3}, shapes::Kind::Square, {2, 2, 2, 2}};
Holder holder = {-1, 2u, {{8, 9}, shapes::Kind::Blob, {5, 6, 7, 8}}};
Holder *pholder = &holder;
shapes::Shape shelf[4] = {{{1, 10}, shapes::Kind::Circle, {1, 0, 0, 0}},
                          {{2, -20}, shapes::Kind::Square, {4, 4, 4, 4}},
                          {{3, 30}, shapes::Kind::Blob, {9, 8, 7, 6}},
                          {{-4, -40}, shapes::Kind(3), {-1, -2, -3, -4}}};
Holder holders[2] = {{10, 20u, {{30, 40}, shapes::Kind::Circle, {50, 60, 70, 80}}},
                     {-10, 4000000000u, {{-30, -40}, shapes::Kind::Blob, {-50, -60, -70, -80}}}};
long long big = -9000000000LL;
unsigned char small = 250;
bool yes = true;
int numbers[5] = {5, 4, 3, 2, 1};
int &second_number = numbers[1];
const shapes::Shape *pshape = &square;

int main()
{
    return holder.value() + square.area() + shapes::Shape::count + shapes::limit + second_number;
}
