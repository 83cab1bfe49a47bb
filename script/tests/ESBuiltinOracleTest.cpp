// The built-in objects against tools nobody here wrote: Math against python3's math (the same
// libm), toFixed against printf, the calendar against python3's ordinals and GNU date, the
// current local time against date under two time zones, localeCompare against sort.
#include "script/ESContext.h"
#include "script/ESNativeNumber.h"
#include "script/tests/ScriptTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstring>

using dravo::test::runTool;

namespace {

// The number a script evaluates to; fails the test on a throw.
double evalNumber(ScriptContext &context, const QString &source)
{
    // The checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    // After a failure the number field is still returned and the calling test goes on.
    const ESCompletion completion = context->eval(source);
    EXPECT_EQ(completion.type, ESCompletion::Normal) << source.toStdString();
    EXPECT_TRUE(completion.value.isNumber()) << source.toStdString();
    return completion.value.number;
}

// Runs the whole program in one python3 process and returns its output, one entry per printed
// line. Empty lines are dropped, so the final newline adds no entry. A failed run can return fewer
// lines than the caller expects.
QStringList pythonLines(const QString &program)
{
    const dravo::test::ToolResult r = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), program});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Same double, NaN equal to NaN and the sign of zero significant.
bool sameDouble(double a, double b)
{
    // Comparing the bytes separates 0 from -0, which == would not. NaN needs its own test because
    // two NaNs may differ in their bits.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Builds one Python program and a parallel list of script expressions, then compares them by
// index. The 11 functions with 20 arguments and the 12 pairs with two functions make 244 lines. A
// print added without its expression, or in another order, would shift the comparisons after it.
TEST(ESBuiltinOracle, MathEqualsPythonMath)
{
    DRAVO_REQUIRE_TOOL("python3");
    // Inputs chosen to reach the special values and the inexact middle of each function.
    const char *unary[] = {"acos", "asin", "atan", "ceil", "cos", "exp", "floor", "log", "sin", "sqrt", "tan"};
    const char *arguments[] = {"0", "-0.0", "0.5", "-0.5", "1", "-1", "0.7853981633974483", "2.5", "-2.5", "3", "10",
                               "123.456", "-1e-300", "1e300", "1e22", "709.78", "-745.2", "inf", "-inf", "nan"};
    const char *binary[][2] = {{"2", "0.5"}, {"2", "10"}, {"-8", "1.0/3"}, {"10", "-3"}, {"0", "-1"}, {"-0.0", "3"},
                               {"1.5", "inf"}, {"0.5", "-inf"}, {"1", "nan"}, {"nan", "0"}, {"-2", "0.5"}, {"3.7", "2.2"}};
    // Results travel as hexadecimal floats, which strtod reads back without rounding. The word inf
    // can come from an OverflowError, as for exp(1e300), or from a result that is itself infinite,
    // as for exp(inf).
    QString python = QStringLiteral("import math\ndef f(g, *a):\n"
                                     "  try:\n"
                                     // ceil and floor give integers in Python; the C result keeps the sign of zero.
                                     "    if g in (math.ceil, math.floor): return math.copysign(float(g(*a)), a[0]).hex()\n"
                                     "    return g(*a).hex()\n"
                                     "  except (ValueError, ZeroDivisionError): return 'err'\n"
                                     "  except OverflowError: return 'inf'\n");
    QStringList expressions;
    // Rewrites Python's spelling into script spelling: "-inf" becomes "-Infinity" and "nan"
    // becomes "NaN".
    const auto number = [](const char *x) {
        return QString::fromLatin1(x).replace(QLatin1String("inf"), QLatin1String("Infinity")).replace(QLatin1String("nan"), QLatin1String("NaN"));
    };
    // float() accepts inf, nan and -0.0 as text but not a quotient, so 1.0/3 is put back as an
    // expression that Python computes, just as the script does.
    const auto py = [](const char *x) { return QStringLiteral("float('%1')").arg(QString::fromLatin1(x)).replace(QLatin1String("float('1.0/3')"), QLatin1String("(1.0/3)")); };
    for (const char *fn : unary) {
        for (const char *x : arguments) {
            python += QStringLiteral("print(f(math.%1, %2))\n").arg(QLatin1String(fn), py(x));
            expressions << QStringLiteral("Math.%1(%2)").arg(QLatin1String(fn), number(x));
        }
    }
    for (const auto &xy : binary) {
        // Two prints and two expressions are added per pair, pow before atan2 in both lists.
        python += QStringLiteral("print(f(math.pow, %1, %2))\nprint(f(math.atan2, %1, %2))\n").arg(py(xy[0]), py(xy[1]));
        expressions << QStringLiteral("Math.pow(%1, %2)").arg(number(xy[0]), number(xy[1]))
                    << QStringLiteral("Math.atan2(%1, %2)").arg(number(xy[0]), number(xy[1]));
    }
    const QStringList expected = pythonLines(python);
    // Stops here on a mismatch, because the loop below indexes expected with the positions of
    // expressions.
    ASSERT_EQ(expected.size(), expressions.size());
    ScriptContext context;
    for (int i = 0; i < expressions.size(); ++i) {
        // An err line covers both outcomes: log(0) raises in Python where C gives -Infinity, and
        // sqrt(-1) raises where C gives NaN. That is why either one passes.
        const double ours = evalNumber(context, expressions[i]);
        // Python raises where C returns NaN (domain) or an infinity (range): those are the
        // C results, and inf stands for either sign of infinity.
        if (expected[i] == QLatin1String("err"))
            EXPECT_TRUE(std::isnan(ours) || std::isinf(ours)) << expressions[i].toStdString() << " = " << ours;
        else if (expected[i] == QLatin1String("inf"))
            EXPECT_TRUE(std::isinf(ours)) << expressions[i].toStdString() << " = " << ours;
        else
            EXPECT_TRUE(sameDouble(ours, std::strtod(expected[i].toLatin1().constData(), nullptr)))
                << expressions[i].toStdString() << " = " << ours << ", python " << expected[i].toStdString();
    }
}

// Runs printf once per value and digit count, 108 runs in all, and takes its text as the expected
// result.
TEST(ESBuiltinOracle, ToFixedEqualsPrintf)
{
    DRAVO_REQUIRE_TOOL("printf");
    // Several values are ties or lie close to one. The standard text for toFixed differs from
    // printf in places, and printf decides here: 2.5 with 0 digits must give 2, since the tie goes
    // to the even digit, and 1e21 must be written out in full as 22 digits.
    const double values[] = {0, 1.005, 2.5, 3.5, -2.5, 0.125, 1.45, 123.456, -0.0001, 1e21, 1.7976931348623157e308,
                             5e-324, 0.1, 2.675, 1234567.891, 9.995, -1e-7, 4.35};
    const int digits[] = {0, 1, 2, 3, 7, 20};
    ScriptContext context;
    for (double v : values) {
        for (int n : digits) {
            // The exact double reaches printf as a hexadecimal float, so its long double parse
            // is the same value.
            char hex[64];
            std::snprintf(hex, sizeof hex, "%a", v);
            // The format has no newline at its end, so the output can be compared as it stands.
            const dravo::test::ToolResult r =
                runTool(QStringLiteral("printf"), {QStringLiteral("%.%1f").arg(n), QString::fromLatin1(hex)});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            char source[128];
            // Seventeen significant digits are enough to read back the same double. The
            // parentheses matter: without them the minus of -2.5 would be applied to the text that
            // toFixed returns, and 0.toFixed would not parse.
            std::snprintf(source, sizeof source, "(%.17g).toFixed(%d)", v, n);
            const ESCompletion c = context->eval(QString::fromLatin1(source));
            EXPECT_EQ(context->toString(c.value), QString::fromLatin1(r.out)) << source;
        }
    }
}

// Dates across the calendar's range: its first day, leap days, month ends, epoch, far future.
const int calendarDates[][3] = {
    {1752, 9, 14}, {1752, 12, 31}, {1800, 2, 28}, {1800, 3, 1}, {1899, 12, 31}, {1900, 2, 28}, {1900, 3, 1},
    {1969, 12, 31}, {1970, 1, 1}, {2000, 2, 29}, {2000, 12, 31}, {2021, 3, 7}, {2024, 2, 29}, {2026, 12, 16},
    {2038, 1, 19}, {2100, 3, 1}, {2400, 2, 29}, {9999, 12, 31}, {12345, 6, 7},
};

// Checks both directions, from date fields to the time value and back. The expected value is a day
// number times the milliseconds in a day: 1970-01-01 has ordinal 719163, which gives day 2440588
// and not 0. No time zone enters the expected value, and the test sets none.
TEST(ESBuiltinOracle, CalendarEqualsPythonOrdinals)
{
    DRAVO_REQUIRE_TOOL("python3");
    QString python = QStringLiteral("import datetime\n");
    QString engine;
    for (const auto &d : calendarDates) {
        // Python's datetime ends at year 9999. The loop below must skip the same dates, or i would
        // pair a date with another date's line.
        if (d[0] <= 9999)
            python += QStringLiteral("print(datetime.date(%1, %2, %3).toordinal() + 1721425)\n").arg(d[0]).arg(d[1]).arg(d[2]);
    }
    const QStringList expected = pythonLines(python);
    ScriptContext context;
    int i = 0;
    for (const auto &d : calendarDates) {
        if (d[0] > 9999)
            continue;
        // value() yields an empty string, and so 0, if Python printed too few lines; the
        // comparison then fails without an index out of range.
        const double jdn = expected.value(i++).toDouble();
        // Script months count from 0, so 2000-02-29 is written new Date(2000, 1, 29).
        const QString make = QStringLiteral("new Date(%1, %2, %3)").arg(d[0]).arg(d[1] - 1).arg(d[2]);
        EXPECT_EQ(evalNumber(context, make + QStringLiteral(".valueOf()")), jdn * 86400000.0) << make.toStdString();
        // And back: the fields of the day number's midday.
        const QString back = QStringLiteral("var d = new Date(%1 * 86400000 + 43200000); d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate()").arg(jdn, 0, 'f', 0);
        // Packing the fields into one number lets a single comparison check year, month and day:
        // 2000-02-29 becomes 20000229.
        EXPECT_EQ(evalNumber(context, back), d[0] * 10000.0 + d[1] * 100 + d[2]) << back.toStdString();
    }
}

// Compares weekday and text form with date, in two time zones. The format %u counts Monday as 1 to
// Sunday as 7, so for 2021-03-07, a Sunday, getDay must return 7.
TEST(ESBuiltinOracle, WeekdaysAndTextsEqualGnuDate)
{
    DRAVO_REQUIRE_TOOL("date");
    dravo::test::EnvironmentGuard environment;
    // Makes date print English day and month names whatever the locale of the machine.
    environment.set("LC_ALL", "C");
    ScriptContext context;
    for (const char *tz : {"UTC", "America/New_York"}) {
        environment.set("TZ", tz);
        // The year 12345 is included here, since GNU date has no limit at 9999.
        for (const auto &d : calendarDates) {
            const QString day = QStringLiteral("%1-%2-%3 13:14:15").arg(d[0]).arg(d[1]).arg(d[2]);
            const dravo::test::ToolResult r =
                runTool(QStringLiteral("date"), {QStringLiteral("-d"), day, QStringLiteral("+%u|%a %b %-d %H:%M:%S %Y")});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QString source = QStringLiteral("var d = new Date(%1, %2, %3, 13, 14, 15); d.getDay() + '|' + d")
                                       .arg(d[0]).arg(d[1] - 1).arg(d[2]);
            // date ends its line with a newline, which the script's text lacks, so one is added.
            // For 1970-01-01 both sides read "4|Thu Jan 1 13:14:15 1970".
            EXPECT_EQ(context.run(source) + QLatin1Char('\n'), QString::fromLatin1(r.out)) << tz << ' ' << source.toStdString();
        }
    }
}

// Runs the script in a separate esrun process, so the time zone set here is in its environment
// from the start, as it is for date.
TEST(ESBuiltinOracle, NewDateIsTheLocalWallClock)
{
    DRAVO_REQUIRE_TOOL("date");
    // The path points into the build tree, so esrun has to be built before this test runs.
    const QString esrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/esrun/esrun");
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("now.js"));
    // The fields are joined without leading zeros, and the date format uses %-m, %-d, %-H and %-M
    // to match: five past nine is 9:5 on both sides.
    dravo::test::writeFile(script, "var d = new Date(); print(d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' '"
                                   " + d.getHours() + ':' + d.getMinutes());\n");
    dravo::test::EnvironmentGuard environment;
    const QStringList format = {QStringLiteral("+%Y-%-m-%-d %-H:%-M")};
    // Kolkata is 5 hours 30 minutes ahead of UTC, so the minutes are tested as well as the hour:
    // 18:40 UTC is 0:10 on the next day there.
    for (const char *tz : {"UTC", "Asia/Kolkata"}) {
        environment.set("TZ", tz);
        // The engine's reading lies between two readings of date, so it equals one of them.
        const QByteArray before = runTool(QStringLiteral("date"), format).out;
        const dravo::test::ToolResult ours = runTool(esrun, {script});
        const QByteArray after = runTool(QStringLiteral("date"), format).out;
        ASSERT_EQ(ours.exitCode, 0) << ours.err.toStdString();
        // Readings are in whole minutes. If the minute changes during the runs, before and after
        // differ by one and either is accepted, so the three runs must not span two changes.
        EXPECT_TRUE(ours.out == before || ours.out == after) << tz << ": " << ours.out.toStdString() << " vs " << before.toStdString();
    }
}

// Sorts the same words with the sort tool and with a script comparator under two locales. In C the
// order is by bytes, so Zoo comes before a-b, while the German locale applies its own collation
// rules.
TEST(ESBuiltinOracle, LocaleCompareOrdersAsSort)
{
    DRAVO_REQUIRE_TOOL("sort");
    const QStringList words = {QStringLiteral("zebra"), QStringLiteral("\u00c4pfel"), QStringLiteral("apple"), QStringLiteral("Apfel"),
                               QStringLiteral("\u00e9t\u00e9"), QStringLiteral("ete"), QStringLiteral("Zoo"), QStringLiteral("a-b"),
                               QStringLiteral("ab"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("Stra\u00dfe"),
                               QStringLiteral("strasse")};
    QString array;
    // Words are pasted between single quotes without escaping, so a new word must not contain a
    // quote or a backslash.
    for (const QString &w : words)
        array += (array.isEmpty() ? QStringLiteral("['") : QStringLiteral("', '")) + w;
    array += QStringLiteral("']");
    // The doubled backslash leaves \n for the script to interpret. The result has one word per
    // line and a final newline, the same shape as the output of sort.
    const QString source = array + QStringLiteral(".sort(function (a, b) { return a.localeCompare(b); }).join('\\n') + '\\n'");
    dravo::test::EnvironmentGuard environment;
    for (const char *locale : {"C", "de_DE.UTF-8"}) {
        // This reaches the sort process only. The running test process keeps its collation until
        // setlocale is called below.
        environment.set("LC_ALL", locale);
        const dravo::test::ToolResult sorted = runTool(QStringLiteral("sort"), {}, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        ASSERT_EQ(sorted.exitCode, 0);
        // The name is copied into a QByteArray because a later setlocale call may overwrite the
        // string it returned.
        const QByteArray saved = std::setlocale(LC_COLLATE, nullptr);
        // Needs de_DE.UTF-8 installed on the machine. A failed setlocale changes nothing, so
        // leaving the test here needs no restoring.
        ASSERT_NE(std::setlocale(LC_COLLATE, locale), nullptr) << locale;
        ScriptContext context;
        const QString ours = context.run(source);
        // Restored before the comparison, so later tests in this process do not inherit the
        // collation.
        std::setlocale(LC_COLLATE, saved.constData());
        EXPECT_EQ(ours, QString::fromUtf8(sorted.out)) << locale;
    }
}

} // namespace
