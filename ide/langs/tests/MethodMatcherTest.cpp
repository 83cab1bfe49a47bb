// The method and include matcher over a recorded stream of parse events (what the declaration
// parser reports for a small file), the filter rules and the include-name extraction.
#include "ide/langs/MethodMatcher.h"

#include <gtest/gtest.h>

namespace {

// Replays a fixed list of events as the declaration parser would send them for the file.
struct Recorded
{
    enum Kind { Pre, Fixme, Open, Close, Object } kind;
    int phylum;
    QString name, display, scope;
    // Counted from 0, while the matcher's entries count from 1: paint is recorded at 9 and
    // reported at 10.
    int line;
};

// The scanner lambda captures nothing and reads the events from here when it is called, so they
// have to be in place before a matcher first scans.
std::vector<Recorded> g_events;
int g_scans = 0;

void installStandIn(std::vector<Recorded> events)
{
    // The scanner set below is shared by every matcher and stays until the next setScanner(); the
    // scan count starts again with each installation.
    g_events = std::move(events);
    g_scans = 0;
    MethodMatcher::setScanner([](const Path &, MethodMatcherEvents *r) {
        ++g_scans;
        for (const Recorded &e : g_events) {
            switch (e.kind) {
            case Recorded::Pre: r->preprocessorLine(e.name, e.line); break;
            case Recorded::Fixme: r->fixmeComment(e.name, e.line); break;
            case Recorded::Open: r->declareContainer(e.phylum, e.name, e.display, e.scope, e.line); break;
            case Recorded::Close: r->endContainer(); break;
            case Recorded::Object: r->declareObject(e.phylum, e.name, e.name, e.line); break;
            }
        }
        return true;
    });
}

// static int counter; class Widget { ... }; void Widget::paint() { int local; } // FIXME tidy
std::vector<Recorded> widgetFile()
{
    // The Open and Close events are paired and carry the nesting: member and inlined lie in
    // Widget, local in paint. The methods list keeps inlined, but neither member nor local nor the
    // class itself.
    return {
        {Recorded::Pre, 0, QStringLiteral("#include <stdio.h>"), {}, {}, 0},
        {Recorded::Pre, 0, QStringLiteral("#include   \"board.h\""), {}, {}, 1},
        {Recorded::Pre, 0, QStringLiteral("#include \"board.h\""), {}, {}, 2},
        {Recorded::Pre, 0, QStringLiteral("#define X 1"), {}, {}, 3},
        {Recorded::Object, 1, QStringLiteral("counter"), {}, {}, 4},
        {Recorded::Open, 3, QStringLiteral("Widget"), QStringLiteral("Widget"), {}, 5},
        {Recorded::Object, 1, QStringLiteral("member"), {}, {}, 6},
        {Recorded::Open, 2, QStringLiteral("inlined"), QStringLiteral("inlined"), {}, 7},
        {Recorded::Close, 0, {}, {}, {}, 7},
        {Recorded::Close, 0, {}, {}, {}, 8},
        {Recorded::Open, 2, QStringLiteral("paint"), QStringLiteral("paint"), QStringLiteral("Widget"), 9},
        {Recorded::Object, 1, QStringLiteral("local"), {}, {}, 10},
        {Recorded::Fixme, 0, QStringLiteral("FIXME tidy the paint"), {}, {}, 11},
        {Recorded::Close, 0, {}, {}, {}, 12},
    };
}

QStringList texts(const QList<MethodMatch> &m)
{
    QStringList r;
    for (const MethodMatch &x : m)
        r << x.text;
    return r;
}

} // namespace

TEST(MethodMatcher, MethodsModeEntriesAndFilter)
{
    installStandIn(widgetFile());
    MethodMatcher m(true, Path(QStringLiteral("/src/widget.cpp")));
    const QList<MethodMatch> all = m.matches(QString());
    EXPECT_EQ(texts(all), (QStringList{QStringLiteral("counter"), QStringLiteral("FIXME tidy the paint"),
                                       QStringLiteral("inlined"), QStringLiteral("Widget::paint")}));
    // Numbers are 1-based lines; the third text is what the editor selects on the line.
    for (const MethodMatch &x : all)
        if (x.text == QLatin1String("Widget::paint")) {
            EXPECT_EQ(x.number, 10);
            EXPECT_EQ(x.thirdText, QStringLiteral("paint"));
        }

    const QList<MethodMatch> pai = m.matches(QStringLiteral("PAI"));
    ASSERT_EQ(texts(pai), (QStringList{QStringLiteral("FIXME tidy the paint"), QStringLiteral("Widget::paint")}));
    // Positions count in the whole shown text, scope included: "Widget::" has 8 characters, so
    // paint starts at 8.
    EXPECT_EQ(pai[1].start, 8);
    EXPECT_EQ(pai[1].length, 3);
    EXPECT_EQ(pai[0].start, 15);
    EXPECT_TRUE(m.matches(QStringLiteral("WIDGET")).isEmpty()); // the scope is not matched
    EXPECT_EQ(g_scans, 1);                                      // parsed once
}

TEST(MethodMatcher, IncludesModeAndNames)
{
    installStandIn(widgetFile());
    MethodMatcher m(false, Path(QStringLiteral("/src/widget.cpp")));
    const QList<MethodMatch> all = m.matches(QString());
    // Only the #include lines are listed, with runs of spaces reduced to one. The two lines that
    // become equal both stay, and the quote sorts before the angle bracket.
    EXPECT_EQ(texts(all), (QStringList{QStringLiteral("#include \"board.h\""), QStringLiteral("#include \"board.h\""),
                                       QStringLiteral("#include <stdio.h>")}));
    EXPECT_EQ(m.matches(QStringLiteral("STDIO"))[0].start, 10);

    struct Row { const char *line; const char *name; bool system; } rows[] = {
        {"#include <stdio.h>", "stdio.h", true},
        {"  #include \"board.h\" // x", "board.h", false},
        {"#include MACRO", "", false},
        {"#define X", "", false},
    };
    for (const Row &r : rows) {
        // Starts as the opposite of the expected value, so includeFileName() has to write it for
        // each row, also where there is no name to return.
        bool system = !r.system;
        EXPECT_EQ(MethodMatcher::includeFileName(QString::fromLatin1(r.line), &system), QString::fromLatin1(r.name)) << r.line;
        EXPECT_EQ(system, r.system) << r.line;
    }
    MethodMatcher::setScanner({});
}

TEST(MethodMatcher, WithoutScannerNoEntries)
{
    // Cleared here too, so that the outcome does not depend on which tests ran before in the
    // process.
    MethodMatcher::setScanner({});
    MethodMatcher m(true, Path(QStringLiteral("/src/x.c")));
    EXPECT_TRUE(m.matches(QString()).isEmpty());
}
