// The page model: blocks, pages, the nesting of the table of contents, titles and outline rows,
// headings and the argument readers.
#include "ide/help/docgen/DocGen.h"
#include "ide/help/tests/docgen/DocGenSupport.h"

#include <gtest/gtest.h>

namespace {

class DocGenPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDocGenGlobals();
        g.generatedFiles = &files;
        g.pageMode = 0;
    }
    DocGen g;
    QList<GeneratedFile> files;
};

TEST_F(DocGenPage, BlocksOpenAndCloseWithTheirTexts)
{
    struct Case
    {
        const char *name;
        unsigned first;
        const char *text;
        unsigned second;
        const char *body;
        unsigned kind;
    } cases[] = {
        {"paragraph in a list changes nothing", DocGen::BulletList, "x", DocGen::Paragraph, "<ul><li>x",
         DocGen::BulletList},
        {"paragraph in a table changes nothing", DocGen::Table, "", DocGen::Paragraph,
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" cols=\"2\" "
         "fm_widths=\"1in\">\n",
         DocGen::Table},
        {"same kind again", DocGen::Paragraph, "a", DocGen::Paragraph, "<p>a", DocGen::Paragraph},
        {"code block loses trailing breaks and blanks", DocGen::CodeBlock, "a<br/>&nbsp;&nbsp;<br/>",
         DocGen::NoBlock, "<p><tt>a</tt></p>", DocGen::NoBlock},
        {"definition list to numbered list", DocGen::DefinitionList, "t", DocGen::NumberedList,
         "<dl><dt>t</dd></dl><ol><li>", DocGen::NumberedList},
        {"table closed", DocGen::Table, "c", DocGen::NoBlock,
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" cols=\"2\" "
         "fm_widths=\"1in\">\nc</td></tr></table>",
         DocGen::NoBlock},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g.body.clear();
        g.blockKind = DocGen::NoBlock;
        g.start(c.first, QStringLiteral("2"), QStringLiteral("1in"));
        g.body += QString::fromUtf8(c.text);
        g.start(c.second);
        EXPECT_EQ(g.body, QString::fromUtf8(c.body));
        EXPECT_EQ(g.blockKind, c.kind);
    }
}

TEST_F(DocGenPage, ParagraphStyleHoldsForOneParagraph)
{
    paraStyle = QStringLiteral("h2");
    g.start(DocGen::Paragraph);
    g.body += QStringLiteral("A");
    g.start(DocGen::NoBlock);
    g.start(DocGen::Paragraph);
    g.body += QStringLiteral("B");
    g.start(DocGen::NoBlock);
    EXPECT_EQ(g.body, QStringLiteral("<h2>A</h2><p>B</p>"));
}

TEST_F(DocGenPage, PagesAndNestedContents)
{
    g.body = QStringLiteral("dropped");
    g.flush();
    EXPECT_TRUE(files.isEmpty()) << "text without a page name is not recorded";
    EXPECT_TRUE(g.body.isEmpty());

    g.split(QStringLiteral("one"), false);
    EXPECT_EQ(g.contents, QStringList{QStringLiteral("<content url=\"one.htm\">")});
    EXPECT_TRUE(files.isEmpty());
    g.body = QStringLiteral("first");
    ++g.level;
    g.split(QStringLiteral("two.htm"), false);
    g.body = QStringLiteral("second");
    g.level = 0;
    g.syncContentsLevel();
    g.flush();
    EXPECT_EQ(g.contents, (QStringList{QStringLiteral("<content url=\"one.htm\">"),
                                       QStringLiteral("<content url=\"two.htm.htm\">"),
                                       QStringLiteral("</content>"), QStringLiteral("</content>")}));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileName, QStringLiteral("one.htm"));
    EXPECT_EQ(files[0].content, QStringLiteral("first"));
    EXPECT_EQ(files[1].fileName, QStringLiteral("two.htm")) << "a name ending in .htm is kept";
}

TEST_F(DocGenPage, TitlesMakeOutlineRowsWithPlaceholders)
{
    RecordingOutline outline;
    g.outline = &outline;
    g.sourceLine = 7;
    g.level = 2;
    g.setTitle(QStringLiteral("A & B"));
    EXPECT_EQ(outline.dump(), (QStringList{QStringLiteral("5 *** PHANTOM *** @-1"),
                                           QStringLiteral("  5 *** PHANTOM *** @-1"),
                                           QStringLiteral("    4 A & B @7")}));
    EXPECT_EQ(g.body, QStringLiteral("<h3>A &amp; B</h3>"));
    EXPECT_EQ(g.title, QStringLiteral("A & B"));
}

TEST_F(DocGenPage, DeepLevelsMakeNoRowsOutsideTheOutline)
{
    RecordingOutline outline;
    g.outline = &outline;
    for (int level : {9, 10, 11, 40}) {
        g.level = level;
        g.setTitle(QStringLiteral("deep"));
        g.createPhantom(level + 4);
    }
    const QStringList rows = outline.dump();
    // Levels 0 to 8 as placeholders and one title at level 9; nothing deeper.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.last(), QString(18, QLatin1Char(' ')) + QStringLiteral("4 deep @-1"));
}

TEST_F(DocGenPage, HtmlWrapAndHeading)
{
    EXPECT_EQ(heading(1, QStringLiteral("a&b")), QStringLiteral("<h2>a&amp;b</h2>"));
    const QString page = g.htmlWrap(QStringLiteral("T<"), QStringLiteral("<p>x</p>"), QStringLiteral("S"));
    const QStringList lines = page.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 21) << "eleven fixed lines, nine of notice, and the final line end";
    EXPECT_EQ(lines[0], QStringLiteral("<html>"));
    EXPECT_EQ(lines[1], QStringLiteral("<!--"));
    EXPECT_EQ(lines[11], QStringLiteral("-->"));
    EXPECT_EQ(lines[14], QStringLiteral("<title style=\"S\">T&lt;</title>"));
    EXPECT_EQ(lines[18], QStringLiteral("<p>x</p></body>"));
    EXPECT_EQ(lines[19], QStringLiteral("</html>"));
    EXPECT_TRUE(lines[20].isEmpty());
}

TEST(DocGenArguments, LineAndWordReaders)
{
    struct Case
    {
        const char *name;
        bool word;
        const char *text;
        const char *argument;
        const char *rest;
    } cases[] = {
        {"braced line", false, "{a b} c", "a b", " c"},
        {"braced to the line end", false, "{a b\nc", "a b", "c"},
        {"unbraced line skips blanks, eats the break", false, "  a b\nc", "a b", "c"},
        {"unbraced line stops at a backslash", false, " a\\b c", "a", "\\b c"},
        {"unterminated brace at the end", false, "{abc", "abc", ""},
        {"identifier stops at a comma", true, " foo, bar", "foo", ", bar"},
        {"word with a minus runs to white space", true, "-x,y z", "-x,y", " z"},
        {"brace after a blank is part of the word", true, " {a} b", "{a}", " b"},
        {"braced word", true, "{two words}x", "two words", "x"},
        {"word stops before a backslash", true, "+a\\b", "+a", "\\b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const ushort *p = text.utf16();
        const QString argument = c.word ? getWordArg(&p) : getLineArg(&p);
        EXPECT_EQ(argument, QString::fromUtf8(c.argument));
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(p)), QString::fromUtf8(c.rest));
    }
}

} // namespace
