// gcclib::demangle against c++filt: GNU v3 names, the doubled leading underscore, and C names
// that must not be read as type encodings.
#include "debugger/gcclib.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DemangleTest, NamesEqualCxxFilt)
{
    const char *const names[] = {
        "_ZN7fixture8overloadEi", "_ZN7fixture8overloadEPKcj", "_ZNK7fixture4RingIiLi4EE3sumEv",
        "_ZN7fixture5twiceIfEET_S1_", "_ZN7fixture7CounterpLEi", "_ZN7fixture7Counter7createdE",
        "_ZNSt6vectorIiSaIiEE9push_backERKi", "_ZSt4cout", "main", "_start", "_ZZ4mainE1x",
        "_Z1fv", "_ZN1AC2Ev", "_Znot_a_name",
    };
    QByteArray input;
    for (const char *n : names)
        input += QByteArray(n) + '\n';
    const QList<QByteArray> expected = fixtures::output("arm-none-eabi-c++filt", {}, input).split('\n');
    ASSERT_GE(expected.size(), qsizetype(std::size(names)));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(gcclib::demangle(names[i], false), QString::fromLatin1(expected[qsizetype(i)])) << names[i];
}

TEST(DemangleTest, DoubledUnderscoreAndCNames)
{
    EXPECT_EQ(gcclib::demangle("__ZN7fixture8overloadEi", false), gcclib::demangle("_ZN7fixture8overloadEi", false));
    EXPECT_EQ(gcclib::demangle("__ZN7fixture8overloadEi", false), "fixture::overload(int)");
    // The demangler's type mode would turn these into "int", "long long" and "int*".
    for (const char *c : {"i", "x", "Pi", "v", "counter"})
        EXPECT_EQ(gcclib::demangle(c, false), QString::fromLatin1(c));
    EXPECT_EQ(gcclib::demangle("__not_mangled", false), "__not_mangled");
}

} // namespace

// A frame names its function as gdb does: the demangled name without its parameter list.
TEST(DemangleTest, NamesWithoutParameters)
{
    struct Case {
        const char *name, *expected;
    };
    const Case cases[] = {
        {"geo::Ring<int, 4>::push(int const&)", "geo::Ring<int, 4>::push"},
        {"geo::Vec::dot(geo::Vec const&) const", "geo::Vec::dot"},
        {"scale(int&, int)", "scale"},
        {"geo::Vec2::operator+(geo::Vec2 const&) const", "geo::Vec2::operator+"},
        {"Functor::operator()(int)", "Functor::operator()"},
        {"Less::operator<(Less const&)", "Less::operator<"},
        {"Shift::operator<<=(int)", "Shift::operator<<="},
        {"f<(anonymous namespace)::T>(int)", "f<(anonymous namespace)::T>"},
        {"main", "main"},
        {"int main", "int main"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gcclib::withoutParameters(QString::fromLatin1(c.name)).toStdString(), c.expected) << c.name;
}
