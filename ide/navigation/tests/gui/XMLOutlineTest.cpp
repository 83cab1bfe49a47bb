// The XML outline: rows of elements, comments and text read with the own XML reader, checked
// against xmllint's reading of the same document, their texts, icons and colours.
#include "ide/navigation/gui/XMLOutlineListViewItem.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTreeWidget>

#include <functional>

namespace {

const QString kFixture = QStringLiteral(DRAVO_SOURCE_DIR "/ide/navigation/tests/data/outline.xhtml");

QString xmllint(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("xmllint"), arguments);
    EXPECT_TRUE(process.waitForStarted()) << "xmllint is missing (package libxml2-utils)";
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString readText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

void forEachRow(QTreeWidget &view, const std::function<void(XMLOutlineListViewItem *, int)> &visit)
{
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        auto *row = dynamic_cast<XMLOutlineListViewItem *>(item);
        ASSERT_TRUE(row);
        visit(row, depth);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        walk(view.topLevelItem(i), 0);
}

// The rows of a text as "kind line text" lines, indented by depth.
QStringList rows(const QString &text)
{
    QTreeWidget view;
    loadXMLStructure(&view, text);
    QStringList out;
    forEachRow(view, [&](XMLOutlineListViewItem *row, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("%1 %2 %3").arg(row->kind).arg(row->line()).arg(row->text(0));
    });
    return out;
}

TEST(XMLOutline, ElementsCommentsAndTextsInDocumentOrderAsXmllintReadsThem)
{
    QTreeWidget view;
    EXPECT_TRUE(loadXMLStructure(&view, readText(kFixture)));
    QStringList elements;
    int comments = 0, texts = 0;
    forEachRow(view, [&](XMLOutlineListViewItem *row, int depth) {
        if (row->kind == XMLOutlineListViewItem::Element)
            elements << QString(depth * 2, QLatin1Char(' ')) + row->name;
        comments += row->kind == XMLOutlineListViewItem::Comment;
        texts += row->kind == XMLOutlineListViewItem::Text;
    });
    // xmllint's shell lists the element tree, two blanks per level.
    QStringList expected = xmllint({QStringLiteral("--shell"), kFixture}, "du\n").split(QLatin1Char('\n'));
    expected.removeIf([](const QString &line) { return line.isEmpty() || line.startsWith(QLatin1String("/ >")); });
    EXPECT_EQ(elements, expected);
    EXPECT_EQ(QString::number(elements.size()),
              xmllint({QStringLiteral("--xpath"), QStringLiteral("count(//*)"), kFixture}).trimmed());
    EXPECT_EQ(QString::number(comments),
              xmllint({QStringLiteral("--xpath"), QStringLiteral("count(//comment())"), kFixture}).trimmed());
    EXPECT_EQ(QString::number(texts),
              xmllint({QStringLiteral("--xpath"), QStringLiteral("count(//text()[normalize-space()])"), kFixture})
                  .trimmed());
}

TEST(XMLOutline, RowTextsFollowTheirKind)
{
    const QString longComment(300, QLatin1Char('c'));
    struct Case { QString document; QStringList rows; };
    const Case cases[] = {
        // Tag name, attributes, then the start of the text; open rows show the tag alone.
        {"<p class=\"x\">Hello world</p>", {"2 0 p class=\"x\" Hello world", "  1 0 Hello world"}},
        // A comment over three lines is one line; a long one keeps its first 100 characters.
        {"<r><!-- one\n two\n three --></r>", {"2 0 r", "  0 0 one two three"}},
        {"<r><!--" + longComment + "--></r>", {"2 0 r", "  0 0 " + QString(100, QLatin1Char('c'))}},
        // Blank text between elements gives no row, CDATA neither.
        {"<r>\n  <a/>\n \t\n<b/><![CDATA[raw <text>]]></r>", {"2 0 r", "  2 1 a", "  2 3 b"}},
        // Line ends inside text become blanks.
        {"<r>two\nlines</r>", {"2 0 r two lines", "  1 0 two lines"}},
        // Names and texts keep characters beyond Latin-1.
        {"<size unit=\"µm\">Ω – 電</size>", {"2 0 size unit=\"µm\" Ω – 電", "  1 0 Ω – 電"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(c.document), c.rows) << c.document.toStdString();

    QTreeWidget view;
    loadXMLStructure(&view, QStringLiteral("<p class=\"x\">Hello world</p>"));
    auto *row = static_cast<XMLOutlineListViewItem *>(view.topLevelItem(0));
    EXPECT_EQ(row->selectionStart(), 0);
    EXPECT_EQ(row->selectionLength(), 1);
    EXPECT_EQ(row->context(), QStringLiteral("p"));
    row->setExpanded(true);
    EXPECT_EQ(row->text(0), QStringLiteral("p"));
}

TEST(XMLOutline, SummariesStopGrowingAfterTheLimit)
{
    const QString piece = QString(60, QLatin1Char('x'));
    // The second piece starts below the limit and is added whole; the third is not.
    const QString document = "<r><a>" + piece + "</a><b>" + piece + "</b><c>tail</c></r>";
    QTreeWidget view;
    loadXMLStructure(&view, document);
    auto *row = static_cast<XMLOutlineListViewItem *>(view.topLevelItem(0));
    EXPECT_EQ(row->summary, piece + QLatin1Char(' ') + piece);

    QString out;
    XMLOutlineListViewItem::gatherData(out, 5, nullptr);
    EXPECT_TRUE(out.isEmpty());
}

TEST(XMLOutline, IconsByTagNameExactly)
{
    struct Case { const char *tag; QPixmap *(*icon)(); };
    const Case cases[] = {
        {"h1", getHTMLHeadingPixmap}, {"h7", getHTMLHeadingPixmap},    {"H1", getHTMLElementPixmap},
        {"table", getHTMLTablePixmap}, {"tr", getHTMLTableRowPixmap},  {"th", getHTMLTableRowPixmap},
        {"td", getHTMLTableColumnPixmap}, {"img", getHTMLImagePixmap}, {"p", getHTMLParagraphPixmap},
        {"a", getHTMLLinkPixmap},     {"li", getHTMLListItemPixmap},   {"ul", getHTMLBulletListPixmap},
        {"ol", getHTMLNumberedListPixmap}, {"b", getFormatBoldPixmap}, {"strong", getFormatBoldPixmap},
        {"u", getFormatUnderlinePixmap}, {"i", getFormatItalicPixmap}, {"pre", getHTMLTextPixmap},
        {"div", getHTMLElementPixmap},
    };
    for (const Case &c : cases) {
        QTreeWidget view;
        loadXMLStructure(&view, QStringLiteral("<%1/>").arg(QLatin1String(c.tag)));
        auto *row = static_cast<XMLOutlineListViewItem *>(view.topLevelItem(0));
        EXPECT_EQ(row->pixmap(0).toImage(), c.icon()->toImage()) << c.tag;
    }
    QTreeWidget view;
    loadXMLStructure(&view, QStringLiteral("<r><!-- c -->text</r>"));
    EXPECT_EQ(static_cast<OmbrelListViewItem *>(view.topLevelItem(0)->child(0))->pixmap(0).toImage(),
              getHTMLCommentPixmap()->toImage());
    EXPECT_EQ(static_cast<OmbrelListViewItem *>(view.topLevelItem(0)->child(1))->pixmap(0).toImage(),
              getEditAlignLeftPixmap()->toImage());
}

// The darkest pixel of the row's text, and whether a strong red is painted, between x0 and x1.
struct Ink { int darkest = 255; bool red = false; };
Ink inkOf(const QImage &image, const QRect &rect, int x0, int x1)
{
    Ink ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink.darkest = std::min(ink.darkest, std::min({c.red(), c.green(), c.blue()}));
            ink.red = ink.red || (c.red() > 180 && c.green() < 90 && c.blue() < 90);
        }
    }
    return ink;
}

// The outline of the fixture rendered to xml-outline.png in the build tree, once with closed
// rows and once opened; the tag names paint red, comments grey, summaries in the text colour.
TEST(XMLOutline, RowsPaintTagNamesRedAndCommentsGrey)
{
    OmbrelListView view(nullptr);
    view.setSorting(-1);
    // Row mode, as the outline window paints: the mode that draws text colours and ranges.
    view.setAllColumnsShowFocus(true);
    view.resize(460, 240);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    view.setPalette(palette);
    loadXMLStructure(&view, readText(kFixture));
    auto *html = view.topLevelItem(0);
    html->setExpanded(true);
    QTreeWidgetItem *body = html->child(1);
    body->setExpanded(true);
    view.show();
    const QImage closed = view.viewport()->grab().toImage();
    closed.save(QStringLiteral(DRAVO_BINARY_DIR "/xml-outline.png"));

    auto *paragraph = static_cast<XMLOutlineListViewItem *>(body->child(1));
    ASSERT_EQ(paragraph->name, QStringLiteral("p"));
    EXPECT_EQ(paragraph->text(0), QStringLiteral("p class=\"x\" Hello world , this is the board's manual ."));
    const QRect rect = view.visualItemRect(paragraph);
    const QFontMetrics metrics(view.font());
    const int textX = rect.left() + 16 + 4; // after the icon
    const int tagEnd = textX + metrics.horizontalAdvance(QStringLiteral("p")) + 4;
    EXPECT_TRUE(inkOf(closed, rect, rect.left() + 16, tagEnd).red);
    const Ink summary = inkOf(closed, rect, tagEnd + metrics.horizontalAdvance(QStringLiteral(" ")), rect.right());
    EXPECT_FALSE(summary.red);
    EXPECT_LT(summary.darkest, 60);

    auto *comment = static_cast<XMLOutlineListViewItem *>(body->child(5));
    ASSERT_EQ(comment->kind, XMLOutlineListViewItem::Comment);
    const QRect commentRect = view.visualItemRect(comment);
    const Ink grey = inkOf(closed, commentRect, commentRect.left() + 20, commentRect.right());
    EXPECT_GE(grey.darkest, 110);
    EXPECT_LE(grey.darkest, 140);
    EXPECT_FALSE(grey.red);

    view.expandAll();
    view.viewport()->grab().toImage().save(QStringLiteral(DRAVO_BINARY_DIR "/xml-outline-open.png"));
    EXPECT_EQ(paragraph->text(0), QStringLiteral("p"));
}

} // namespace
