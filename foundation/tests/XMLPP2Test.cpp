#include "foundation/XMLPP2.h"

#include "foundation/ConstantEvaluator.h"
#include "foundation/tests/DomSupport.h"
#include "foundation/tests/XMLDirectiveSupport.h"
#include "foundation/tests/XMLSupport.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace dravo::test;

namespace {

const QString &W = kDirectiveWarning;
using Reader = DirectiveReader;

QString dir()
{
    return dataPath(QStringLiteral("xmlpp/own"));
}

QStringList shown(const QStringList &warnings)
{
    return shownWarnings(warnings, dir());
}

int countChildren(const XMLNode *node, const char *tag)
{
    int n = 0;
    for (const XMLElement *e = node->firstChildElement(tag); e; e = e->nextSiblingElement(tag))
        ++n;
    return n;
}

} // namespace

// One fixture per directive: the processed tree and the warnings, byte for byte. The directives
// that evaluate expressions are read with the expression library in its tests.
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
        {"ifdef.xml", "A=1", false, "r[a nz]", {}},
        // The xmldef in the branch that is not chosen still records its fragment.
        {"switch.xml", "v=c", false, "r[cbc d2 from-branch]", {}},
        {"foreach.xml", "", false, "r[c{v=1x} c{v=1y} c{v=2x} c{v=2y} once]", {}},
        {"include.xml", "", false,
         "r[e1 p body{kind=b,id=7,absent=(null)}[p] include{filename=inc-missing.xml}[own] own"
         " include{filename=inc-broken.xml} include{filename=inc-empty.xml} include"
         " m{v=5}[n{w=5,k=k}] m{v=$(N)}[n{w=$(N),k=$(K)}]]",
         {W + "error \"couldn't read DATA/inc-missing.xml\" in include file DATA/inc-missing.xml line:0",
          W + "error \"couldn't read DATA/inc-missing.xml\" in include file DATA/inc-missing.xml line:0",
          W + "error \"tagName mismatch: expected </p>, found </q>\" in include file DATA/inc-broken.xml line:1",
          W + "error: include file 'DATA/inc-empty.xml' is empty", W + "missing filename in <include>"}},
        {"root-include.xml", "", false, "body{kind=b}[p]", {}},
        {"xmlput.xml", "", false,
         "r[xmlput{name=f} reg{name=$(R)} reg{name=r1} reg{name=$(R)} xmldef[no-name] xmlput[no-name]]",
         {W + "xmlput cannot fine xmldef named f"}},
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
    EXPECT_STREQ(broken.errorText(), "tagName mismatch: expected </p>, found </q>");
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

// Copies a top-level loop makes stand beside the root; an include among them takes its place in
// that chain like the root's own include does.
TEST(XMLPP2Loops, TopLevelLoopOfIncludes)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath(QStringLiteral("inc-body.xml")), "<body kind=\"b\"><p/></body>");
    const QString path = tmp.filePath(QStringLiteral("top.xml"));
    writeFile(path, "<for index=\"\" start=\"\" end=\"2\" incr=\"1\"><include filename=\"inc-body.xml\"/></for>");
    Reader reader;
    ASSERT_TRUE(reader.load(path, QString(), false));
    QStringList chain;
    for (const XMLNode *n = reader.root(); n; n = n->nextSibling())
        chain.append(QString::fromStdString(dumpXML(n)));
    EXPECT_EQ(chain, (QStringList{QStringLiteral("body{kind=b}[p]"), QStringLiteral("body{kind=b}[p]")}));
    EXPECT_TRUE(reader.warnings.isEmpty()) << reader.warnings.join(QLatin1Char('\n')).toStdString();
}

// The walk keeps its own stack: nesting far deeper than any call stack holds is processed
// through to the innermost directive, and loop bodies of that depth are copied.
TEST(XMLPP2Load, DeepNestingIsProcessedWithoutRecursion)
{
    constexpr int depth = 200000;
    struct Case {
        const char *name;
        QByteArray innermost;
        const char *expected; // the innermost element after processing
    };
    const Case cases[] = {
        {"conditional", "<ifdef name=\"X\"><found/></ifdef>", "found"},
        {"loop", "<for index=\"i\" start=\"0\" end=\"1\" incr=\"1\"><v n=\"$(i)\"/></for>", "v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text;
        text.reserve(depth * 7 + 100);
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        text += c.innermost;
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("deep.xml"));
        writeFile(path, text);
        Reader reader;
        ASSERT_TRUE(reader.load(path, QStringLiteral("X=1"), false)) << reader.errorText();
        int levels = 0;
        const XMLElement *e = reader.rootElement();
        for (; e && std::string(e->tagName()) == "a"; e = e->firstChildElement())
            ++levels;
        EXPECT_EQ(levels, depth);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->tagName(), c.expected);
    }

    // A loop whose body is as deep copies it whole.
    QByteArray body;
    for (int i = 0; i < depth; ++i)
        body += "<b>";
    for (int i = 0; i < depth; ++i)
        body += "</b>";
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("deep-loop.xml"));
    writeFile(path, "<r><for index=\"i\" start=\"0\" end=\"1\" incr=\"1\">" + body + "</for></r>");
    Reader reader;
    ASSERT_TRUE(reader.load(path, QString(), false));
    int levels = 0;
    for (const XMLElement *b = reader.rootElement()->firstChildElement(); b; b = b->firstChildElement())
        ++levels;
    EXPECT_EQ(levels, depth);
}

// Offsets are taken modulo 2^32 for every value, the most negative 64-bit one included.
TEST(XMLPP2Loops, OffsetsOfAnySize)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("offsets.xml"));
    writeFile(path, "<r>"
                    "<for index=\"i\" start=\"1\" end=\"2\" incr=\"1\" sub=\"0x8000000000000000\"><a v=\"$(i_ap_hex)\"/></for>"
                    "<for index=\"i\" start=\"1\" end=\"2\" incr=\"1\" sub=\"0x7FFFFFFFFFFFFFFF\"><b v=\"$(i_ap_hex)\"/></for>"
                    "<for index=\"i\" start=\"1\" end=\"2\" incr=\"1\" add=\"0xFFFFFFFF\"><c v=\"$(i_ap_hex)\"/></for>"
                    "</r>");
    Reader reader;
    ASSERT_TRUE(reader.load(path, QString(), false));
    EXPECT_EQ(dumpXML(reader.root()), "r[a{v=0x1} b{v=0x2} c{v=0x0}]");
}

// An attribute list naming something that is no attribute name is skipped with a warning, so
// the saved tree reads back.
TEST(XMLPP2Include, InheritedAttributesMustBeNames)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath(QStringLiteral("inc.xml")), "<body/>");
    const QString path = tmp.filePath(QStringLiteral("main.xml"));
    writeFile(path, "<r><include filename=\"inc.xml\" kind=\"k\" inherit_attributes=\"7;kind;a b;-x\"/></r>");
    Reader reader;
    ASSERT_TRUE(reader.load(path, QString(), false));
    EXPECT_EQ(dumpXML(reader.root()), "r[body{kind=k}]");
    EXPECT_EQ(reader.warnings,
              (QStringList{W + QStringLiteral("inherit_attributes: \"7\" is not an attribute name; not inherited"),
                           W + QStringLiteral("inherit_attributes: \"a b\" is not an attribute name; not inherited"),
                           W + QStringLiteral("inherit_attributes: \"-x\" is not an attribute name; not inherited")}));
    const QString saved = tmp.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(reader.save(saved, 2));
    Reader again;
    ASSERT_TRUE(again.load(saved, QString(), false)) << again.errorText();
    EXPECT_EQ(dumpXML(again.root()), "r[body{kind=k}]");
}

// A document copied rather than read as data keeps its text, but not the white space that only
// lays the file out: a loop or an include laid out over several lines still stamps out and
// places its elements, and the writer indents the result afresh.
TEST(XMLPP2KeepText, LayoutWhiteSpaceGoesTextStays)
{
    struct TextReader : XMLPP2 {
        TextReader() : XMLPP2(true) {}
        QStringList warnings;
        void warning(const QString &message) override { warnings.append(message); }
    };
    QTemporaryDir tmp;
    writeFile(tmp.filePath(QStringLiteral("part.xml")), "<p>\n  <q>in part</q>\n</p>\n");
    const QString path = tmp.filePath(QStringLiteral("doc.xml"));
    writeFile(path, "<r>\n  <for index=\"i\" start=\"0\" end=\"2\" incr=\"1\">\n    <v n=\"$(i)\"/>\n  </for>\n"
                    "  <include filename=\"part.xml\"/>\n  <!-- note -->\n  <t> spaced  text </t>\n</r>\n");
    TextReader reader;
    ASSERT_TRUE(reader.load(path, QString(), true));
    EXPECT_TRUE(reader.warnings.isEmpty()) << reader.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reader.toBytes(2), "<r>\n  <v n=\"0\"/>\n  <v n=\"1\"/>\n  <p>\n    <q>in part</q>\n  </p>\n"
                                 "  <!-- note -->\n  <t> spaced  text </t>\n</r>\n");
}
