/*
 * Loads XHTML fixtures into XHTMLFile, merges them with templates, searches and saves them, and
 * compares the outcome as canonical text or as exact bytes. Document trees go through dumpDom,
 * mostly by way of flat, while saved files are read back raw because their encoding is what
 * matters. A merge needs a template loaded before it, and its result takes the place of the loaded
 * page in fileDocument(). Failures are expected as HException with an exact message, and the load
 * and merge tests also check that the earlier document is still there.
 */
#include "foundation/XHTMLFile.h"

#include "foundation/HException.h"
#include "foundation/tests/DomSupport.h"
#include "tests/common/TestUtil.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

QString page(const char *name)
{
    return dataPath(QStringLiteral("xhtml/") + QLatin1String(name));
}

// The canonical form without the layout whitespace of the fixtures (runs that hold a line feed).
QString flat(const QDomNode &node)
{
    // The match begins at a line feed and takes all whitespace after it, so "</p>", a line break
    // and four spaces before "<div>" become "</p><div>". A plain space, as between "</b>" and
    // "<i>", is content and stays.
    return dumpDom(node).remove(QRegularExpression(QStringLiteral("\n\\s*")));
}

// Empty attribute name and value put no condition on attributes, so this is the first body
// element.
QDomNode body(const XHTMLFile &file)
{
    return file.findNode(QStringLiteral("body"), QString(), QString());
}

// The document type that saveFile puts before a page that has none of its own. The line feed
// belongs to it, so comparisons cover the line break as well.
const char html401[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n";

} // namespace

TEST(XHTMLFileLoad, OutputTypeDrivesConditionalSections)
{
    const struct {
        XHTMLFile::OutputType type;
        const char *section;
    } cases[] = {
        {XHTMLFile::Print, "<p>print only</p>"},
        {XHTMLFile::Html, "<p>html only</p>"},
        {XHTMLFile::Unspecified, "<p>unspecified</p>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        XHTMLFile file;
        file.loadFile(page("page.xhtml"), c.type);
        // Only the section before the second title differs between the rows; a section for another
        // output type must be gone altogether, not left empty.
        EXPECT_EQ(flat(body(file)),
                  QStringLiteral("<body><div id=\"body\"><p>Text — “quoted” <b>bold</b> <i>it</i></p>"
                                 "<div class=\"title\">B</div></div><div id=\"note\"><p>Note</p></div>")
                      + QLatin1String(c.section) + QStringLiteral("<title>second title</title></body>"));
        // The body holds a title element too, so this shows that the first one in the document
        // counts.
        EXPECT_EQ(file.title(), QStringLiteral("A"));
    }
}

TEST(XHTMLFileLoad, FailuresThrowAndKeepTheDocument)
{
    // One object serves both rows, so each failed load meets a document that is already there and
    // must leave it alone.
    XHTMLFile file;
    file.loadFile(page("page.xhtml"), XHTMLFile::Unspecified);
    const struct {
        QString fileName;
        QString message;
    } cases[] = {
        {page("missing.xhtml"), QStringLiteral("cannot open xml file ") + page("missing.xhtml")},
        {page("broken.xhtml"), QStringLiteral("Cannot load xml file: ") + page("broken.xhtml")
                                   + QStringLiteral(" - Opening and ending tag mismatch., line 1, col 30")},
    };
    for (const auto &c : cases) {
        try {
            file.loadFile(c.fileName, XHTMLFile::Print);
            // Records the failure without leaving the test, so the title below is still checked.
            ADD_FAILURE() << "no exception for " << c.fileName.toStdString();
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(file.title(), QStringLiteral("A"));
    }
}

TEST(XHTMLFileMerge, TemplateTakesImportsAndMacros)
{
    XHTMLFile file;
    file.addMacro(QStringLiteral("Product"), QStringLiteral("Dravo"));
    file.loadTemplateFile(page("template.xhtml"));
    ASSERT_TRUE(file.templateFileLoaded());
    file.loadFile(page("page.xhtml"), XHTMLFile::Print);
    // Replaces the page in fileDocument() with the filled-in template; the template document
    // itself is only read.
    file.merge();

    const QDate today = QDate::currentDate();
    // Follows the form the merge writes: the day without a leading zero, the full month name, then
    // the year, as in "7 March" and the year.
    const QString date = QString::number(today.day()) + QLatin1Char(' ') + today.toString(QStringLiteral("MMMM"))
                         + QLatin1Char(' ') + QString::number(today.year());
    // The children of the page's "body" div arrive without that div around them, whereas "note"
    // appears with its own div. The text "from the template" and the empty "spare" div are there
    // as well, and the Product macro has become "Dravo".
    EXPECT_EQ(flat(file.fileDocument()),
              QStringLiteral("<html><head><title>A</title></head><body><h1>Issue ") + date
                  + QStringLiteral("</h1><p>Text — “quoted” <b>bold</b> <i>it</i></p><div class=\"title\">B</div>"
                                   "<div id=\"note\"><p>Note</p></div>from the template<p>Dravo</p>"
                                   "<div class=\"spare\"/></body></html>"));
    // The template itself is untouched.
    EXPECT_EQ(file.templateFileDocument().elementsByTagName(QStringLiteral("import")).count(), 5);
}

// Template content that stands after its import (right after it, or after the import's
// container) is taken, and the merge goes on with what followed that content.
TEST(XHTMLFileMerge, FallbackFromTheTemplateKeepsTheWalkGoing)
{
    // Each expected result ends in "<p>Dravo</p>", the expanded macro that follows the fallback
    // content. If the walk ended at that content, this paragraph would be missing or unexpanded.
    const struct {
        const char *templateFile;
        const char *merged;
    } cases[] = {
        {"fallback.xhtml", "<html><body>spare text<p>Dravo</p></body></html>"},
        {"fallback-later.xhtml", "<html><body><div id=\"content\">default text</div><p>Dravo</p></body></html>"},
        {"fallback-later-root.xhtml",
         "<html><body><div id=\"content\"><div class=\"default\">default text</div></div><p>Dravo</p></body></html>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateFile);
        XHTMLFile file;
        file.addMacro(QStringLiteral("Product"), QStringLiteral("Dravo"));
        file.loadTemplateFile(page(c.templateFile));
        file.loadFile(page("page.xhtml"), XHTMLFile::Html);
        file.merge();
        EXPECT_EQ(flat(file.fileDocument()), QLatin1String(c.merged));
    }
}

TEST(XHTMLFileMerge, WithoutTemplateThrowsAndKeepsThePage)
{
    XHTMLFile file;
    file.loadFile(page("page.xhtml"), XHTMLFile::Html);
    // Taken before the call, so that a merge which changes the page and only then throws is
    // noticed.
    const QString before = dumpDom(file.fileDocument());
    try {
        file.merge();
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("no template file loaded"));
    }
    EXPECT_EQ(dumpDom(file.fileDocument()), before);
    file.clear();
    EXPECT_TRUE(file.fileDocument().isNull());
    // With no document left, title() must still answer, with an empty string.
    EXPECT_EQ(file.title(), QString());
}

// Typographic characters become references; other Latin-1 letters stay single bytes, the rest
// decimal references.
TEST(XHTMLFileSave, CharactersAreWrittenAsReferencesOrLatin1)
{
    XHTMLFile file;
    file.loadFile(page("chars.xhtml"), XHTMLFile::Unspecified);
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("chars.html"));
    // An indent of -1 adds no line breaks or spaces between elements, so the page can be compared
    // as one line after the document type.
    file.saveFile(out, -1);
    // The letter \xe9 is one Latin-1 byte, and the space after it also ends the hex escape. Omega,
    // U+03A9, is 3 * 256 + 10 * 16 + 9 = 937. The last character, 119070, lies above 65535 and
    // takes two QChars, yet must give one reference, not one for each half.
    const QByteArray expected = QByteArray(html401)
                                + "<html><head><title>T</title></head><body><p>dash&#8212;&#8220;q&#8221; "
                                  "&#8216;s&#8217;&nbsp;nbsp \xe9 &#8482; &#8734; &#8805; &#149; &#8202; "
                                  "&#937; &#119070;</p></body></html>";
    EXPECT_EQ(readFile(out), expected) << readFile(out).toStdString();
}

// Whitespace-only text survives load and save; the page is HTML that xmllint reads without error.
TEST(XHTMLFileSave, PageRoundTripsAndPassesXmllint)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    QTemporaryDir tmp;
    const struct {
        const char *fixture;
        // True when the fixture brings its own document type, which saving must keep rather than
        // put the HTML 4.01 one in front.
        bool ownDocType;
    } cases[] = {{"chars.xhtml", false}, {"page.xhtml", true}, {"latin1.xhtml", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        XHTMLFile file;
        file.loadFile(page(c.fixture), XHTMLFile::Print);
        const QString out = tmp.filePath(QLatin1String(c.fixture) + QStringLiteral(".html"));
        file.saveFile(out, 1);
        const QByteArray bytes = readFile(out);
        EXPECT_EQ(bytes.startsWith(html401), !c.ownDocType);

        const ToolResult lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), out});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        // The HTML parser recovers from many errors and may still exit with 0, so its error output
        // has to be empty too.
        EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();

        // Read back and written again, the page is byte for byte the same.
        XHTMLFile again;
        again.loadFile(out, XHTMLFile::Print);
        const QString second = out + QStringLiteral(".again");
        again.saveFile(second, 1);
        // Qt writes the document type it read back with single quotes; the rest is the same.
        const QByteArray secondBytes = readFile(second);
        // The first '>' closes the document type, so cutting there leaves out the quotes that
        // differ and compares everything after them.
        EXPECT_EQ(secondBytes.mid(secondBytes.indexOf('>')), bytes.mid(bytes.indexOf('>')));
    }
    XHTMLFile file;
    file.loadFile(page("page.xhtml"), XHTMLFile::Print);
    // The space between the two elements is a text node of whitespace alone; were it dropped on
    // load, the bold and italic words would run together.
    EXPECT_TRUE(file.fileDocument().toString(-1).contains(QStringLiteral("</b> <i>")));
}

TEST(XHTMLFileSave, UnwritableFileThrows)
{
    XHTMLFile file;
    file.loadFile(page("chars.xhtml"), XHTMLFile::Unspecified);
    QTemporaryDir tmp;
    // The folder "no-dir" is never created, and opening a file doesn't create its folder, so the
    // save can't succeed.
    const QString out = tmp.filePath(QStringLiteral("no-dir/x.html"));
    try {
        file.saveFile(out, 1);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cannot open ") + out);
    }
}

TEST(XHTMLFileFind, DepthFirstInDocumentOrder)
{
    XHTMLFile file;
    file.loadFile(page("page.xhtml"), XHTMLFile::Unspecified);
    const struct {
        const char *tag;
        const char *name;
        const char *value;
        // The start of the expected node's dump; an empty string means that nothing may be found.
        // The first row expects the outer "body" div although another div is nested in it, and the
        // second shows that the search goes down into a div that doesn't match.
        const char *found;
    } cases[] = {
        {"div", "", "", "<div id=\"body\">"},
        {"div", "class", "title", "<div class=\"title\">B</div>"},
        {"div", "id", "note", "<div id=\"note\"><p>Note</p></div>"},
        {"p", "", "", "<p>Text"},
        {"table", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        const QDomNode n = file.findNode(QLatin1String(c.tag), QLatin1String(c.name), QLatin1String(c.value));
        EXPECT_EQ(n.isNull(), *c.found == '\0');
        if (!n.isNull()) {
            // A dump holds the whole subtree, so a prefix is enough to tell which node was found.
            EXPECT_TRUE(dumpDom(n).startsWith(QLatin1String(c.found))) << dumpDom(n).toStdString();
        }
    }
}

// References belong in text and attribute values: a name and a CDATA section read back as they
// were, whatever characters they hold.
TEST(XHTMLFileSave, NamesAndCdataReadBackUnchanged)
{
    QTemporaryDir tmp;
    struct Case {
        const char *name;
        QString source;
        QString expected; // the page read back, canonical form
    };
    const QString omega = QString(QChar(0x03A9));
    const QString arrow = QString(QChar(0x2192));
    // A reference isn't recognised inside CDATA, so the section with the arrow has to turn into
    // ordinary text, whose "<b>" and "&" are escaped on saving and read back as the same
    // characters. The é fits in Latin-1, so that section can stay. Names can't hold references
    // either, while the same omega in the attribute value and the text can.
    const Case cases[] = {
        {"CDATA beyond Latin-1 becomes text", QStringLiteral("<html><body><pre><![CDATA[a ") + arrow + QStringLiteral(" <b> & c]]></pre></body></html>"),
         QStringLiteral("<html><body><pre>a ") + arrow + QStringLiteral(" <b> & c</pre></body></html>")},
        {"Latin-1 CDATA stays", QStringLiteral("<html><body><pre><![CDATA[caf\u00e9 <i>]]></pre></body></html>"),
         QStringLiteral("<html><body><pre><![CDATA[caf\u00e9 <i>]]></pre></body></html>")},
        {"a name beyond Latin-1", QStringLiteral("<html><body><x") + omega + QStringLiteral(" a") + omega + QStringLiteral("=\"") + omega
             + QStringLiteral("\">") + omega + QStringLiteral("</x") + omega + QStringLiteral("></body></html>"),
         QStringLiteral("<html><body><x") + omega + QStringLiteral(" a") + omega + QStringLiteral("=\"") + omega
             + QStringLiteral("\">") + omega + QStringLiteral("</x") + omega + QStringLiteral("></body></html>")},
    };
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = tmp.filePath(QStringLiteral("in%1.xhtml").arg(k));
        // The counter moves on only here, after the input name has used it, so both files of a row
        // share a number.
        const QString out = tmp.filePath(QStringLiteral("out%1.html").arg(k++));
        writeFile(in, c.source.toUtf8());
        XHTMLFile file;
        file.loadFile(in, XHTMLFile::Unspecified);
        file.saveFile(out, -1);
        XHTMLFile again;
        // A reference written into a name would make the page malformed, and this load would
        // throw; the saved bytes are then shown and the test ends.
        ASSERT_NO_THROW(again.loadFile(out, XHTMLFile::Unspecified)) << readFile(out).toStdString();
        // Only the root element is compared, because the saved page has gained a document type
        // that the source lacks.
        EXPECT_EQ(dumpDom(again.fileDocument().documentElement()), c.expected);
    }
}
