// The markup interpreter: text, symbols, styles, links, blocks, lists, tables, labels, headings
// with their outline rows, and what a documented object records.
#include "ide/help/docgen/DocGen.h"
#include "ide/help/tests/docgen/DocGenSupport.h"
#include "ide/navigation/SourceBrowserObject.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    int mode;
    const char *markup;
    const char *body;
};

QString run(int mode, const QString &markup, SourceBrowserObject *object = nullptr, DocGen *generator = nullptr)
{
    DocGen local;
    DocGen &g = generator ? *generator : local;
    g.pageMode = mode;
    return g.documentationSource(markup, object);
}

class DocGenMarkup : public ::testing::Test
{
protected:
    void SetUp() override { resetDocGenGlobals(); }
    void TearDown() override { resetDocGenGlobals(); }
};

TEST_F(DocGenMarkup, TextSymbolsAndStyles)
{
    const Case cases[] = {
        {"a letter opens a paragraph after skipped blanks", 0, " \n\nHello", "<p>Hello</p>"},
        {"two breaks end a paragraph", 0, "a\n\nb", "<p>a</p><p>b</p>"},
        {"a break, blanks and a break do not", 0, "a\n \nb", "<p>a\n \nb</p>"},
        {"empty angle pair is a hard blank", 0, "a<>b", "<p>a&nbsp;b</p>"},
        {"middle dot", 0, "a\u00b7b", "<p>a&#160;b</p>"},
        {"three dots", 0, "x\\...y", "<p>x&hellip;y</p>"},
        {"dashes", 0, "a\\--b\\-c", "<p>a&mdash;b&ndash;c</p>"},
        {"tilde after pi is eaten", 0, "\\pi~r", "<p>&#x3c0;r</p>"},
        {"tilde after a dash stays", 0, "\\-~r", "<p>&ndash;~r</p>"},
        {"escaped characters", 0, "\\& \\< \\gt \\\\ \\|", "<p>&amp; &lt; &gt; \\ |</p>"},
        {"plain ampersand and angles are text", 0, "R&D a<b c>d", "<p>R&amp;D a&lt;b c&gt;d</p>"},
        {"bold word", 0, "\\b bold rest", "<p><b>bold</b> rest</p>"},
        {"bold braced words", 0, "\\b{two words} x", "<p><b>two words</b> x</p>"},
        {"style argument escaped", 0, "\\tt{a<b}", "<p><tt>a&lt;b</tt></p>"},
        {"quotes", 0, "\\dq{x} \\q y", "<p>&ldquo;x&rdquo; &lsquo;y&rsquo;</p>"},
        {"letters and digits form one unknown word", 0, "\\b2 x", "<p>x</p>"},
        {"unknown word vanishes, its argument stays", 0, "\\nosuch arg", "<p>arg</p>"},
        {"break", 0, "a\\n b", "<p>a<br/> b</p>"},
        {"image without extension", 0, "\\img pic", "<p><img src=\"pic.png\" /></p>"},
        {"an unbraced word stops at a dot", 0, "\\img a.gif", "<p><img src=\"a.png\" />.gif</p>"},
        {"image with extension", 0, "\\img{a.gif}", "<p><img src=\"a.gif\" /></p>"},
        {"remark vanishes", 0, "\\rem note to self\nText", "<p>Text</p>"},
        {"key written out", 0, "\\key Ctrl+K", "<p><b>Ctrl</b>+K</p>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.mode, QString::fromUtf8(c.markup)), QString::fromUtf8(c.body));
    }
}

TEST_F(DocGenMarkup, LinksAndProperties)
{
    DocGen g;
    g.pageTitles.insert(QStringLiteral("intro"), QStringLiteral("Getting Started"));
    g.pageMode = 0;
    EXPECT_EQ(g.documentationSource(QStringLiteral("\\xref intro"), nullptr),
              QStringLiteral("<p><a href=\"intro.htm\">Getting Started</a></p>"));
    const Case cases[] = {
        {"plain page", 0, "\\xref page", "<p><a href=\"page.htm\">page</a></p>"},
        {"page with text", 0, "\\ref{page The Page}", "<p><a href=\"page.htm\">The Page</a></p>"},
        {"http opens a window", 0, "\\xref{http://x.org/a?b&c X}",
         "<p><a href=\"http://x.org/a?b&amp;c\" target=\"_blank\">X</a></p>"},
        {"other scheme: no window, no .htm", 0, "\\xref{mailto:a@b}", "<p><a href=\"mailto:a@b\">mailto:a@b</a></p>"},
        {"unknown property shows red", 0, "\\property{No<Such>}",
         "<font color=\"red\">Unknown property No&lt;Such&gt;</font>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.mode, QString::fromUtf8(c.markup)), QString::fromUtf8(c.body));
    }
}

TEST_F(DocGenMarkup, BlocksListsAndTables)
{
    const Case cases[] = {
        {"code block", 0, "\\code\nint a;\n  b;\n\nc\n\\endcode", "<p><tt>int&nbsp;a;<br/>&nbsp;&nbsp;b;<br/><br/>c</tt></p>"},
        {"blanks after the opening dropped", 0, "\\code   x \\endcode", "<p><tt>x</tt></p>"},
        {"bulleted items", 0, "\\item one\n\\item two\n\ntext", "<ul><li>one\n</li>\n<li>two</li></ul><p>text</p>"},
        {"labelled item", 0, "\\item{L<} text", "<ul><li><i>L&lt;</i>:&nbsp;&nbsp;text</li></ul>"},
        {"definition list", 0, "\\term word \\item definition \\term next",
         "<dl><dt>word </dt>\n<dd>definition </dd>\n<dt>next</dd></dl>"},
        {"numbered steps", 0, "\\step a \\step b", "<ol><li> a </li>\n<li> b</li></ol>"},
        {"table in page mode", 1, "\\table{2in,*}\n||a|b\n||c|d\n\\endtable",
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" cols=\"2\" "
         "fm_widths=\"2in,3in\">\n\n<tr bgcolor=\"#cccccc\"><td>\na</td><td>b\n</td></tr>\n<tr><td>c</td><td>d\n"
         "</td></tr></table>"},
        {"table in fragment mode has a header row", 0, "\\table{2.54cm}||a|b||c",
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" cols=\"1\" "
         "fm_widths=\"1in\">\n<tr bgcolor=\"#cccccc\"><th>\na</th><th>b</th></tr>\n<tr><td>c</td></tr></table>"},
        {"heading row before the first row", 0, "\\table{1}||- Group  A \n||x",
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"3\" border=\"3\" cols=\"1\" "
         "fm_widths=\"1in\">\n<tr><td colspan=\"100%\"><b>Group A</b>\n</td></tr>\n<tr><td>x</td></tr></table>"},
        {"labels in page mode", 1, "\\note\\errors\\sa", "<h5>Note</h5><h5>Errors</h5><h5>See Also</h5>"},
        {"labels in fragment mode", 0, "\\note\\errors\\sa", "<h5>Errors</h5><h5>See Also</h5>"},
        {"param", 0, "\\param size in bytes", "<p><b>size</b> &mdash; in bytes</p>"},
        {"style for one paragraph", 0, "\\style h3 Big\n\nSmall", "<h3> Big</h3><p>Small</p>"},
        {"section heading in fragment mode", 0, "\\section A & B\ntext", "<h2>A &amp; B</h2><p>text</p>"},
        {"subsection in page mode", 1, "\\subsection Sub", "<h4>Sub</h4>"},
        {"task and side write their text as text", 0, "\\task Do <b>it</b> & go\n\\side aside",
         "<h5>Do &lt;b&gt;it&lt;/b&gt; &amp; go</h5><h6>aside</h6>"},
        {"document and subtitle", 0, "\\document Manual & co\n\\subtitle x",
         "<document>Manual &amp; co</document><subtitle>x</subtitle>"},
        {"envpage without settings", 0, "\\envpage Nothing",
         "<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\" "
         "cols=\"200pt 200pt\">\n<tr> <td valign=\"center\" bgcolor=\"#cccccc\"><b>Property</b></td> "
         "<td valign=\"center\" bgcolor=\"#cccccc\"><b>Description</b></td></tr>\n</table>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.mode, QString::fromUtf8(c.markup)), QString::fromUtf8(c.body));
    }
}

TEST_F(DocGenMarkup, PagesAndContents)
{
    DocGen g;
    QList<GeneratedFile> files;
    g.generatedFiles = &files;
    g.pageMode = 0;
    g.documentationSource(QStringLiteral("\\split one\n\\title One\ntext\n\\contents down\n\\split two\nmore\n"
                                         "\\contents up\n\\include gnu_a.xml\n\\include b.xml\n\\include c.htm\n"
                                         "\\include d.txt\n\\begin Group & Co\n\\end\n\\contents <raw/>\n"),
                          nullptr);
    EXPECT_EQ(g.contents, (QStringList{QStringLiteral("<content url=\"one.htm\">"),
                                       QStringLiteral("<content url=\"two.htm\">"), QStringLiteral("</content>"),
                                       QStringLiteral("</content>"),
                                       QStringLiteral("<include filename=\"gnu_a.xml\" />"),
                                       QStringLiteral("<include filename=\"b.xml\" no_root=\"1\" />"),
                                       QStringLiteral("<content url=\"c.htm\" />"),
                                       QStringLiteral("<content title=\"Group &amp; Co\">"),
                                       QStringLiteral("</content>"), QStringLiteral("<raw/>")}));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileName, QStringLiteral("one.htm"));
    EXPECT_EQ(files[0].content, QStringLiteral("<h1>One</h1><p>text\n</p>"));
    EXPECT_EQ(files[1].content, QStringLiteral("<p>more\n</p>"));
}

TEST_F(DocGenMarkup, OutlineRowsFollowHeadings)
{
    RecordingOutline outline;
    DocGen g;
    g.outline = &outline;
    g.pageMode = 0;
    g.documentationSource(QStringLiteral("\\line 1\n\\title Top\n\\line 2\n\\section S1\n\\task T1\n\\task T2\n"
                                         "\\side N\n\\line 3\n\\subsection Sub\n\\here\n\\section S2\n"),
                          nullptr);
    EXPECT_EQ(outline.dump(), (QStringList{QStringLiteral("4 Top @1 +"), QStringLiteral("  3 S1 @2"),
                                           QStringLiteral("    0 T1 @2"), QStringLiteral("    0 T2 @2"),
                                           QStringLiteral("    1 N @2"), QStringLiteral("    3 Sub @3"),
                                           QStringLiteral("  3 S2 @3")}));
}

TEST_F(DocGenMarkup, DocumentedObjectsAndGroups)
{
    SourceBrowserMacro macro;
    macro.name = QStringLiteral("MAX");
    macro.region = QStringLiteral("Limits");
    EXPECT_TRUE(run(0, QStringLiteral("not documentation"), &macro).isNull());
    EXPECT_TRUE(run(0, QString(), &macro).isNull());
    EXPECT_TRUE(docObjects.isEmpty()) << "a comment without '!' records nothing";

    EXPECT_EQ(run(1, QStringLiteral("!\\brief  The  largest \n * value\n *\n * \\return"), &macro),
              QStringLiteral("<p>value</p><p><b>MAX</b> returns &mdash;</p>"));
    ASSERT_TRUE(docObjects.contains(QStringLiteral("MAX")));
    EXPECT_EQ(docObjects[QStringLiteral("MAX")].description, QStringLiteral("The largest"));
    EXPECT_EQ(docObjects[QStringLiteral("MAX")].group, QStringLiteral("Limits"));

    run(0, QStringLiteral("\\ingroup  Misc  things\ntext"));
    EXPECT_EQ(docGroups, (QStringList{QStringLiteral("Limits"), QStringLiteral("Misc things")}));
    run(0, QStringLiteral("x"));
    EXPECT_EQ(docObjects[QStringLiteral("Untitled")].group, QStringLiteral("*** UNASSIGNED GROUP ***"));
}

TEST_F(DocGenMarkup, PropertiesFromTheInstalledCatalogue)
{
    struct Catalogue : DocGenSettings
    {
        bool findProperty(const QString &name, QString &description) const override
        {
            if (name != QLatin1String("Editor/Tabs"))
                return false;
            description = QStringLiteral("Tab <Size>");
            return true;
        }
        QList<Property> pageProperties(const QString &page) const override
        {
            if (page != QLatin1String("Editor"))
                return {};
            return {{QStringLiteral("Tabs"), QStringLiteral("Editor/Tabs"), 3, QStringLiteral("Columns")}};
        }
    } catalogue;
    setDocGenSettings(&catalogue);
    EXPECT_EQ(run(0, QStringLiteral("\\property{Editor/Tabs}")), QStringLiteral("<b>Tab &lt;Size&gt;</b>"));
    EXPECT_TRUE(run(0, QStringLiteral("\\envpage{Editor}"))
                    .contains(QStringLiteral("<tr><td>Tabs<small><tt>Editor/Tabs</tt>&nbsp;&ndash;&nbsp;3</small>"
                                             "</td><td>Columns</td></tr>\n</table>")));
}

} // namespace
