// The match rows (the matched part in red, the badge at the right) and the match combo box:
// the preselected row, the keys, and the record reported on Return.
#include "ide/dialogs/MatchComboBox.h"

#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Feeds the match combo box from a scripted source and checks the rows it builds, and paints
// single rows into an image to read their pixels. Text typed into a Box reaches matches() as a
// filter; the returned records become rows, and the keys then move over those rows or report one
// of them. The source records each filter it gets, so a test can see both how the typed text was
// normalised and whether a refresh took place. It offers every candidate whether it matches or
// not, which leaves the choice of the preselected row to the combo box alone.
class ListSource : public MatchIterator
{
public:
    QList<MatchData> matches(const QString &filter) override
    {
        filters.append(filter);
        QList<MatchData> out;
        for (const QString &c : std::as_const(candidates)) {
            MatchData m;
            m.text = c;
            // Only the candidate is lowered, so a hit needs a filter that already is in lower
            // case. With "Alpha" and "al" the start is 0 and the length 2; without a hit the start
            // is -1 and the length 0.
            m.start = int(c.toLower().indexOf(filter));
            m.length = m.start < 0 ? 0 : int(filter.size());
            // The line encodes the row, counted from 10: the second record gets 11, which lets a
            // test tell which record came back.
            m.line = int(out.size()) + 10;
            out.append(m);
        }
        return out;
    }
    QStringList candidates;
    QStringList filters;
};

// Columns of the image holding a pure red pixel.
QList<int> redColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                columns.append(x);
                break;
            }
    return columns;
}

// The match is characters 2 to 4 of "findMethod", so "ndM" has to be red while "fi" and "ethod"
// keep the painter's pen.
TEST(MatchListBoxItem, DrawsTheMatchInRedAfterTheTextStart)
{
    OmbrelListBox list;
    list.resize(300, 100);
    QFont font = list.font();
    font.setPixelSize(14);
    list.setFont(font);
    MatchData m;
    m.text = QStringLiteral("findMethod");
    m.start = 2;
    m.length = 3;
    MatchListBoxItem item(m);
    const QFontMetrics fm(font);
    EXPECT_EQ(item.height(&list), fm.height() + 2);
    EXPECT_EQ(item.width(&list), fm.horizontalAdvance(m.text) + 24);

    // The image starts with undefined pixels, so the background check below holds only if paint()
    // fills the row up to its last column.
    QImage image(300, item.height(&list), QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    item.paint(&p, 300, false, &list);
    p.end();
    EXPECT_EQ(image.pixel(299, 0), list.palette().color(QPalette::Base).rgb()) << "the row's background";
    const QList<int> red = redColumns(image);
    ASSERT_FALSE(red.isEmpty());
    // Text starts at x 24, so the red part begins after the advance of "fi" and ends after that of
    // "ndM". One pixel of slack on each side allows for glyph edges that do not fall exactly on
    // the advance.
    const int start = 24 + fm.horizontalAdvance(QStringLiteral("fi"));
    const int end = start + fm.horizontalAdvance(QStringLiteral("ndM"));
    EXPECT_GE(red.first(), start - 1);
    EXPECT_LE(red.last(), end + 1);
    bool blackBefore = false, blackAfter = false;
    for (int x = 24; x < start; ++x)
        for (int y = 0; y < image.height(); ++y)
            blackBefore |= image.pixel(x, y) == qRgb(0, 0, 0);
    for (int x = end + 1; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            blackAfter |= image.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(blackBefore && blackAfter) << "fi and ethod in the pen's colour";
    for (int x = 0; x < 23; ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_NE(image.pixel(x, y), qRgb(0, 0, 0)) << "no text left of x 24";
}

TEST(MatchListBoxItem, TheBadgeSitsAtTheRightButNeverOnTheText)
{
    // The wide row has room to spare and fixes the badge's distance from the right edge; in the
    // narrow one the gap of 8 pixels after the text must still hold.
    for (const int width : {400, 120}) {
        OmbrelListBox list;
        list.resize(width, 60);
        list.show();
        // Lets the shown list settle its layout before the viewport's width is used.
        QApplication::processEvents();
        MatchData m;
        m.text = QStringLiteral("main.c");
        MatchListBoxItem item(m);
        item.setBadge(QStringLiteral("Project"));
        QImage image(width, item.height(&list), QImage::Format_RGB32);
        QPainter p(&image);
        p.setPen(Qt::black);
        item.paint(&p, width, false, &list);
        p.end();
        const QRgb base = list.palette().color(QPalette::Base).rgb();
        int right = -1;
        int left = -1;
        // The scan starts just past the text, so whatever differs from the background there
        // belongs to the badge. Left and right end up as its first and last painted columns; left
        // stays -1 if nothing was drawn.
        for (int x = 24 + QFontMetrics(list.font()).horizontalAdvance(m.text) + 1; x < width; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != base) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        ASSERT_GE(left, 0) << width;
        const int textEnd = 24 + QFontMetrics(list.font()).horizontalAdvance(m.text);
        EXPECT_GE(left, textEnd + 8) << width;
        if (width == 400) {
            EXPECT_EQ(right, list.viewport()->width() - 4 - 1) << "4 pixels from the right edge";
        }
    }
}

// The offscreen platform cannot raise the candidate list's window; nothing else may warn.
struct PlatformNotes
{
    dravo::test::WarningCapture notes;
    ~PlatformNotes()
    {
        for (const QString &warning : notes.take())
            EXPECT_EQ(warning, QStringLiteral("This plugin does not support raise()"));
    }
};

struct Box
{
    // Members are destroyed in reverse order, so the warnings are examined last, after the combo
    // box has gone. For the same reason the source stands before the combo box, which holds a
    // pointer to it.
    PlatformNotes platform;
    ListSource source;
    MatchComboBox combo{&source, nullptr};
    QStringList texts;
    Box()
    {
        QObject::connect(&combo, &QComboBox::editTextChanged, &combo, [this](const QString &t) { texts.append(t); });
    }
    // Replaces the whole text in one change instead of one per key. setText() emits textChanged
    // but not textEdited, so the combo box has to refresh on the former.
    void type(const QString &text) { combo.QComboBox::lineEdit()->setText(text); }
};

TEST(MatchComboBox, PreselectsTheFirstCandidateStartingWithTheFilter)
{
    const struct {
        const char *what;
        QStringList candidates;
        const char *typed;
        int current;
    } cases[] = {
        {"a prefix hit", {"alpha", "beta", "alphabet"}, "Al", 0},
        {"letter case aside: Alpha takes it", {"Beta", "Alpha", "alphabet"}, "Al", 1},
        {"no prefix hit: the first row", {"beta", "gamma"}, "zz", 0},
        {"white space simplified", {"a b", "x a  b"}, "  A   B ", 0},
    };
    for (const auto &c : cases) {
        // A fresh box for each case keeps the row and text of one from influencing the next.
        Box box;
        box.source.candidates = c.candidates;
        box.type(QString::fromLatin1(c.typed));
        // The source never filters, so the count equals the number of candidates even for "zz",
        // which matches none.
        EXPECT_EQ(box.combo.matchList()->count(), c.candidates.size()) << c.what;
        EXPECT_EQ(box.combo.currentItem(), c.current) << c.what;
        EXPECT_EQ(box.combo.currentText(), QString::fromLatin1(c.typed)) << c.what << ": the typed text stays";
    }
    Box box;
    box.type(QStringLiteral("  Mixed  Case "));
    EXPECT_EQ(box.source.filters.last(), "mixed case");
}

TEST(MatchComboBox, NothingFoundLeavesAnEmptyListAndNoPopup)
{
    // Two empty states differ: before any typing the list holds one placeholder row, while a
    // search without results leaves no row at all.
    Box box;
    EXPECT_EQ(box.combo.matchList()->count(), 1);
    EXPECT_EQ(box.combo.matchList()->item(0)->text(), "(No matches)");
    box.type(QStringLiteral("x"));
    EXPECT_EQ(box.combo.matchList()->count(), 0);
    EXPECT_FALSE(box.combo.matchList()->isVisible());
    EXPECT_EQ(box.combo.lineEdit()->description(), "Address");
}

TEST(MatchComboBox, KeysMoveTheRowWithoutTouchingTheText)
{
    Box box;
    box.source.candidates = {"a1", "a2", "a3", "a4", "a5"};
    box.type(QStringLiteral("a"));
    // Drops the change caused by typing, so that the final check sees only what the keys did.
    box.texts.clear();
    OmbrelListBox *list = box.combo.matchList();
    // Ten rows plus the frame at top and bottom make a page of 10, so Page Down from row 1 would
    // reach 11 and must stop at 4, the last row.
    list->resize(400, 10 * list->sizeHintForRow(0) + 2 * list->frameWidth());
    QTest::keyClick(&box.combo, Qt::Key_Down);
    QTest::keyClick(&box.combo, Qt::Key_Down);
    EXPECT_EQ(box.combo.currentItem(), 2);
    QTest::keyClick(&box.combo, Qt::Key_Up);
    EXPECT_EQ(box.combo.currentItem(), 1);
    QTest::keyClick(&box.combo, Qt::Key_PageDown);
    EXPECT_EQ(box.combo.currentItem(), 4) << "Page Down on 5 rows with 10 visible: the last row";
    QTest::keyClick(&box.combo, Qt::Key_Down);
    EXPECT_EQ(box.combo.currentItem(), 4);
    QTest::keyClick(&box.combo, Qt::Key_PageUp);
    EXPECT_EQ(box.combo.currentItem(), 0);
    QTest::keyClick(&box.combo, Qt::Key_Up);
    EXPECT_EQ(box.combo.currentItem(), 0);
    EXPECT_EQ(box.combo.currentText(), "a");
    EXPECT_TRUE(box.texts.isEmpty()) << "no textChanged while moving";
}

TEST(MatchComboBox, ReturnReportsTheRecordOnceAndResets)
{
    Box box;
    box.source.candidates = {"one", "two"};
    QSignalSpy chosen(&box.combo, qOverload<const MatchData &>(&MatchComboBox::matchActivated));
    box.type(QStringLiteral("t"));
    // "two" is already preselected by the "t" and is the last row, so Down stays on it.
    QTest::keyClick(&box.combo, Qt::Key_Down);
    // Taken before Return, because the reset empties the text and must not ask the source again.
    const int refreshes = int(box.source.filters.size());
    QTest::keyClick(&box.combo, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    const MatchData m = chosen.first().at(0).value<MatchData>();
    EXPECT_EQ(m.text, "two");
    EXPECT_EQ(m.line, 11) << "the record's line is carried";
    EXPECT_EQ(box.combo.currentText(), QString());
    EXPECT_EQ(box.source.filters.size(), refreshes) << "the reset clears the text without a refresh";
    ASSERT_EQ(box.combo.matchList()->count(), 1);
    EXPECT_EQ(box.combo.matchList()->item(0)->text(), "(No matches)");

    QTest::keyClick(&box.combo, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1) << "Return on (No matches) reports nothing";
    EXPECT_EQ(box.combo.matchList()->item(0)->text(), "(No matches)");
}

} // namespace
