#include "foundation/XMLPP2.h"

#include "foundation/ConstantEvaluator.h"
#include "foundation/tests/DomSupport.h"
#include "foundation/tests/XMLSupport.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace dravo::test;

namespace {

const QString W = QStringLiteral("XmlPP::processConditionals(): ");

struct Reader : XMLPP2 {
    QStringList warnings;
    void warning(const QString &message) override { warnings.append(message); }
};

QString dir()
{
    return dataPath(QStringLiteral("xmlpp/own"));
}

QStringList shown(QStringList warnings)
{
    for (QString &w : warnings)
        w.replace(dir(), QStringLiteral("DATA"));
    return warnings;
}

int countChildren(const XMLNode *node, const char *tag)
{
    int n = 0;
    for (const XMLElement *e = node->firstChildElement(tag); e; e = e->nextSiblingElement(tag))
        ++n;
    return n;
}

} // namespace

// One fixture per directive: the processed tree and the warnings, byte for byte.
TEST(XMLPP2Directives, FixturesGiveTreeAndWarnings)
{
    struct Case {
        const char *file;
        const char *macros;
        bool expandAll;
        const char *tree;
        QStringList warnings;
    };
    const Case cases[] = {
        {"if.xml", "mode=release", false, "r[a c entered if{a=1,b=2}[kept] if[also]]",
         {W + "one condition required for <if[not]>", W + "one condition required for <if[not]>"}},
        // A plain number is no condition value; an empty or absent expression keeps the element.
        {"ifex.xml", "V=3", false, "r[a ifex{expression=}[e] ifex[f] g]", {}},
        {"ifdef.xml", "A=1", false, "r[a nz]", {}},
        // The xmldef in the branch that is not chosen still records its fragment.
        {"switch.xml", "v=c", false, "r[cbc d2 from-branch]", {}},
        {"define.xml", "", true,
         "r[use{plain=p,dec=255,hex=0xFF,wide=0x23456789,sum=256,bad=$(bad)} g[in{v=1}] out{v=$(inner)}]",
         {W + "missing name in <define>", W + "missing value or expression in <define>"}},
        {"for.xml", "", false,
         "r[reg{name=RA,n=0,hex=0x0,ap=256,aphex=0x100,other=$(OTHER)}"
         " reg{name=RB,n=1,hex=0x1,ap=260,aphex=0x104,other=$(OTHER)}"
         " reg{name=RC,n=2,hex=0x2,ap=264,aphex=0x108,other=$(OTHER)}"
         " k{v=10,ap=18}[sub{i=10}] k{v=13,ap=24}[sub{i=13}] thirteen"
         " a{m=0} a{m=1} w{v=0x0} w{v=0x80000000}]",
         {W + "<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">",
          W + "<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">",
          W + "<for index=\"z\"> never ends (incr is 0); no copies made"}},
        {"foreach.xml", "", false, "r[c{v=1x} c{v=1y} c{v=2x} c{v=2y} once]", {}},
        {"include.xml", "", false,
         "r[e1 p body{kind=b,id=7,absent=(null)}[p] include{filename=inc-missing.xml}[own] own"
         " include{filename=inc-broken.xml} include{filename=inc-empty.xml} include"
         " m{v=5}[n{w=5,k=k}] m{v=$(N)}[n{w=$(N),k=$(K)}]]",
         {W + "error \"couldn't read DATA/inc-missing.xml\" in include file DATA/inc-missing.xml line:0",
          W + "error \"couldn't read DATA/inc-missing.xml\" in include file DATA/inc-missing.xml line:0",
          W + "error \"tagName mismatch\" in include file DATA/inc-broken.xml line:1",
          W + "error: include file 'DATA/inc-empty.xml' is empty", W + "missing filename in <include>"}},
        {"root-include.xml", "", false, "body{kind=b}[p]", {}},
        {"xmlput.xml", "", false,
         "r[xmlput{name=f} reg{name=$(R)} reg{name=r1} reg{name=$(R)} xmldef[no-name] xmlput[no-name]]",
         {W + "xmlput cannot find xmldef named f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Reader reader;
        Pool *before = Pool::currentPool();
        ASSERT_TRUE(reader.load(dir() + QLatin1Char('/') + QLatin1String(c.file), QLatin1String(c.macros),
                                c.expandAll))
            << reader.errorText();
        EXPECT_EQ(Pool::currentPool(), before);
        EXPECT_EQ(dumpXML(reader.root()), c.tree);
        EXPECT_EQ(shown(reader.warnings), c.warnings);
    }
}

// Conditions and defined expressions go to the installed evaluator; with none installed every
// evaluation fails, so conditional elements drop and expression defines define nothing.
TEST(XMLPP2Directives, ExpressionsGoThroughTheInstalledEvaluator)
{
    struct Fake : ConstantEvaluator {
        QStringList seen;
        unsigned long long getUInteger(const QString &text, bool &ok) override
        {
            seen.append(text);
            ok = true;
            return 7;
        }
        long long getInteger(const QString &text, bool &ok) override
        {
            seen.append(text);
            ok = true;
            return -7;
        }
        bool getBoolean(const QString &text, bool &ok) override
        {
            seen.append(text);
            ok = true;
            return text == QLatin1String("yes");
        }
    };
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("eval.xml"));
    writeFile(path, "<r><ifex expression=\"yes\"><a/></ifex><ifex expression=\"no\"><b/></ifex>"
                    "<define name=\"N\" expression=\"x\"/><n v=\"$(N)\"/></r>");

    ConstantEvaluator *const saved = constantEvaluator;
    Fake fake;
    constantEvaluator = &fake;
    Reader withFake;
    ASSERT_TRUE(withFake.load(path, QString(), true));
    EXPECT_EQ(dumpXML(withFake.root()), "r[a n{v=7}]");
    EXPECT_EQ(fake.seen, (QStringList{QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("x")}));

    constantEvaluator = nullptr;
    Reader withNone;
    ASSERT_TRUE(withNone.load(path, QString(), true));
    EXPECT_EQ(dumpXML(withNone.root()), "r[n{v=$(N)}]");
    constantEvaluator = saved;
}

TEST(XMLPP2Include, SelfInclusionStopsAtNestingLimit)
{
    Reader reader;
    ASSERT_TRUE(reader.load(dir() + QStringLiteral("/self.xml"), QString(), false));
    EXPECT_EQ(shown(reader.warnings),
              QStringList{W + QStringLiteral("include nesting too deep in include file DATA/self.xml")});
    int levels = 0;
    const XMLElement *e = reader.rootElement();
    for (; e && std::string(e->tagName()) == "level"; e = e->firstChildElement())
        ++levels;
    EXPECT_EQ(levels, XMLPP2::maxIncludeDepth + 1);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->tagName(), "include");
}

// A file that includes itself twice would read 2^32 files within the nesting bound.
TEST(XMLPP2Include, IncludeCountIsBoundedPerLoad)
{
    Reader reader;
    ASSERT_TRUE(reader.load(dir() + QStringLiteral("/twice.xml"), QString(), false));
    int levels = 0;
    std::vector<const XMLNode *> stack{reader.root()};
    while (!stack.empty()) {
        const XMLNode *n = stack.back();
        stack.pop_back();
        if (const XMLElement *e = n->toElement(); e && std::string(e->tagName()) == "level")
            ++levels;
        for (const XMLNode *c = n->firstChild(); c; c = c->nextSibling())
            stack.push_back(c);
    }
    EXPECT_EQ(levels, XMLPP2::maxIncludes + 1);
    EXPECT_EQ(reader.warnings.count(W + QStringLiteral("too many includes at include file ") + dir()
                                    + QStringLiteral("/twice.xml")),
              1);
}

// A fragment that places itself ends at the nesting limit; one that places itself twice at the
// placement limit of the load. The xmlput where it stopped stays in the tree.
TEST(XMLPP2Fragments, SelfPlacingFragmentsEnd)
{
    struct Case {
        const char *file;
        int levels;
        QString warning;
    };
    const Case cases[] = {
        {"xmlput-self.xml", XMLPP2::maxFragmentDepth, W + QStringLiteral("xmlput nesting too deep at xmldef named f")},
        {"xmlput-twice.xml", XMLPP2::maxFragmentPlacements, W + QStringLiteral("too many xmlput at xmldef named f")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Reader reader;
        ASSERT_TRUE(reader.load(dir() + QLatin1Char('/') + QLatin1String(c.file), QString(), false));
        EXPECT_EQ(countChildren(reader.root(), "level"), c.levels);
        EXPECT_EQ(reader.warnings.count(c.warning), 1);
        EXPECT_NE(reader.root()->firstChildElement("xmlput"), nullptr);
    }
}

// Loops that would run for ever or stamp out millions of copies stop at the cap.
TEST(XMLPP2Loops, HugeLoopsAreCapped)
{
    Reader forReader;
    ASSERT_TRUE(forReader.load(dir() + QStringLiteral("/for-cap.xml"), QString(), false));
    EXPECT_EQ(countChildren(forReader.root(), "c"), int(XMLPP2::maxLoopIterations));
    EXPECT_EQ(forReader.warnings,
              QStringList{W + QStringLiteral("<for index=\"i\"> stopped after 65536 iterations")});

    QStringList values;
    for (int i = 0; i < 300; ++i)
        values.append(QString::number(i));
    const QString list = values.join(QLatin1Char(','));
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("foreach.xml"));
    writeFile(path, QStringLiteral("<r><foreach a=\"%1\" b=\"%1\"><c/></foreach></r>").arg(list).toUtf8());
    Reader foreachReader;
    ASSERT_TRUE(foreachReader.load(path, QString(), false));
    EXPECT_EQ(countChildren(foreachReader.root(), "c"), int(XMLPP2::maxLoopIterations));
    EXPECT_EQ(foreachReader.warnings,
              QStringList{W + QStringLiteral("<foreach> stopped after 65536 combinations")});
}

// Loops inside loops multiply their counts: all loops of a load share one element budget, and
// the walk goes on after the loops that it stopped.
TEST(XMLPP2Loops, NestedLoopsShareOneBudget)
{
    Reader reader;
    ASSERT_TRUE(reader.load(dir() + QStringLiteral("/for-nested.xml"), QString(), false));
    const int copies = countChildren(reader.root(), "c");
    EXPECT_GT(copies, int(XMLPP2::maxLoopElements / 2));
    EXPECT_LE(copies, int(XMLPP2::maxLoopElements));
    EXPECT_EQ(reader.warnings, QStringList{W + QStringLiteral("<for> stopped: loops made 1048576 elements in this load")});
    EXPECT_NE(reader.root()->firstChildElement("after"), nullptr);
}

TEST(XMLPP2Loops, CombinationsVaryLastFastest)
{
    struct Case {
        const char *name;
        QList<QStringList> lists;
        QList<QStringList> expected;
    };
    const Case cases[] = {
        {"two lists", {{"1", "2"}, {"x", "y"}}, {{"1", "x"}, {"1", "y"}, {"2", "x"}, {"2", "y"}}},
        {"three lists", {{"a"}, {"1", "2", "3"}, {"z"}}, {{"a", "1", "z"}, {"a", "2", "z"}, {"a", "3", "z"}}},
        {"no lists", {}, {{}}},
        {"an empty list", {{"1", "2"}, {}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMLPP2::doit(c.lists), c.expected);
    }
}

TEST(XMLPP2Load, UnreadableOrBrokenFileFailsWithErrorText)
{
    Reader missing;
    const QString path = dir() + QStringLiteral("/no-such.xml");
    EXPECT_FALSE(missing.load(path, QString(), false));
    EXPECT_EQ(QString::fromUtf8(missing.errorText()), QStringLiteral("couldn't read ") + path);
    EXPECT_EQ(missing.errorLine(), 0);

    Reader broken;
    EXPECT_FALSE(broken.load(dir() + QStringLiteral("/inc-broken.xml"), QString(), false));
    EXPECT_STREQ(broken.errorText(), "tagName mismatch");
    EXPECT_EQ(broken.errorLine(), 1);
    EXPECT_TRUE(broken.warnings.isEmpty());
}

// The macro text is split at every ';' without escapes; empty items are dropped.
TEST(XMLPP2Load, MacroTextIsPlainSemicolonList)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("m.xml"));
    writeFile(path, "<r a=\"$(A)\" b=\"$(B)\" c=\"$(C)\"/>");
    Reader reader;
    ASSERT_TRUE(reader.load(path, QStringLiteral("A=1;;B=x\\;C=3"), true));
    EXPECT_EQ(dumpXML(reader.root()), "r{a=1,b=x\\,c=3}");
}
