// The floating-point display directive: reading a printf conversion into format and precision,
// and the composed conversions checked by the printf program.
#include "ide/explorer/FloatingPointFormat.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace dravo::test;

TEST(FloatingPointFormat, ParsesTheDirective)
{
    struct Case {
        const char *text;
        int format;
        int precision;
    };
    const Case cases[] = {
        {"%g", 0, 9},   {"%e", 2, 9},     {"%f", 1, 9},  {"%.3f", 1, 3},  {"%.12f", 1, 12}, {"%.0g", 0, 0},
        {"%.20f", 1, 20}, {"%.xe", 2, 9}, {"", 0, 9},    {"%", 0, 9},     {"%5e", 2, 5},    {"%.99999999999f", 1, 9},
    };
    for (const Case &c : cases) {
        const FloatingPointFormat f = FloatingPointFormat::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(f.format, c.format) << c.text;
        EXPECT_EQ(f.precision, c.precision) << c.text;
    }
}

TEST(FloatingPointFormat, ComposedDirectivesArePrintfConversions)
{
    DRAVO_REQUIRE_TOOL("printf");
    for (int format = 0; format < 3; ++format) {
        for (int precision : {1, 6, 9, 12}) {
            const QString directive = FloatingPointFormat::compose(format, precision);
            ASSERT_TRUE(directive.startsWith(QLatin1String("%."))) << directive.toStdString();
            // The printf program formats 1.5 as the C library does, and accepts the directive.
            const ToolResult r = runTool("printf", {directive + QStringLiteral("\\n"), QStringLiteral("1.5")});
            EXPECT_EQ(r.exitCode, 0) << directive.toStdString() << r.err.constData();
            EXPECT_TRUE(r.err.isEmpty()) << directive.toStdString() << r.err.constData();
            char expected[64];
            std::snprintf(expected, sizeof expected, directive.toLatin1().constData(), 1.5);
            EXPECT_EQ(r.out.trimmed(), QByteArray(expected)) << directive.toStdString();
            // Read back, the directive gives the same choice.
            const FloatingPointFormat back = FloatingPointFormat::parse(directive);
            EXPECT_EQ(back.format, format);
            EXPECT_EQ(back.precision, precision);
        }
    }
}
