// Macro text from project files and settings always expands in bounded time and memory, however
// its definitions refer to themselves.
#include "foundation/MacroSystem.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using dravo::test::Mutator;
using MacroMap = MacroSystem::MacroMap;

TEST(RobustnessMacro, DefinitionsThatMultiplyThemselvesStop)
{
    MacroSystem ms;
    struct Case {
        const char *name;
        QString value;
        QString text;
    };
    const Case cases[] = {
        {"doubling on every pass", QStringLiteral("$(A:$(A))$(A:$(A))"), QStringLiteral("$(A:$(A))")},
        {"a marker that keeps the rescan on", QStringLiteral("$(A:$)$(A:$)$(A:$)"), QStringLiteral("$(A:$)")},
        {"a large value named many times", QStringLiteral("$(A:$(A))").repeated(100000), QStringLiteral("$(A:$(A))")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MacroMap macros{{QStringLiteral("A"), c.value}};
        dravo::test::WarningCapture capture;
        const QString result = ms.replaceMacros(macros, c.text, false, false);
        EXPECT_GT(result.size(), MacroSystem::maxLength);
        EXPECT_LE(result.size(), 4 * MacroSystem::maxLength);
        ASSERT_EQ(capture.messages().size(), 1);
        EXPECT_TRUE(capture.messages().first().startsWith(QStringLiteral("macro expansion stopped: the text grew from ")))
            << capture.messages().first().toStdString();
    }
}

// The bound is on growth, not on length: a long text whose references do not multiply expands
// completely and silently, however long it is.
TEST(RobustnessMacro, LongTextsExpandCompletely)
{
    MacroSystem ms;
    const MacroMap macros{{QStringLiteral("A"), QStringLiteral("alpha")}};
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"one pass", QStringLiteral("$(A) ").repeated(400000), QStringLiteral("alpha ").repeated(400000)},
        // A default naming a macro is expanded by the next pass.
        {"two passes", QStringLiteral("[$(C:$(A))]").repeated(200000), QStringLiteral("[alpha]").repeated(200000)},
        // A value that is only long: a file name of 4 million characters named once, and twice.
        {"a long value", QStringLiteral("$(ProjectDir)/$(Name)"), QStringLiteral("/p/") + QString(4000000, u'n')},
        {"a long value twice", QStringLiteral("$(Name).$(Name)"),
         QString(4000000, u'n') + QStringLiteral(".") + QString(4000000, u'n')},
    };
    const MacroMap named{{QStringLiteral("A"), QStringLiteral("alpha")},
                         {QStringLiteral("ProjectDir"), QStringLiteral("/p")},
                         {QStringLiteral("Name"), QString(4000000, u'n')}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dravo::test::WarningCapture capture;
        EXPECT_TRUE(ms.replaceMacros(named, c.text, false, false) == c.expected);
        EXPECT_TRUE(capture.messages().isEmpty());
    }
}

TEST(RobustnessMacro, DamagedTextAndDefinitions)
{
    MacroSystem ms;
    ms.setGlobalMacro(QStringLiteral("G"), QStringLiteral("$(G:$(B))g"));
    const QList<QByteArray> seeds = {"$(A)", "$(A:$(B))", "$(B::$(A))x", "$(A:$(A))y", "$($($(", "))$(A:", "$(Date)/$(HostOS)",
                                     "pre $(G) $(C:$(A)$(B)) post", "$(A:$)$(B:$)"};
    Mutator mutator(0x4d414331u, QByteArray("$():ABG"));
    for (int i = 0; i < 800; ++i) {
        const MacroMap macros{{QStringLiteral("A"), QString::fromLatin1(mutator.next(seeds))},
                              {QStringLiteral("B"), QString::fromLatin1(mutator.next(seeds))}};
        const QString text = QString::fromLatin1(mutator.next(seeds));
        dravo::test::WarningCapture capture;
        const QString result = ms.replaceMacros(macros, text, i % 2, i % 3);
        ASSERT_LE(result.size(), 4 * MacroSystem::maxLength) << text.toStdString();
    }
}
