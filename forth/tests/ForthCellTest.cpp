// The tagged cell's operators and kind rules, the stacks, the data areas and the error texts.
#include "forth/ForthCode.h"
#include "forth/ForthException.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Gives the code, a space and the message, so an error without text ends in a space, as in "-10 ".
// Exceptions of other types pass through and fail the test.
QString thrown(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ForthException &e) {
        return QString::number(e.code) + QLatin1Char(' ') + e.message;
    }
    return QStringLiteral("none");
}

TEST(ForthCell, OperatorsFollowTheKindRules)
{
    PIMemory area(QStringLiteral("BUF"));
    // Ten cells are allotted, so index 10 is the first one that the fetch and store cases below
    // must see refused.
    area.allot(10);
    PIMemory other(QStringLiteral("OTHER"));
    other.allot(10);
    const X a5(5u, &area);
    const X a0(0u, &area);
    const X b0(0u, &other);
    const X s(QStringLiteral("abc"));

    EXPECT_EQ(dot(X(7) - X(3)), "4");
    EXPECT_EQ(dot(a5 - X(1)), "#<DATA-ADDRESS BUF+4>");
    EXPECT_EQ(dot(X(2) + a5), "#<DATA-ADDRESS BUF+7>");
    EXPECT_EQ(dot(a5 - a0), "5");
    EXPECT_TRUE((a5 - a0).is_lit());
    // Address arithmetic itself raises no error when it leaves the area: 0 - 1 wraps to 2^32 - 1.
    // Bounds matter when the cell is fetched or stored.
    EXPECT_EQ(dot(a0 - X(1)), "#<DATA-ADDRESS BUF+4294967295>"); // 32-bit index arithmetic
    // The or works on the index alone: 5 | 2 is binary 101 | 010, that is 7, and the area stays
    // BUF.
    EXPECT_EQ(dot(a5 | X(2)), "#<DATA-ADDRESS BUF+7>");
    // Division truncates toward zero, so quotient and remainder fit together as -3 * 2 + -1 = -7.
    // Floored division would give -4 and 1.
    EXPECT_EQ(dot(X(-7) / X(2)), "-3");
    EXPECT_EQ(dot(X(-7) % X(2)), "-1");
    // The smallest 64-bit integer has no positive counterpart, so dividing it by -1 overflows. In
    // plain C++ that is undefined, and on common processors it traps, so the operators have to
    // treat this divisor specially.
    const X most = X((long long)std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(dot(most / X(-1)), dot(most)); // wraps instead of trapping
    EXPECT_EQ(dot(most % X(-1)), "0");
    EXPECT_EQ(dot(X((long long)std::numeric_limits<std::int64_t>::max()) + X(1)), dot(most));

    struct Case {
        const char *name;
        std::function<void()> f;
        const char *expected;
    };
    // Each operation sits in a lambda so that it throws inside thrown() and not while the table is
    // built. The codes fall into groups: -24 for a wrong kind or mix of kinds, -10 for a zero
    // divisor, -9 for something that is no usable address.
    const Case cases[] = {
        {"int plus string", [&] { (void)(X(5) + s); }, "-24 invalid operand combination"},
        {"string times int", [&] { (void)(s * X(2)); }, "-24 unrelocated literal required"},
        {"divide by zero", [&] { (void)(X(7) / X(0)); }, "-10 "},
        {"remainder by zero", [&] { (void)(X(7) % X(0)); }, "-10 "},
        {"address minus other area", [&] { (void)(a0 - b0); }, "-24 invalid operand combination"},
        {"less between areas", [&] { (void)(a0 < b0); }, "-24 invalid operand combination"},
        {"less-equal between areas", [&] { (void)(a0 <= b0); }, "-24 invalid operand combination"},
        {"float less int", [&] { (void)(X(1.0) < X(1)); }, "-24 invalid operand combination"},
        {"fetch int", [&] { (void)X(3).fetch(); }, "-9 not a data address"},
        {"code of int", [&] { (void)X(3).getCFA(); }, "-9 not a code address"},
        {"float of int", [&] { (void)X(3).flt(); }, "-24 float required"},
        {"string of int", [&] { (void)X(3).str(); }, "-24 string required"},
        {"fetch past here", [&] { (void)X(10u, &area).fetch(); }, "-9 cell fetch outside allotted region"},
        {"store past here", [&] { X(10u, &area).store(X(1)); }, "-9 cell store outside allotted region"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(thrown(c.f), QString::fromLatin1(c.expected)) << c.name;

    // Unlike the ordering operators above, equality on mismatched cells answers false and does not
    // throw. Floats and strings compare unequal even with the same contents, and addresses need
    // both the same area and the same index.
    EXPECT_TRUE(X(1) == X(1));
    EXPECT_FALSE(X(1.0) == X(1.0));
    EXPECT_FALSE(X(0) == X());
    EXPECT_FALSE(s == X(QStringLiteral("abc")));
    EXPECT_TRUE(a5 == X(5u, &area));
    EXPECT_FALSE(a0 == b0);
}

TEST(ForthCell, DotGivesThePrintedForms)
{
    PIMemory area(QStringLiteral("BUF"));
    PColonChild word;
    word.name = QStringLiteral("SQUARE");
    EXPECT_EQ(dot(X(QStringLiteral("abc"))), "abc");
    EXPECT_EQ(dot(X(0.5)), "0.5");
    EXPECT_EQ(dot(X(1e20)), "1e+20");
    // Offset 0 is left out of the printed address, where index 5 would print as BUF+5.
    EXPECT_EQ(dot(X(0u, &area)), "#<DATA-ADDRESS BUF>");
    EXPECT_EQ(dot(X(-42)), "-42");
    // A default cell prints like the integer 0, although the equality test above tells the two
    // apart.
    EXPECT_EQ(dot(X()), "0");
    EXPECT_EQ(dot(X::codeAddress(&word)), "#<CODE-ADDRESS SQUARE>");
}

// String cells share one text between copies: every copy, assignment over any kind, move and
// drop keeps the others' text intact (the sanitizer tree checks that each text is freed once).
TEST(ForthCell, StringCellsShareTheirText)
{
    X a(QStringLiteral("abc"));
    {
        X b(a);          // copy
        X c(7);
        c = b;           // an integer becomes a copy
        X d(QStringLiteral("other"));
        d = a;           // a string gives up its own text
        X e(QStringLiteral("gone"));
        e = X(1.5);      // a string becomes a float
        EXPECT_EQ(dot(e), "1.5");
        X f(std::move(b)); // b moved out: it reads as empty and is still a string cell
        EXPECT_TRUE(b.is_str());
        EXPECT_EQ(b.text(), QString());
        b = f;           // assigned again after the move
        X &same = a;
        // Going through a reference makes source and target one cell. An assignment that let go of
        // its old text before taking the new one could lose the text here.
        a = same;        // self-assignment
        EXPECT_EQ(QStringList({dot(b), dot(c), dot(d), dot(f), dot(a)}).join(QLatin1Char(' ')), "abc abc abc abc abc");
    }
    // The cells b to f were destroyed at the end of the block; the text has to survive as long as
    // a holds it.
    EXPECT_EQ(a.str(), "abc");

    // On the stack: DUP-like copies, a move out and a slot overwritten by an integer.
    Stack s;
    s.push(a);
    // pick(0) is the top cell, so this duplicates it.
    s.push(s.pick(0));
    X top = s.pop();
    // Goes into the slot the popped string has just left, while top still holds the text. One
    // string remains below, hence "abc abc 5".
    s.push(X(5));
    EXPECT_EQ(dot(top) + QLatin1Char(' ') + dot(s.pick(1)) + QLatin1Char(' ') + dot(s.pick(0)), "abc abc 5");
}

TEST(ForthCell, StacksAndAreasKeepTheirLimits)
{
    auto stack = std::make_unique<Stack>();
    // Fills the stack exactly with 0 to 511. The refused push must leave the depth at 512, and
    // cutting the depth to 1 uncovers the lowest cell, 0.
    for (int i = 0; i < 512; ++i)
        stack->push(X(i));
    EXPECT_EQ(thrown([&] { stack->push(X(1)); }), "-4 ");
    EXPECT_EQ(stack->depth(), 512);
    stack->set_depth(1);
    EXPECT_EQ(dot(stack->pick(0)), "0");
    // Picking below the bottom is -24, while popping an empty stack is -3.
    EXPECT_EQ(thrown([&] { stack->pick(1); }), "-24 ");
    stack->pop();
    EXPECT_EQ(thrown([&] { stack->pop(); }), "-3 ");

    PIMemory area(QStringLiteral("A"));
    // allot returns the address where the new cells begin, which is the mark before the move.
    EXPECT_EQ(area.allot(1).index(), 0u);
    EXPECT_EQ(thrown([&] { area.fetch(1); }), "-9 cell fetch outside allotted region");
    PIMemory big(QStringLiteral("B"));
    EXPECT_EQ(big.allot(300).index(), 0u);
    // size() counts room beyond the allotted cells: 556 after 300 were asked for. The next allot
    // still starts at 300.
    EXPECT_EQ(big.size(), 556);
    EXPECT_EQ(big.allot(1).index(), 300u);
    // The mark stands at 301 here, so adding the largest int would overflow an int; the request
    // has to be refused, not wrapped to a small or negative mark.
    EXPECT_EQ(thrown([&] { big.allot(std::numeric_limits<int>::max()); }), "-9 data space exhausted");

    ControlStack cs;
    CSOrig o1(nullptr), o2(nullptr);
    CSDest d(nullptr);
    cs.push(&o1);
    cs.push(&d);
    cs.push(&o2);
    // find takes a type and a count and gives the position from the top of that many-th match.
    // From the top the entries are o2, d, o1, so the first CSOrig is at 0 and the second at 2,
    // past the CSDest.
    EXPECT_EQ(cs.find(typeid(CSOrig), 1), 0);
    EXPECT_EQ(cs.find(typeid(CSOrig), 2), 2);
    EXPECT_EQ(cs.find(typeid(CSOrig), 3), -1);
    EXPECT_EQ(thrown([&] { cs.pick(3); }), "-22 CS-PICK outside stack");
    // Starts at 3 because three entries are already in. The stack holds pointers, so the same d
    // can fill the rest.
    for (int i = 3; i < ControlStack::capacity; ++i)
        cs.push(&d);
    EXPECT_EQ(thrown([&] { cs.push(&d); }), "-22 control stack overflow");
    cs.clear();
    EXPECT_EQ(thrown([&] { cs.pop(); }), "-22 control stack underflow");
}

TEST(ForthErrors, TextsFollowTheCompositionRule)
{
    struct Case {
        int code;
        const char *message;
        const char *expected;
    };
    // The standard text comes first, then a colon and the message if there is one. The -1 row with
    // a message shows the exception, where the message stands alone. Codes without a text give
    // their number and "THROW undefined".
    const Case cases[] = {
        {-13, "FOO", "undefined word: FOO"},
        {-10, "", "divide by zero"},
        {-1, "", "abort thrown"},
        {-1, "[IF] has no matching [THEN]", "[IF] has no matching [THEN]"},
        {-2, "", "abort thrown"},
        {-99, "", "-99 THROW undefined"},
        {5, "X", "5 THROW undefined: X"},
        {-270, "SQUARE", "sealed definition: SQUARE"},
        {-30, "", "olsolescent feature"},
        {-3, "", "stack underflow"},
        {-4, "", "stack overflow"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorMessage(ForthException(c.code, QString::fromLatin1(c.message))), QString::fromLatin1(c.expected))
            << c.code;
}

TEST(ForthCode, DefinitionsSealAndKeepOneExitLabel)
{
    FSContext context;
    PColonChild *d = context.make<PColonChild>();
    d->name = QStringLiteral("SQUARE");
    context.definition = d;
    // Two exits and two closes must leave three pcodes with a single exit label at the end: both
    // exits share the label, and the second close adds nothing.
    d->exit(&context);
    d->exit(&context);
    d->close();
    d->close();
    int labels = 0;
    int length = 0;
    for (pcode *p = d->first; p; p = p->next) {
        ++length;
        labels += p == d->exitLabel;
    }
    EXPECT_EQ(length, 3);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(d->last, d->exitLabel);
    EXPECT_EQ(errorMessage(ForthException(-270, d->name)), "sealed definition: SQUARE");
    EXPECT_EQ(thrown([&] { d->addPcode(context.make<PLabel>()); }), "-270 SQUARE");
    // compile appends to context.definition, still the closed d, so it meets the same seal as the
    // direct call. With no definition set it reports -256.
    EXPECT_EQ(thrown([&] { context.compile(context.make<PLabel>()); }), "-270 SQUARE");
    context.definition = nullptr;
    EXPECT_EQ(thrown([&] { context.compile(context.make<PLabel>()); }), "-256 ");
    PColonChild foo;
    foo.name = QStringLiteral("FOO");
    EXPECT_EQ(thrown([&] { foo.getPFA(); }), "-1 FOOdoes not have a PFA");
    // Each call hands out a new number, so it can't be used to ask for the current one.
    EXPECT_EQ(foo.nextLocal(), 0);
    EXPECT_EQ(foo.nextLocal(), 1);
    EXPECT_EQ(foo.nextLocal(), 2);
    // A nonzero state means compiling; in state 0 the check throws -14.
    context.state = 1;
    EXPECT_EQ(thrown([&] { context.ensureCompilationMode(); }), "none");
    context.state = 0;
    EXPECT_EQ(thrown([&] { context.ensureCompilationMode(); }), "-14 ");
}

} // namespace
