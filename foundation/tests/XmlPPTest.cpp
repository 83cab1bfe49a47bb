/*
 * Checks the XML preprocessor: a load parses a file, stream or string, carries out directives such
 * as if, ifdef, switch, define and include, and leaves the result in the document member. Fixture
 * files hold most inputs, and the tests compare the resulting tree as text together with the
 * captured warnings. Bad directives and failed includes give warnings while the load succeeds; a
 * main file that cannot be opened or parsed makes the load itself fail. Definitions stay with the
 * XmlPP object, so tests that need a clean start make a new one.
 */
#include "foundation/XmlPP.h"

#include "foundation/tests/DomSupport.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Start of the expected warnings, kept in one place so that the cases show what differs.
const QString W = QStringLiteral("XmlPP::processConditionals(): ");

QString dir()
{
    return dataPath(QStringLiteral("xmlpp/dom"));
}

// Warnings with the fixture directory shown as DATA.
QStringList shown(QStringList warnings)
{
    // Replaces the machine's own path, which would otherwise be part of the expected texts.
    for (QString &w : warnings)
        w.replace(dir(), QStringLiteral("DATA"));
    return warnings;
}

} // namespace

// One fixture per directive: the processed tree and the warnings, byte for byte.
TEST(XmlPPDirectives, FixturesGiveTreeAndWarnings)
{
    struct Case {
        const char *file;
        // Definitions made before the file is processed, as name=value pairs with semicolons
        // between them.
        const char *macros;
        // With false, macros are expanded in the attributes that expand_attributes names, and that
        // attribute is then removed. With true they are expanded in all attributes, and
        // expand_attributes stays in the tree like any other. A name without a definition is left
        // as written, as in "$(Unknown)".
        bool expandAll;
        const char *tree;
        QStringList warnings;
    };
    // A malformed if or a failed include stays in the tree, while a malformed define is removed;
    // both give a warning.
    const Case cases[] = {
        {"if.xml", "", false, "<root><x/></root>", {}},
        {"ifnot.xml", "", false, "<root><x/><z/><m/></root>", {}},
        {"if-bad.xml", "", false, "<root><if a=\"1\" b=\"2\"><x/><kept/></if><ifnot><y/></ifnot></root>",
         {W + "one condition required for <if[not]>", W + "one condition required for <if[not]>"}},
        // The switch on "nowhere" enters the name, so the second ifdef of it holds.
        {"ifdef.xml", "M=1", false, "<root><a/><b/><d/><e/></root>", {}},
        {"switch.xml", "v=c", false, "<root><cbc/><nested/><d2/><arm/></root>", {}},
        {"define.xml", "M=mv", false, "<root><a>1</a><b/>mv<c k=\"7\"/><v-defined/></root>",
         {W + "missing name and/or value in <define>", W + "missing name and/or value in <define_macro>"}},
        {"expand-attributes.xml", "X=1;Y=2", false,
         "<root><e label=\"1\" other=\"$(Y)\"/><f absent=\"\" label=\"[1]\"/><g plain=\"$(X)\"/></root>", {}},
        {"expand-all.xml", "X=1;Y=2", true,
         "<root a=\"1\"><e b=\"2\" expand_attributes=\"b\"/><f c=\"$(Unknown)\" d=\"$(Micro)\"/></root>", {}},
        {"include.xml", "", false,
         "<root><body kind=\"b\"><p/><q/></body><p/><q/><include filename=\"inc-missing.xml\"/><include/>"
         "<include filename=\"inc-broken.xml\"><child/></include><child/>"
         "<m v=\"5\"><n k=\"k\" w=\"5\"/></m><m v=\"$(N)\"><n k=\"$(K)\" w=\"$(N)\"/></m><body/><seen/></root>",
         {W + "couldn't open include file DATA/inc-missing.xml", W + "missing filename in <include>",
          W + "error \"Opening and ending tag mismatch.\" in include file DATA/inc-broken.xml line:1 column:16",
          W + "error \"Opening and ending tag mismatch.\" in include file DATA/inc-broken.xml line:1 column:16"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        WarningCapture capture;
        // New for each case, since definitions from one fixture would otherwise reach the next.
        // The capture comes before the load so that it sees every warning.
        XmlPP pp;
        QString error;
        ASSERT_TRUE(pp.load(dir() + QLatin1Char('/') + QLatin1String(c.file), QLatin1String(c.macros),
                            c.expandAll, error));
        EXPECT_EQ(dumpDom(pp.document), QLatin1String(c.tree));
        EXPECT_EQ(shown(capture.messages()), c.warnings);
    }
}

// The nesting limit ends the recursion with one warning, and the load still succeeds.
TEST(XmlPPInclude, SelfInclusionStopsAtNestingLimit)
{
    WarningCapture capture;
    XmlPP pp;
    QString error;
    ASSERT_TRUE(pp.load(dir() + QStringLiteral("/self.xml"), QString(), false, error));
    EXPECT_EQ(shown(capture.messages()),
              QStringList{W + QStringLiteral("include nesting too deep in include file DATA/self.xml")});
    int levels = 0;
    QDomElement e = pp.document.documentElement();
    for (; e.tagName() == QLatin1String("level"); e = e.firstChildElement())
        ++levels;
    // The file loaded first gives one level and each permitted include one more.
    EXPECT_EQ(levels, XmlPP::maxIncludeDepth + 1);
    EXPECT_EQ(e.tagName(), QStringLiteral("include")); // kept as a failed include
}

// A file that includes itself twice would read 2^32 files within the nesting bound.
TEST(XmlPPInclude, IncludeCountIsBoundedPerLoad)
{
    WarningCapture capture;
    XmlPP pp;
    QString error;
    ASSERT_TRUE(pp.load(dir() + QStringLiteral("/twice.xml"), QString(), false, error));
    // Again one more than the limit, for the file that was loaded itself and not included.
    EXPECT_EQ(pp.document.elementsByTagName(QStringLiteral("level")).count(), XmlPP::maxIncludes + 1);
    // The warning appears once per load, however many includes are refused after the limit is
    // reached.
    EXPECT_EQ(capture.messages().count(W + QStringLiteral("too many includes at include file ") + dir()
                                       + QStringLiteral("/twice.xml")),
              1);
}

// What the first file defines still holds while the second is processed, although the document is
// replaced. A caller that wants independent loads needs a new object for each.
TEST(XmlPPLoad, DefinitionsLastForTheObjectsLife)
{
    XmlPP pp;
    QString error;
    ASSERT_TRUE(pp.load(dir() + QStringLiteral("/first.xml"), QString(), false, error));
    ASSERT_TRUE(pp.load(dir() + QStringLiteral("/second.xml"), QString(), false, error));
    EXPECT_EQ(dumpDom(pp.document), QStringLiteral("<root><seen/></root>"));
    EXPECT_EQ(pp.getdefine(QStringLiteral("shared")), QStringLiteral("yes"));

    // A new object already knows some names, platform and host_os among them; a name without a
    // definition gives an empty string.
    XmlPP fresh;
    EXPECT_EQ(fresh.getdefine(QStringLiteral("platform")), QStringLiteral("ARM"));
    EXPECT_EQ(fresh.getdefine(QStringLiteral("host_os")), QStringLiteral("linux"));
    EXPECT_EQ(fresh.getdefine(QStringLiteral("absent")), QString());
}

TEST(XmlPPLoad, FailuresReportThroughResultAndErrorText)
{
    XmlPP pp;
    // A marker text: a file that cannot be opened makes load return false without setting the
    // error, so a caller cannot rely on the text alone to notice a failure.
    QString error = QStringLiteral("untouched");
    int line = 0;
    int column = 0;
    EXPECT_FALSE(pp.load(dir() + QStringLiteral("/no-such-file.xml"), QString(), false, error, &line, &column));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    // The same broken file gives just a warning when another file includes it; as the main file it
    // makes the load fail and reports the place.
    EXPECT_FALSE(pp.load(dir() + QStringLiteral("/inc-broken.xml"), QString(), false, error, &line, &column));
    EXPECT_EQ(error, QStringLiteral("Opening and ending tag mismatch."));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 16); // as Qt counts it

    EXPECT_FALSE(pp.loadFromString(QStringLiteral("<a>"), false, error, &line, &column));
    EXPECT_FALSE(error.isEmpty());
}

// The stream form keeps text that is only whitespace; the text forms do not (Qt's parser drops it).
TEST(XmlPPLoad, StreamFormKeepsWhitespaceText)
{
    // The condition holds because platform is defined as ARM from the start, so the if element is
    // replaced by its content.
    const QString text = QStringLiteral("<p>\n  <b>x</b> <if platform=\"ARM\"><i>y</i></if>\n</p>");
    XmlPP streamed;
    QXmlStreamReader reader(text);
    QString error;
    ASSERT_TRUE(streamed.load(reader, false, error));
    EXPECT_EQ(dumpDom(streamed.document), QStringLiteral("<p>\n  <b>x</b> <i>y</i>\n</p>"));

    XmlPP fromString;
    ASSERT_TRUE(fromString.loadFromString(text, false, error));
    EXPECT_EQ(dumpDom(fromString.document), QStringLiteral("<p><b>x</b><i>y</i></p>"));
}

// Every file goes through the virtual parse hook, included files too.
TEST(XmlPPLoad, SetContentHookParsesEveryFile)
{
    // Records each text and passes it on to the base class, so the load works as usual. The text
    // is trimmed because a file may end in a line feed that the comparison below does not expect.
    struct Counting : XmlPP {
        QStringList texts;
        bool setContent(QDomDocument &document, const QString &text, QString *errorText, int *line,
                        int *column) override
        {
            texts.append(text.trimmed());
            return XmlPP::setContent(document, text, errorText, line, column);
        }
    } pp;
    const QString path = dir() + QStringLiteral("/include.xml");
    WarningCapture capture;
    QString error;
    ASSERT_TRUE(pp.load(path, QString(), false, error));
    // The include of a missing file and the one without a filename add no entry, since they have
    // no text to parse.
    ASSERT_EQ(pp.texts.size(), 8); // the file, two bodies, two broken, two inc-ARM, inc-macro
    EXPECT_TRUE(pp.texts[0].startsWith(QStringLiteral("<root>")));
    // The hook gets the text as read from the file, with its directives still in place.
    EXPECT_EQ(pp.texts[1], QStringLiteral("<body kind=\"b\"><if platform=\"ARM\"><p/></if><q/></body>"));
}

// The walk keeps its own stack: nesting deeper than a call stack holds is processed through to
// the innermost directive.
TEST(XmlPPLoad, DeepNestingIsProcessedWithoutRecursion)
{
    constexpr int depth = 60000;
    QString text;
    // Each level takes 7 characters, 3 for "<a>" and 4 for "</a>"; the extra 100 leave room for
    // the 32 of the directive in the middle.
    text.reserve(depth * 7 + 100);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<a>");
    text += QStringLiteral("<ifdef name=\"X\"><found/></ifdef>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</a>");
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("deep.xml"));
    writeFile(path, text.toUtf8());
    XmlPP pp;
    QString error;
    // X is defined, so the ifdef holds and is replaced by its content, which proves that the walk
    // reached the innermost level.
    ASSERT_TRUE(pp.load(path, QStringLiteral("X=1"), false, error)) << error.toStdString();
    int levels = 0;
    QDomElement e = pp.document.documentElement();
    for (; e.tagName() == QLatin1String("a"); e = e.firstChildElement())
        ++levels;
    // Counts the levels in a loop, so the check itself needs no deep call stack.
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(e.tagName(), QStringLiteral("found"));
}

// Names in expand_attributes that no attribute can have are skipped with a warning, so the
// page still reads back.
TEST(XmlPPDirectives, ExpandedAttributesMustBeNames)
{
    WarningCapture capture;
    XmlPP pp;
    QString error;
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("page.xml"));
    // The list is split at commas and blanks are not trimmed, so " b" is refused just like "1x"
    // and "-c", which start with characters no name can start with. The valid name a among them is
    // still expanded, from "$(X)" to "1".
    writeFile(path, "<r><e a=\"$(X)\" expand_attributes=\"1x,a, b,-c\"/></r>");
    ASSERT_TRUE(pp.load(path, QStringLiteral("X=1"), false, error));
    EXPECT_EQ(dumpDom(pp.document), QStringLiteral("<r><e a=\"1\"/></r>"));
    EXPECT_EQ(capture.messages(),
              (QStringList{W + QStringLiteral("expand_attributes: \"1x\" is not an attribute name; not expanded"),
                           W + QStringLiteral("expand_attributes: \" b\" is not an attribute name; not expanded"),
                           W + QStringLiteral("expand_attributes: \"-c\" is not an attribute name; not expanded")}));
    QDomDocument again;
    // An attribute created under one of the refused names would make this text malformed and the
    // parse fail.
    EXPECT_TRUE(again.setContent(pp.document.toString()));
}
