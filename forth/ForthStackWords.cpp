// Stack and return-stack words, arithmetic, logic, comparison and floating-point words.
#include "forth/ForthWordsPrivate.h"

#include "forth/ForthFastWords.h"

#include <cmath>

using namespace forthwords;

namespace {

// ---- stack and return-stack words ----

FORTH_PRIMITIVE(PRot)
{
    // The third cell comes to the top: 1 2 3 becomes 2 3 1.
    Stack &s = ds(context);
    X x3 = s.pop();
    X x2 = s.pop();
    X x1 = s.pop();
    s.push(std::move(x2));
    s.push(std::move(x3));
    s.push(std::move(x1));
}

// The backward rotation: x1 x2 x3 -- x3 x1 x2.
FORTH_PRIMITIVE(PMinusRot)
{
    Stack &s = ds(context);
    X x3 = s.pop();
    X x2 = s.pop();
    X x1 = s.pop();
    s.push(std::move(x3));
    s.push(std::move(x1));
    s.push(std::move(x2));
}

FORTH_PRIMITIVE(PTuck)
{
    Stack &s = ds(context);
    X x2 = s.pop();
    X x1 = s.pop();
    // x2 is pushed twice, so the first push copies it and only the last may move it. The result
    // for 1 2 is 2 1 2.
    s.push(x2);
    s.push(std::move(x1));
    s.push(std::move(x2));
}

FORTH_PRIMITIVE(PPick)
{
    Stack &s = ds(context);
    const std::int64_t u = s.pop().lit();
    // The depth is read after u has been popped, so u counts from the cell below it and 0 copies
    // the top. With 10 20 30 on the stack, 2 gives 10 and 3 raises -24. The test is made in 64
    // bits, before u is narrowed to int.
    if (u < 0 || u >= s.depth())
        throw ForthException(-24);
    X x = s.pick(int(u));
    s.push(std::move(x));
}

FORTH_PRIMITIVE(PRoll)
{
    throw ForthException(-267);
}

FORTH_PRIMITIVE(PQuestionDup)
{
    Stack &s = ds(context);
    X x = s.pop();
    // Zero goes back once and anything else twice, so a following test can consume the flag
    // without leaving a zero behind.
    if (x == X(0)) {
        s.push(std::move(x));
        return;
    }
    s.push(x);
    s.push(std::move(x));
}

FORTH_PRIMITIVE(PTwoDup)
{
    Stack &s = ds(context);
    X x2 = s.pop();
    X x1 = s.pop();
    s.push(x1);
    s.push(x2);
    s.push(std::move(x1));
    s.push(std::move(x2));
}

FORTH_PRIMITIVE(PTwoOver)
{
    Stack &s = ds(context);
    // pick needs an existing cell, so the depth is checked once for both reads.
    if (s.depth() < 4)
        throw ForthException(-24);
    X x1 = s.pick(3);
    s.push(std::move(x1));
    // The index is 3 again because the push above moved x2 from place 2 to place 3. So 1 2 3 4
    // becomes 1 2 3 4 1 2.
    X x2 = s.pick(3);
    s.push(std::move(x2));
}

FORTH_PRIMITIVE(PTwoSwap)
{
    Stack &s = ds(context);
    X x4 = s.pop();
    X x3 = s.pop();
    X x2 = s.pop();
    X x1 = s.pop();
    // The pairs change places but keep their inner order: 1 2 3 4 becomes 3 4 1 2.
    s.push(std::move(x3));
    s.push(std::move(x4));
    s.push(std::move(x1));
    s.push(std::move(x2));
}

FORTH_PRIMITIVE(PDepth)
{
    // The depth is measured before the result is pushed, so the result does not count itself:
    // three cells give 3.
    ds(context).push(X(ds(context).depth()));
}

FORTH_PRIMITIVE(PToR)
{
    context->returnStack.push(ds(context).pop());
}

FORTH_PRIMITIVE(PRFrom)
{
    ds(context).push(context->returnStack.pop());
}

FORTH_PRIMITIVE(PRFetch)
{
    // pick(0) needs at least one cell, so an empty return stack raises -24 here.
    if (context->returnStack.depth() < 1)
        throw ForthException(-24);
    ds(context).push(context->returnStack.pick(0));
}

FORTH_PRIMITIVE(PTwoToR)
{
    X x2 = ds(context).pop();
    X x1 = ds(context).pop();
    // The lower cell is pushed first, so the pair lies on the return stack in the same order as on
    // the data stack. 2R> and 2R@ rely on this.
    context->returnStack.push(std::move(x1));
    context->returnStack.push(std::move(x2));
}

FORTH_PRIMITIVE(PTwoRFrom)
{
    X x2 = context->returnStack.pop();
    X x1 = context->returnStack.pop();
    ds(context).push(std::move(x1));
    ds(context).push(std::move(x2));
}

FORTH_PRIMITIVE(PTwoRFetch)
{
    if (context->returnStack.depth() < 2)
        throw ForthException(-24);
    // The return stack does not change between the two reads, so the indices are 1 and then 0,
    // unlike in 2OVER, which pushes onto the stack it reads.
    ds(context).push(context->returnStack.pick(1));
    ds(context).push(context->returnStack.pick(0));
}

// ---- arithmetic and logic ----

std::int64_t wrap(std::uint64_t v)
{
    // Callers compute in unsigned integers, where overflow wraps modulo 2^64, and convert back
    // here; overflow in signed arithmetic would be undefined. For example, 2^63 comes back as
    // -2^63.
    return std::int64_t(v);
}


// Two integers on top take the fast path (x and y their values, the result replaces them);
// everything else goes through the cell operators with their kind rules.
#define FORTH_BINARY(Class, integers, expression)                                                  \
    FORTH_PRIMITIVE(Class)                                                                         \
    {                                                                                              \
        Stack &s = ds(context);                                                                    \
        if (X *p = s.topIntegers()) {                                                              \
            const std::int64_t x = p[0].value;                                                     \
            const std::int64_t y = p[1].value;                                                     \
            p[0].value = (integers);                                                               \
            s.dropInteger();                                                                       \
            return;                                                                                \
        }                                                                                          \
        X b = s.pop();                                                                             \
        X a = s.pop();                                                                             \
        s.push(expression);                                                                        \
    }

// In each use, x and a are the lower cell and y and b the top one; the second argument serves two
// integers and the third all other cells. 6 and 3 give 2 here. Multiplication goes through wrap,
// so that a large integer product wraps instead of overflowing.
FORTH_BINARY(PAnd, x &y, a &b)
FORTH_BINARY(POr, x | y, a | b)
FORTH_BINARY(PXor, x ^ y, a ^ b)
FORTH_BINARY(PMax, x < y ? y : x, a < b ? b : a)
FORTH_BINARY(PMin, x > y ? y : x, a > b ? b : a)
FORTH_BINARY(PStar, wrap(std::uint64_t(x) * std::uint64_t(y)), a * b)

#define FORTH_DIVIDE(Class, expression)                                                            \
    FORTH_PRIMITIVE(Class)                                                                         \
    {                                                                                              \
        Stack &s = ds(context);                                                                    \
        X b = s.pop();                                                                             \
        X a = s.pop();                                                                             \
        s.push(expression);                                                                        \
    }

FORTH_DIVIDE(PSlash, a / b)
FORTH_DIVIDE(PMod, a % b)

FORTH_PRIMITIVE(PSlashMod)
{
    Stack &s = ds(context);
    X b = s.pop();
    X a = s.pop();
    // Both results are computed from the same two cells before anything is pushed. The quotient
    // ends on top: 17 5 gives 2 3.
    X remainder = a % b;
    X quotient = a / b;
    s.push(std::move(remainder));
    s.push(std::move(quotient));
}

// The quotient and remainder of x1 * x2 by x3 (a 64-bit product, truncated toward zero).
void starSlash(FSContext *context, std::int64_t &quotient, std::int64_t &remainder)
{
    Stack &s = ds(context);
    const std::int64_t x3 = s.pop().lit();
    const std::int64_t x2 = s.pop().lit();
    const std::int64_t x1 = s.pop().lit();
    // The product is cut to 64 bits before the division, so factors whose product does not fit
    // give the quotient of the wrapped value.
    const std::int64_t product = wrap(std::uint64_t(x1) * std::uint64_t(x2));
    // Integer division by zero is undefined in C++, so it is turned into -10 here. The three
    // operands have been popped by then.
    if (x3 == 0)
        throw ForthException(-10);
    // The most negative integer divided by -1 does not fit in 64 bits, and the division itself
    // would be undefined. Negating in unsigned arithmetic wraps instead: 7 3 -1 gives -21, and the
    // smallest integer gives itself.
    if (x3 == -1) {
        quotient = wrap(0 - std::uint64_t(product));
        remainder = 0;
        return;
    }
    // Truncation gives the remainder the sign of the product: -7 1 2 gives quotient -3 and
    // remainder -1.
    quotient = product / x3;
    remainder = product % x3;
}

FORTH_PRIMITIVE(PStarSlash)
{
    std::int64_t q, r;
    starSlash(context, q, r);
    ds(context).push(X((long long)q));
}

FORTH_PRIMITIVE(PStarSlashMod)
{
    std::int64_t q, r;
    starSlash(context, q, r);
    // The remainder goes below the quotient, as in /MOD: 10 3 4 leaves 2 7.
    ds(context).push(X((long long)r));
    ds(context).push(X((long long)q));
}

FORTH_PRIMITIVE(PTwoSlash)
{
    Stack &s = ds(context);
    // The shift rounds towards minus infinity, so -3 gives -2, whereas a truncating division by 2
    // would give -1.
    s.push(X((long long)(s.pop().lit() >> 1)));
}

FORTH_PRIMITIVE(PAbs)
{
    Stack &s = ds(context);
    X x = s.pop();
    // The test and the subtraction use the cell operators, so the kind of the cell decides how
    // they work. NEGATE instead reads its operand through lit().
    s.push(x < X(0) ? X(0) - x : x);
}

FORTH_PRIMITIVE(PNegate)
{
    Stack &s = ds(context);
    // Subtracting in unsigned arithmetic keeps the smallest integer defined: its negation wraps
    // back to itself.
    s.push(X((long long)wrap(0 - std::uint64_t(s.pop().lit()))));
}

FORTH_PRIMITIVE(PInvert)
{
    Stack &s = ds(context);
    // Exclusive-or with -1, which has all bits set, flips every bit: 5 becomes -6.
    s.push(s.pop() ^ X(-1));
}

FORTH_PRIMITIVE(PLShift)
{
    Stack &s = ds(context);
    const std::int64_t u = s.pop().lit();
    const std::int64_t x = s.pop().lit();
    // Shifting by 64 or more is undefined in C++, so only the low six bits of u are used: a shift
    // by 65 acts as one by 1, and 64 leaves x unchanged. The unsigned operand lets bits move
    // through the sign position.
    s.push(X((long long)wrap(std::uint64_t(x) << (u & 63))));
}

// Arithmetic: the sign is copied in.
FORTH_PRIMITIVE(PRShift)
{
    Stack &s = ds(context);
    const std::int64_t u = s.pop().lit();
    const std::int64_t x = s.pop().lit();
    // The count is masked as in LSHIFT. A negative x stays negative: -8 shifted by 1 gives -4.
    s.push(X((long long)(x >> (u & 63))));
}

// ---- comparisons ----

#define FORTH_COMPARE(Class, integers, expression)                                                 \
    FORTH_PRIMITIVE(Class)                                                                         \
    {                                                                                              \
        Stack &s = ds(context);                                                                    \
        if (X *p = s.topIntegers()) {                                                              \
            const std::int64_t x = p[0].value;                                                     \
            const std::int64_t y = p[1].value;                                                     \
            p[0].value = (integers) ? -1 : 0;                                                      \
            s.dropInteger();                                                                       \
            return;                                                                                \
        }                                                                                          \
        X b = s.pop();                                                                             \
        X a = s.pop();                                                                             \
        pushFlag(context, expression);                                                             \
    }

// The lower cell is the left operand, so 5 3 > is true. The integer path writes -1 for true, with
// all bits set, so that AND, OR and INVERT also work as logic on flags. The other two classes are
// phrased through < and ==.
FORTH_COMPARE(PGreaterThan, x > y, a > b)
FORTH_COMPARE(PGreaterEqual, !(x < y), !(a < b))
FORTH_COMPARE(PNotEquals, x != y, !(a == b))

#define FORTH_COMPARE_ZERO(Class, expression)                                                      \
    FORTH_PRIMITIVE(Class)                                                                         \
    {                                                                                              \
        X a = ds(context).pop();                                                                   \
        pushFlag(context, expression);                                                             \
    }

FORTH_COMPARE_ZERO(PZeroLess, a < X(0))
FORTH_COMPARE_ZERO(PZeroGreater, a > X(0))
FORTH_COMPARE_ZERO(PZeroGreaterEqual, !(a < X(0)))
FORTH_COMPARE_ZERO(PZeroEquals, a == X(0))
FORTH_COMPARE_ZERO(PZeroNotEquals, !(a == X(0)))

FORTH_PRIMITIVE(PULessThan)
{
    throw ForthException(-267);
}

FORTH_PRIMITIVE(PUGreaterThan)
{
    Stack &s = ds(context);
    // The casts make negative numbers the largest ones: -1 counts as 2^64-1, so -1 1 U> is true.
    const std::uint64_t u2 = std::uint64_t(s.pop().lit());
    const std::uint64_t u1 = std::uint64_t(s.pop().lit());
    pushFlag(context, u1 > u2);
}

FORTH_PRIMITIVE(PWithin)
{
    Stack &s = ds(context);
    const std::uint64_t x3 = std::uint64_t(s.pop().lit());
    const std::uint64_t x2 = std::uint64_t(s.pop().lit());
    const std::uint64_t x1 = std::uint64_t(s.pop().lit());
    // One unsigned comparison tests both ends; x2 is inside the range and x3 outside. For 5 3 8 it
    // is 2 < 5, true; for 8 3 8 it is 5 < 5, false; for 2 3 8 the left side wraps to 2^64-1,
    // false. Subtracting x2 also makes ranges across zero work: -1 -2 3 gives 1 < 5. When x2
    // equals x3 nothing is inside.
    pushFlag(context, x1 - x2 < x3 - x2);
}

// ---- floating point ----

#define FORTH_FLOAT(Class, function)                                                               \
    FORTH_PRIMITIVE(Class)                                                                         \
    {                                                                                              \
        Stack &s = ds(context);                                                                    \
        s.push(X(function(s.pop().flt())));                                                        \
    }

// These words read the operand through flt() and push the double that the library function
// returns, so FLOOR too leaves a floating-point result. The trigonometric functions take radians.
FORTH_FLOAT(PFloor, std::floor)
FORTH_FLOAT(PFSin, std::sin)
FORTH_FLOAT(PFCos, std::cos)
FORTH_FLOAT(PFTan, std::tan)

} // namespace

namespace forthwords {

void registerStackWords(FSContext *context)
{
    add<PDrop>(context, "DROP");
    add<PDup>(context, "DUP");
    add<POver>(context, "OVER");
    add<PSwap>(context, "SWAP");
    add<PRot>(context, "ROT");
    add<PMinusRot>(context, "-ROT");
    add<PNip>(context, "NIP");
    add<PTuck>(context, "TUCK");
    add<PPick>(context, "PICK");
    add<PRoll>(context, "ROLL");
    add<PQuestionDup>(context, "?DUP");
    add<PTwoDrop>(context, "2DROP");
    add<PTwoDup>(context, "2DUP");
    add<PTwoOver>(context, "2OVER");
    add<PTwoSwap>(context, "2SWAP");
    add<PDepth>(context, "DEPTH");
    add<PToR>(context, ">R");
    add<PRFrom>(context, "R>");
    add<PRFetch>(context, "R@");
    add<PTwoToR>(context, "2>R");
    add<PTwoRFrom>(context, "2R>");
    add<PTwoRFetch>(context, "2R@");
}

void registerArithmeticWords(FSContext *context)
{
    add<PPlus>(context, "+");
    add<PMinus>(context, "-");
    add<PStar>(context, "*");
    add<PSlash>(context, "/");
    add<PMod>(context, "MOD");
    add<PSlashMod>(context, "/MOD");
    add<PStarSlash>(context, "*/");
    add<PStarSlashMod>(context, "*/MOD");
    add<POnePlus>(context, "1+");
    add<POneMinus>(context, "1-");
    add<PTwoStar>(context, "2*");
    add<PTwoSlash>(context, "2/");
    add<PAbs>(context, "ABS");
    add<PNegate>(context, "NEGATE");
    add<PMax>(context, "MAX");
    add<PMin>(context, "MIN");
    add<PAnd>(context, "AND");
    add<POr>(context, "OR");
    add<PXor>(context, "XOR");
    add<PInvert>(context, "INVERT");
    add<PLShift>(context, "LSHIFT");
    add<PRShift>(context, "RSHIFT");
    add<PLessThan>(context, "<");
    add<PEquals>(context, "=");
    add<PGreaterThan>(context, ">");
    add<PGreaterEqual>(context, ">=");
    add<PNotEquals>(context, "<>");
    add<PZeroLess>(context, "0<");
    add<PZeroEquals>(context, "0=");
    add<PZeroGreater>(context, "0>");
    add<PZeroGreaterEqual>(context, "0>=");
    add<PZeroNotEquals>(context, "0<>");
    add<PULessThan>(context, "U<");
    add<PUGreaterThan>(context, "U>");
    add<PWithin>(context, "WITHIN");
    add<PFloor>(context, "FLOOR");
    add<PFSin>(context, "FSIN");
    add<PFCos>(context, "FCOS");
    add<PFTan>(context, "FTAN");
    // The constants match the flags that the integer comparisons leave, so a flag can be compared
    // with TRUE directly.
    newConstant(context, QStringLiteral("FALSE"), X(0));
    newConstant(context, QStringLiteral("TRUE"), X(-1));
}

} // namespace forthwords
