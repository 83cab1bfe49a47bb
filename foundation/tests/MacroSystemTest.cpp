/*
 * Checks MacroSystem from three sides: its stock tables, the expansion of references such as
 * $(Name:default), and the text forms of string lists and macro lists. Fixed rows give most of the
 * expected results, while the machine type and the day come from the uname and date programs.
 * Order matters in places: the stock macros are matched by position, and later assertions in a
 * test build on definitions that its earlier calls made.
 */
#include "foundation/MacroSystem.h"

#include "foundation/Path.h"
#include "tests/common/TestUtil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace dravo::test;
using MacroMap = MacroSystem::MacroMap;

TEST(MacroSystemTable, FourteenSystemMacrosInOrder)
{
    DRAVO_REQUIRE_TOOL("uname");
    const ToolResult uname = runTool(QStringLiteral("uname"), {QStringLiteral("-m")});
    ASSERT_EQ(uname.exitCode, 0);
    const QString machine = QString::fromLatin1(uname.out).trimmed();

    struct Row {
        const char *name;
        QString value;
        const char *description;
    };
    // Row i is compared with descriptions().at(i), so the order of the rows is part of the
    // expectation. The date and time names are stored with empty values because expansion computes
    // them.
    const Row rows[] = {
        {"Date", QString(), "Day Month Year e.g. 21 June 2011."},
        {"DateYear", QString(), "Year e.g. 2011."},
        {"DateMonth", QString(), "Month e.g. June."},
        {"DateDay", QString(), "Day e.g. 21."},
        {"Time", QString(), "Hour:Minutes:Seconds e.g. 15:34:03."},
        {"TimeHour", QString(), "Hour e.g. 15."},
        {"TimeMinute", QString(), "Minute e.g. 34."},
        {"TimeSecond", QString(), "Second e.g. 03."},
        {"HostArch", machine, "The CPU architecture that DravoOmbrel is running on e.g. x86."},
        {"HostOS", QStringLiteral("linux"), "The name of the operating system that DravoOmbrel is running on e.g. win."},
        {"Micro", QStringLiteral("ARM"), "The DravoWorks target e.g. ARM."},
        {"TargetID", QStringLiteral("8"), "ID number representing the DravoWorks target."},
        {"HostEXE", QString(),
         "The file extension for executables on the CPU that DravoOmbrel is running on e.g. .exe."},
        {"HostDLL", QStringLiteral(".so"),
         "The file extension for dynamic link libraries on the CPU that DravoOmbrel is running on e.g. .dll."},
    };

    MacroSystem ms;
    EXPECT_EQ(ms.macroCharacter, '$');
    EXPECT_TRUE(ms.globalMacros().isEmpty());
    ASSERT_EQ(ms.systemMacros().size(), 14);
    // The loop below indexes descriptions() up to 13, so a shorter list has to end the test here.
    ASSERT_EQ(ms.descriptions().size(), 14);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        const QString name = QString::fromLatin1(r.name);
        // systemMacro() answers an unknown name with an empty string too, so only contains() tells
        // a macro stored as empty, such as HostEXE, from an absent one.
        EXPECT_TRUE(ms.systemMacros().contains(name)) << r.name;
        EXPECT_EQ(ms.systemMacro(name), r.value) << r.name;
        EXPECT_TRUE(ms.descriptions().at(qsizetype(i)).system);
        const MacroDescription &d = ms.descriptions().at(qsizetype(i));
        EXPECT_EQ(d.name, name);
        EXPECT_EQ(d.description, QString::fromLatin1(r.description));
    }
    EXPECT_EQ(ms.replaceMacros({}, QStringLiteral("lib$(Micro)$(HostDLL)"), false, true),
              QStringLiteral("libARM.so"));
}

TEST(MacroSystemExpand, ReferenceForms)
{
    MacroSystem ms;
    // G is both a global and a system macro, Micro gets a global value over its stock ARM, and S
    // is a system macro only, so the rows below show which table answers under each pair of flags.
    ms.setGlobalMacro(QStringLiteral("G"), QStringLiteral("global"));
    ms.setGlobalMacro(QStringLiteral("Micro"), QStringLiteral("globalMicro"));
    ms.setSystemMacro(QStringLiteral("S"), QStringLiteral("system"), QString());
    ms.setSystemMacro(QStringLiteral("G"), QStringLiteral("systemG"), QString());

    struct Case {
        const char *text;
        MacroMap map;
        bool useGlobal;
        bool useSystem;
        const char *expected;
    };
    const MacroMap a{{QStringLiteral("A"), QStringLiteral("x")}};
    const MacroMap ab{{QStringLiteral("A"), QStringLiteral("x")}, {QStringLiteral("B"), QStringLiteral("y")}};
    const MacroMap b{{QStringLiteral("B"), QStringLiteral("y")}};
    // The caller's map counts whatever the flags say, then comes the global table, then the system
    // table: $(G) gives caller, global or systemG as the earlier sources drop out. An undefined
    // reference stays in the text unless it has a default. The first colon ends the name, so
    // $(A:b:c) has the default b:c, and a second colon right after it makes the default literal.
    // Hence $(A:$(B)) becomes $(B) and then y, but $(A::$(B)) stops at $(B).
    const Case cases[] = {
        {"$(A)", a, false, false, "x"},
        {"$(A)", {}, true, true, "$(A)"},
        {"$(A:dflt)", {}, true, true, "dflt"},
        {"$(A:dflt)", a, false, false, "x"},
        {"$(A::$(B))", b, false, false, "$(B)"},           // a literal default is not expanded
        {"$(A:$(B))", b, false, false, "y"},               // a default is expanded by the next pass
        {"$(X)", {{QStringLiteral("X"), QStringLiteral("$(Y)")}, {QStringLiteral("Y"), QStringLiteral("z")}},
         false, false, "$(Y)"},                             // values are not rescanned by themselves
        {"$(Unknown$(B))", b, false, false, "$(Unknown$(B))"},
        {"cost $5", ab, false, false, "cost $5"},
        {"trailing $", ab, false, false, "trailing $"},
        {"$x", ab, false, false, "$x"},
        {"a$(b", ab, false, false, "a(b"},                 // unterminated: the rest is plain text
        {"$()", ab, true, true, "$()"},
        {"$(A)$(B)-$(A)", ab, false, false, "xy-x"},
        {"[$(A)]", {{QStringLiteral("A"), QString()}}, false, false, "[]"}, // defined as empty
        {"$(f(1))", {{QStringLiteral("f(1)"), QStringLiteral("one")}}, false, false, "one"}, // nesting
        {"$(A:b:c)", {}, false, false, "b:c"},
        {"$( A)", a, false, false, "$( A)"},              // names are not trimmed
        {"$(a)", a, false, false, "$(a)"},                // and are case-sensitive
        {"$(Time)", {}, false, false, "$(Time)"},
        {"$(G)", {}, true, true, "global"},
        {"$(G)", {}, false, true, "systemG"},
        {"$(G)", {{QStringLiteral("G"), QStringLiteral("caller")}}, true, true, "caller"},
        {"$(S)", {}, true, false, "$(S)"},
        {"$(Micro)", {}, true, true, "globalMicro"},
        {"$(Micro)", {}, false, true, "ARM"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ms.replaceMacros(c.map, QString::fromUtf8(c.text), c.useGlobal, c.useSystem),
                  QString::fromUtf8(c.expected))
            << c.text;
    }

    ms.macroCharacter = '@';
    EXPECT_EQ(ms.replaceMacros(a, QStringLiteral("@(A) $(A)"), false, false), QStringLiteral("x $(A)"));
    ms.macroCharacter = '$';
}

TEST(MacroSystemExpand, SelfReferenceStopsAtThePassBound)
{
    MacroSystem ms;
    // Grows on every pass: each pass appends one more "x".
    const MacroMap growing{{QStringLiteral("A"), QStringLiteral("$(A:$(A))x")}};
    // After n passes the text is the same reference followed by n copies of x, so counting them
    // shows that expansion ends after exactly maxPasses passes with the reference still in place.
    const QString grown = ms.replaceMacros(growing, QStringLiteral("$(A:$(A))"), false, false);
    EXPECT_EQ(grown, QStringLiteral("$(A:$(A))") + QString(MacroSystem::maxPasses, QLatin1Char('x')));

    // Two definitions that hand the text back and forth without growing.
    const MacroMap cycle{{QStringLiteral("A"), QStringLiteral("$(B:$(z))")},
                         {QStringLiteral("B"), QStringLiteral("$(A:$(z))")}};
    // One pass turns $(A:$(z)) into $(B:$(z)) and the next turns it back. Which of them remains
    // depends on the number of passes, so both are accepted.
    const QString cycled = ms.replaceMacros(cycle, QStringLiteral("$(A:$(z))"), false, false);
    EXPECT_TRUE(cycled == QStringLiteral("$(A:$(z))") || cycled == QStringLiteral("$(B:$(z))")) << cycled.toStdString();

    // A value that merely names itself stops after the first pass that changes nothing.
    const MacroMap same{{QStringLiteral("A"), QStringLiteral("$(A:$(A))")}};
    EXPECT_EQ(ms.replaceMacros(same, QStringLiteral("$(A:$(A))"), false, false), QStringLiteral("$(A:$(A))"));
}

TEST(MacroSystemExpand, DynamicDatesAgreeWithDate)
{
    DRAVO_REQUIRE_TOOL("date");
    MacroSystem ms;
    // The day is checked in two styles. On the fifth, Date starts with a plain 5 and has the month
    // in words, while DateDay gives 05 and DateMonth two digits.
    const QString text = QStringLiteral("$(Date)|$(DateYear)-$(DateMonth)-$(DateDay)");
    QString ours;
    ToolResult r;
    // Repeat when the day changed between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The expansion sits between two runs of date: if both print the same text, the day did
        // not change around it. Two failed runs could also print the same, so the exit code is
        // checked after the loop.
        const ToolResult before = runTool(QStringLiteral("date"), {QStringLiteral("+%-d %B %Y|%Y-%m-%d")});
        ours = ms.replaceMacros({}, text, false, true);
        r = runTool(QStringLiteral("date"), {QStringLiteral("+%-d %B %Y|%Y-%m-%d")});
        if (before.out == r.out)
            break;
    }
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(ours, QString::fromUtf8(r.out).trimmed());

    // Only the shape is checked, because the clock may move on before any second reading it could
    // be compared with.
    const QString time = ms.replaceMacros({}, QStringLiteral("$(Time) $(TimeHour):$(TimeMinute):$(TimeSecond)"), false, true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(time).hasMatch())
        << time.toStdString();

    // HostOS is a stored macro, so dynamicMacro() has to return false and leave the variable
    // alone; the preset text would reveal a write.
    QString value = QStringLiteral("kept");
    EXPECT_FALSE(MacroSystem::dynamicMacro(QStringLiteral("HostOS"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    // The stored value, not the date: systemMacro does no date computation.
    EXPECT_TRUE(ms.systemMacro(QStringLiteral("Date")).isEmpty());
    // A dynamic name that the caller's map defines still gives the date.
    EXPECT_EQ(ms.replaceMacros({{QStringLiteral("DateYear"), QStringLiteral("1999")}}, QStringLiteral("$(DateYear)"), false, false),
              ms.replaceMacros({}, QStringLiteral("$(DateYear)"), false, true));
}

TEST(MacroSystemTables, SettingGlobalAndSystemMacros)
{
    MacroSystem ms;
    ms.setGlobalMacro(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(ms.globalMacro(QStringLiteral("A")), QStringLiteral("1"));
    // An empty value removes a global macro, whereas setSystemMacro() keeps Quiet below in its
    // table with an empty value.
    ms.setGlobalMacro(QStringLiteral("A"), QString());
    EXPECT_FALSE(ms.globalMacros().contains(QStringLiteral("A")));
    EXPECT_EQ(ms.globalMacro(QStringLiteral("Micro")), QStringLiteral("ARM")); // falls back to system
    EXPECT_TRUE(ms.globalMacro(QStringLiteral("Nope")).isEmpty());
    EXPECT_TRUE(ms.systemMacro(QStringLiteral("Nope")).isEmpty());

    // Without a description the macro enters the table but not descriptions(), which stays at its
    // 14 stock entries.
    ms.setSystemMacro(QStringLiteral("Quiet"), QString(), QString());
    EXPECT_EQ(ms.descriptions().size(), 14);
    EXPECT_TRUE(ms.systemMacros().contains(QStringLiteral("Quiet")));
    ms.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path("/opt/dravo/./bin/.."), QStringLiteral("Install dir."));
    // Setting the name again replaces the value but appends a second description, at index 15
    // after the one at 14, so names in descriptions() are not unique.
    ms.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path("/opt/other"), QStringLiteral("Install dir."));
    EXPECT_EQ(ms.systemMacro(QStringLiteral("OmbrelDir")), QStringLiteral("/opt/other"));
    ASSERT_EQ(ms.descriptions().size(), 16); // described twice, listed twice
    EXPECT_EQ(ms.descriptions().at(14).name, QStringLiteral("OmbrelDir"));

    ms.setSystemMacroPath(QStringLiteral("Bin"), Path("/opt/dravo/./bin/../lib"), QString());
    EXPECT_EQ(ms.systemMacro(QStringLiteral("Bin")), QStringLiteral("/opt/dravo/lib"));
}

TEST(MacroSystemLists, ListTextForm)
{
    struct Case {
        QStringList items;
        const char *text;
    };
    // A semicolon or backslash inside an item gets a backslash in front, because a bare semicolon
    // separates items: a;b and c\d are written as a\;b;c\\d. Quotes do not protect a semicolon, as
    // the last row shows.
    const Case roundTrips[] = {
        {{QStringLiteral("a;b"), QStringLiteral("c\\d")}, "a\\;b;c\\\\d"},
        {{}, ""},
        {{QStringLiteral("one")}, "one"},
        {{QStringLiteral(""), QStringLiteral("x"), QStringLiteral("")}, ";x;"},
        {{QStringLiteral("\\"), QStringLiteral(";")}, "\\\\;\\;"},
        {{QStringLiteral("-DA=1"), QStringLiteral("-DB=\"x;y\"")}, "-DA=1;-DB=\"x\\;y\""},
    };
    for (const Case &c : roundTrips) {
        EXPECT_EQ(MacroSystem::stringFromStringList(c.items), QString::fromUtf8(c.text));
        // The empty list is left out because it does not survive the trip: it is written as empty
        // text, which reads back as one empty item.
        if (!c.items.isEmpty()) {
            EXPECT_EQ(MacroSystem::stringListFromString(QString::fromUtf8(c.text), true), c.items) << c.text;
        }
    }

    struct Split {
        const char *text;
        QStringList keep;
        QStringList drop;
    };
    // keep is the result when empty items are kept, drop when they are not. In \;; the first
    // semicolon is escaped content and only the second separates, so keep has ; and an empty item.
    const Split splits[] = {
        {"a;;b", {"a", "", "b"}, {"a", "b"}},
        {"x\\", {"x\\"}, {"x\\"}},                 // a final backslash stays
        {"", {""}, {}},
        {";;", {"", "", ""}, {}},
        {"a\\b", {"ab"}, {"ab"}},                  // the backslash takes any character
        {"\\;;", {";", ""}, {";"}},
    };
    for (const Split &s : splits) {
        EXPECT_EQ(MacroSystem::stringListFromString(QString::fromUtf8(s.text), true), s.keep) << s.text;
        EXPECT_EQ(MacroSystem::stringListFromString(QString::fromUtf8(s.text), false), s.drop) << s.text;
    }
    EXPECT_EQ(MacroSystem::escape(QStringLiteral("a;b\\c")), QStringLiteral("a\\;b\\\\c"));
}

TEST(MacroSystemLists, MacroListForm)
{
    MacroSystem ms;
    // Each item splits at its first '=', and an item without one defines its name as empty.
    const MacroMap m = ms.macrosFromStringList(
        {QStringLiteral("A=1=2"), QStringLiteral("B"), QStringLiteral(" C = 3"), QStringLiteral("D=x"), QStringLiteral("D=y")});
    EXPECT_EQ(m.value(QStringLiteral("A")), QStringLiteral("1=2"));
    EXPECT_TRUE(m.contains(QStringLiteral("B")));
    EXPECT_TRUE(m.value(QStringLiteral("B")).isEmpty());
    EXPECT_EQ(m.value(QStringLiteral(" C ")), QStringLiteral(" 3")); // nothing trimmed
    EXPECT_EQ(m.value(QStringLiteral("D")), QStringLiteral("y"));    // a later item wins

    // The list follows key order, and a space sorts before A. The name is trimmed on writing but
    // the value is not, so " C " with " 3" becomes C= 3 and would read back under the key C.
    EXPECT_EQ(ms.stringListFromMacros(m),
              QStringList({QStringLiteral("C= 3"), QStringLiteral("A=1=2"), QStringLiteral("B="), QStringLiteral("D=y")}));

    // Where both maps define a name the second one wins, so B ends as 3.
    const MacroMap merged = ms.overwriteMacros({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}},
                                               {{QStringLiteral("B"), QStringLiteral("3")}, {QStringLiteral("C"), QStringLiteral("4")}});
    EXPECT_EQ(merged, (MacroMap{{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("3")},
                                {QStringLiteral("C"), QStringLiteral("4")}}));
}
