/*
 * Turns a line of text into operations on a stack of raw 64-bit words. runLine splits the line and
 * hands each token to process, which changes the mode, works on the stack or passes the token to
 * number to be read as a value. The words carry no type, so the mode and width at the moment of an
 * operation decide how they are read. Failures travel as CalcpadError up to runLine, which puts
 * the earlier state back.
 */
#include "ide/targetviews/core/CalcpadEngine.h"

#include <QRegularExpression>
#include <QStringList>

#include <bit>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw CalcpadError{message};
}

// The format's %1 is replaced by the token. Because neither overload returns, callers may
// dereference an optional right after their check.
[[noreturn]] void fail(const char *format, const QString &token)
{
    throw CalcpadError{QString::fromLatin1(format).arg(token)};
}

// Optional white space, an optional "+", then digits of the radix to the end (radix 16 may
// start with "0x"); nullopt for anything else, a "-" or a value above 2^64 - 1.
std::optional<uint64_t> readInteger(const QString &text, int radix)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    // Only a lower-case prefix is known here, which suffices because process lowers the token
    // first. number strips a leading "0x" itself, so this serves forms such as "$0x1f" and
    // "+0x1f".
    if (radix == 16 && text.mid(i, 2) == QLatin1String("0x"))
        i += 2;
    // A sign or prefix with no digit after it is refused rather than read as zero.
    if (i >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A character that is neither digit nor letter gets the radix as its value, so the one
        // test below refuses it together with digits too large for the radix.
        const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'z' ? c - u'a' + 10 : radix;
        if (d >= radix)
            return std::nullopt;
        // Tested before multiplying, since the product would wrap unnoticed. In radix 10,
        // 1844674407370955161 may still take a final 5, which gives 2^64 - 1, but not a 6.
        if (value > (UINT64_MAX - uint64_t(d)) / uint64_t(radix))
            return std::nullopt;
        value = value * uint64_t(radix) + uint64_t(d);
    }
    return value;
}

// Decimal floating-point notation: optional sign, digits with an optional point, optional
// exponent.
std::optional<double> readFloating(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)(e[+-]?[0-9]+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok && !std::isinf(d))
        return std::nullopt;
    return d;
}

std::optional<float> readSingle(const QString &text)
{
    const std::optional<double> d = readFloating(text);
    // The range is checked before narrowing, because converting a double beyond the range of float
    // is undefined.
    if (!d || std::fabs(*d) > double(FLT_MAX))
        return std::nullopt;
    return float(*d);
}

// Each operation comes as a floating and an integer form, so that binary and unary can choose by
// mode. The integer forms wrap modulo 2^64, and divI relies on its caller having excluded a zero
// divisor.
double addD(double a, double b) { return a + b; }
double subD(double a, double b) { return a - b; }
double mulD(double a, double b) { return a * b; }
double divD(double a, double b) { return a / b; }
uint64_t addI(uint64_t a, uint64_t b) { return a + b; }
uint64_t subI(uint64_t a, uint64_t b) { return a - b; }
uint64_t mulI(uint64_t a, uint64_t b) { return a * b; }
uint64_t divI(uint64_t a, uint64_t b) { return a / b; }
double squareD(double x) { return x * x; }
double cubeD(double x) { return x * x * x; }
uint64_t squareI(uint64_t x) { return x * x; }
uint64_t cubeI(uint64_t x) { return x * x * x; }

struct MathFunction
{
    const char *name;
    double (*f)(double);
};

// "log" is the base-10 logarithm and "ln" the natural one. The lambdas fix the double overload and
// convert to the plain function pointers the table holds.
const MathFunction mathFunctions[] = {
    {"sin", [](double x) { return std::sin(x); }},   {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},   {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }}, {"atan", [](double x) { return std::atan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }}, {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }}, {"exp", [](double x) { return std::exp(x); }},
    {"log", [](double x) { return std::log10(x); }}, {"ln", [](double x) { return std::log(x); }},
};

} // namespace

QString CalcpadState::entryText(uint64_t entry) const
{
    // The low 32 bits are reinterpreted, not converted: the word 0x3FC00000 shows as 1.5. Floating
    // mode at width 8 or 16 has no such format and falls through to a decimal integer.
    if (mode == 1 && width == 32)
        return QString::asprintf("%.7g", double(std::bit_cast<float>(uint32_t(entry))));
    if (mode == 1 && width == 64)
        return QString::asprintf("%.13g", std::bit_cast<double>(entry));
    return QString::number(qulonglong(entry), mode == 1 ? 10 : mode);
}

// popDouble and popFloat take their word from here too, so this one check covers an empty stack
// for them as well.
uint64_t CalcpadEngine::popInt()
{
    if (state.stack.isEmpty())
        fail(QStringLiteral("Not enough inputs"));
    return state.stack.takeFirst();
}

double CalcpadEngine::popDouble()
{
    return std::bit_cast<double>(popInt());
}

float CalcpadEngine::popFloat()
{
    return std::bit_cast<float>(uint32_t(popInt()));
}

void CalcpadEngine::pushDouble(double v)
{
    pushInt(std::bit_cast<uint64_t>(v));
}

void CalcpadEngine::pushFloat(float v)
{
    // The 32-bit pattern is widened with zeros, so a single leaves the upper half of its word
    // clear.
    pushInt(std::bit_cast<uint32_t>(v));
}

void CalcpadEngine::binary(double (*fd)(double, double), uint64_t (*fi)(uint64_t, uint64_t))
{
    if (state.mode != 1) {
        // The top entry is the right-hand operand and has to come off first: "7 2 -" computes 7 -
        // 2.
        const uint64_t b = popInt();
        const uint64_t a = popInt();
        pushInt(fi(a, b));
    } else if (state.width == 64) {
        const double b = popDouble();
        const double a = popDouble();
        pushDouble(fd(a, b));
    } else if (state.width == 32) {
        // Singles are computed in double and rounded once, when the result is pushed.
        const double b = popFloat();
        const double a = popFloat();
        pushFloat(float(fd(a, b)));
    } else {
        fail(QStringLiteral("Bad mode"));
    }
}

void CalcpadEngine::unary(double (*fd)(double), uint64_t (*fi)(uint64_t))
{
    if (state.mode != 1)
        pushInt(fi(popInt()));
    else if (state.width == 64)
        pushDouble(fd(popDouble()));
    else if (state.width == 32)
        pushFloat(float(fd(popFloat())));
    else
        fail(QStringLiteral("Bad mode"));
}

// Goes by the width alone, whatever the mode: in an integer mode the entry's bit pattern is still
// taken as a single or a double.
void CalcpadEngine::floatingUnary(double (*fd)(double))
{
    if (state.width == 32)
        pushFloat(float(fd(popFloat())));
    else if (state.width == 64)
        pushDouble(fd(popDouble()));
    else
        fail(QStringLiteral("Bad width for floating operation"));
}

void CalcpadEngine::pushFloatingConstant(double value)
{
    if (state.width == 32)
        pushFloat(float(value));
    else if (state.width == 64)
        pushDouble(value);
    else
        fail(QStringLiteral("Bad width for floating constant"));
}

void CalcpadEngine::needFloatingMode() const
{
    if (state.mode != 1 || (state.width != 32 && state.width != 64))
        fail(QStringLiteral("Bad mode"));
}

// Fixed words are tried first, then the function table, and what is left goes to number. A
// hexadecimal number spelled like a command is therefore the command: "ac" clears the stack, while
// "$ac" pushes 172.
void CalcpadEngine::process(const QString &input)
{
    const QString t = input.toLower();
    auto is = [&t](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (t == QLatin1String(w))
                return true;
        return false;
    };
    if (is({":nodisp"})) {
        if (hooks.showDisplay)
            hooks.showDisplay(false);
    } else if (is({":disp"})) {
        if (hooks.showDisplay)
            hooks.showDisplay(true);
    } else if (is({":flt"})) {
        // Changing mode or width leaves the stored words alone and only changes how they are read:
        // at width 32, 1.5 entered in floating mode shows as 3fc00000 after ":hex".
        state.mode = 1;
    } else if (is({":hex"})) {
        state.mode = 16;
    } else if (is({":dec"})) {
        state.mode = 10;
    } else if (is({":bin"})) {
        state.mode = 2;
    } else if (is({":64"})) {
        state.width = 64;
    } else if (is({":32"})) {
        state.width = 32;
    } else if (is({":16"})) {
        state.width = 16;
    } else if (is({":8"})) {
        state.width = 8;
    } else if (is({"ac"})) {
        state.stack.clear();
    } else if (is({"drop"})) {
        // Unlike the operators, "drop" on an empty stack does nothing instead of failing.
        if (!state.stack.isEmpty())
            state.stack.removeFirst();
    } else if (is({"new"})) {
        if (hooks.clearConsole)
            hooks.clearConsole();
        state.stack.clear();
    } else if (is({"cls"})) {
        if (hooks.clearConsole)
            hooks.clearConsole();
    } else if (is({"neg", "chs"})) {
        const uint64_t x = popInt();
        // A floating entry changes sign by its IEEE sign bit; negating the pattern as an
        // integer would turn 1.5 into an unrelated number.
        if (state.mode == 1 && state.width == 64)
            pushInt(x ^ (uint64_t(1) << 63));
        else if (state.mode == 1 && state.width == 32)
            pushInt((x ^ 0x80000000u) & 0xFFFFFFFFu);
        else
            pushInt(0 - x);
    } else if (is({"not"})) {
        pushInt(~popInt());
    } else if (is({"pi"})) {
        pushFloatingConstant(std::numbers::pi);
    } else if (is({"+inf", "inf"})) {
        // number does not read infinities by name, so these words are the way to enter them.
        pushFloatingConstant(HUGE_VAL);
    } else if (is({"-inf"})) {
        pushFloatingConstant(-HUGE_VAL);
    } else if (is({"dup", "enter"})) {
        const uint64_t x = popInt();
        pushInt(x);
        pushInt(x);
    } else if (is({"x", "swap"})) {
        const uint64_t b = popInt();
        const uint64_t a = popInt();
        // The former top goes back first, which leaves the former second entry on top.
        pushInt(b);
        pushInt(a);
    } else if (is({"+"})) {
        binary(addD, addI);
    } else if (is({"-"})) {
        binary(subD, subI);
    } else if (is({"*"})) {
        binary(mulD, mulI);
    } else if (is({"/"})) {
        // Only integer division needs this check, as a zero divisor there is undefined behaviour;
        // floating division gives an infinity or a NaN. The divisor is looked at without being
        // popped, so binary still finds both operands.
        if (state.mode != 1 && !state.stack.isEmpty() && state.stack.first() == 0)
            fail(QStringLiteral("Division by zero"));
        binary(divD, divI);
    } else if (is({"mod"})) {
        const uint64_t b = popInt();
        const uint64_t a = popInt();
        if (b == 0)
            fail(QStringLiteral("Division by zero"));
        pushInt(a % b);
    } else if (is({"and", "&"})) {
        const uint64_t b = popInt();
        pushInt(popInt() & b);
    } else if (is({"or", "|"})) {
        const uint64_t b = popInt();
        pushInt(popInt() | b);
    } else if (is({"xor", "^"})) {
        const uint64_t b = popInt();
        pushInt(popInt() ^ b);
    } else if (is({"^2"})) {
        unary(squareD, squareI);
    } else if (is({"^3"})) {
        unary(cubeD, cubeI);
    } else if (is({"=tax"})) {
        // Checked before popping, so that the width is known to be 32 or 64 and the choice below
        // covers both cases.
        needFloatingMode();
        state.taxRate = state.width == 64 ? popDouble() : double(popFloat());
    } else if (is({"tax", "+tax", "-tax"})) {
        needFloatingMode();
        // With the rate 0.175, "tax" turns 100 into 17.5 and "+tax" turns it into 117.5; "-tax"
        // divides by the same 1.175 and turns 117.5 back into 100.
        const double factor = t == QLatin1String("tax") ? state.taxRate : 1 + state.taxRate;
        // The factor is pushed above the entry so that binary takes it as the right-hand operand.
        // An empty stack is therefore noticed only there, after the push.
        if (state.width == 32)
            pushFloat(float(factor));
        else
            pushDouble(factor);
        if (t == QLatin1String("-tax"))
            binary(divD, divI);
        else
            binary(mulD, mulI);
    } else {
        for (const MathFunction &m : mathFunctions) {
            if (t == QLatin1String(m.name)) {
                floatingUnary(m.f);
                return;
            }
        }
        number(t);
    }
}

void CalcpadEngine::number(const QString &t)
{
    // Pushes the integer's bits whatever the mode, so a prefixed number can enter a floating
    // pattern: "$3f800000" in floating mode at width 32 is 1.0.
    auto integer = [&](qsizetype skip, int radix, const char *message) {
        const std::optional<uint64_t> v = readInteger(t.mid(skip), radix);
        if (!v)
            fail(message, t);
        pushInt(*v);
    };
    // The size checks let a lone prefix character fall through to the unprefixed readings, which
    // refuse it.
    if (t.startsWith(QLatin1Char('$')) && t.size() > 1)
        return integer(1, 16, "Bad hex '%1'");
    if (t.startsWith(QLatin1String("0x")) && t.size() > 2)
        return integer(2, 16, "Bad hex '%1'");
    if (t.startsWith(QLatin1Char('%')) && t.size() > 1)
        return integer(1, 2, "Bad binary '%1'");
    if (t.startsWith(QLatin1Char('#')) && t.size() > 1)
        return integer(1, 10, "Bad decimal '%1'");
    // A token that starts with a digit and has a point is read as floating in the integer modes
    // too: "1.5" in hexadecimal mode at width 32 pushes 0x3FC00000. ".5" needs floating mode.
    const bool decimalPoint = !t.isEmpty() && t[0].isDigit() && t.contains(QLatin1Char('.'));
    if (decimalPoint && state.width == 32) {
        const std::optional<float> f = readSingle(t);
        if (!f)
            fail("Bad decimal '%1'", t);
        return pushFloat(*f);
    }
    if (decimalPoint && state.width == 64) {
        const std::optional<double> d = readFloating(t);
        if (!d)
            fail("Bad decimal '%1'", t);
        return pushDouble(*d);
    }
    if (state.mode == 1) {
        if (state.width == 32) {
            const std::optional<float> f = readSingle(t);
            if (!f)
                fail("Bad command '%1'", t);
            return pushFloat(*f);
        }
        if (state.width == 64) {
            const std::optional<double> d = readFloating(t);
            if (!d)
                fail("Bad command '%1'", t);
            return pushDouble(*d);
        }
        return integer(0, 10, "Bad command '%1'");
    }
    // In the integer modes the mode is itself the radix, so "10" pushes 16, 10 or 2. Unknown words
    // end here too, hence the message about a bad command.
    integer(0, state.mode, "Bad command '%1'");
}

QString CalcpadEngine::runLine(const QString &line)
{
    const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Covers mode, width, stack and tax rate, but not what the hooks have already done. In ":dec 5
    // +" the last token fails for want of a second operand, and both the mode and the stack return
    // to what they were.
    const CalcpadState kept = state;
    try {
        for (const QString &token : tokens)
            process(token);
    } catch (const CalcpadError &e) {
        state = kept;
        return e.message;
    }
    return QString();
}
