// A C++ program's first needs: the standard headers, operator new and delete, virtual calls,
// the containers and strings of the C++ library.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct Shape {
    virtual ~Shape() = default;
    virtual int area() const = 0;
};
struct Square : Shape {
    explicit Square(int s) : side(s) {}
    int area() const override { return side * side; }
    int side;
};

int main()
{
    std::vector<std::unique_ptr<Shape>> shapes;
    for (int i = 1; i <= 4; ++i)
        shapes.push_back(std::make_unique<Square>(i));
    int total = 0;
    for (const auto &s : shapes)
        total += s->area();
    std::string text = "total " + std::to_string(total);
    std::printf("%s %d\n", text.c_str(), std::numeric_limits<int>::digits);
    int *block = new int[8]();
    block[7] = 3;
    std::printf("block %d\n", block[7] + block[0]);
    delete[] block;
    std::printf("shapes %u\n", unsigned(shapes.size()));
    std::exit(6);
}
