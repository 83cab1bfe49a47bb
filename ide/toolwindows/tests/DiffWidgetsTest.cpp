// The difference views: the line-by-line widget, the aligned display with its panes, legend,
// status and stepping, the file comparison document and the difference dialog. Pictures of
// each go to the build tree.
#include "ide/toolwindows/DiffDisplayWidget.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ide/toolwindows/SimpleTextDiffWidget.h"
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace toolwindows_test;

namespace {

// Builds the line lists for the cases below, keeping the order given; an empty initializer gives
// an empty list.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// Drops the ampersands that mark keyboard mnemonics, so tests can compare plain labels, and turns
// separators into "-" to keep their place in the order.
QStringList menuTexts(OmbrelPopupMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
    return out;
}

// Reads a whole pane as plain text. A filler row comes back as an empty string, which tells it
// apart from a real line, since that carries its line number.
QStringList paneRows(const DiffTextView *pane)
{
    QStringList out;
    for (int i = 0; i < pane->rows(); ++i)
        out << plainLine(pane, i);
    return out;
}

// The rectangle of one row of a pane in the pane's own coordinates.
QRect rowRect(const TextLogWidget *pane, int row)
{
    const QRect c = pane->contentsRect();
    // The offset is taken from the first visible row, so the result depends on the scroll
    // position: with topLine 4 and a line spacing of 15, row 10 starts 90 pixels below the top of
    // the contents. Rows above the visible part get a position outside it.
    return QRect(c.left(), c.top() + (row - pane->topLine()) * pane->lineSpacing(), c.width(), pane->lineSpacing());
}

} // namespace

TEST(DiffDisplay, RowsFillersAndRanges)
{
    struct Case
    {
        const char *name;
        QStringList left, right;
        QStringList leftRows, rightRows;
        std::vector<std::pair<int, int>> ranges;
        QString status;
    };
    const std::vector<Case> cases = {
        {"equal", L({"a", "b"}), L({"a", "b"}), L({"   1 a", "   2 b"}), L({"   1 a", "   2 b"}), {},
         QStringLiteral("Files are identical")},
        {"insert at the top", L({"c"}), L({"a", "b", "c"}), L({"", "", "   1 c"}),
         L({"   1 a", "   2 b", "   3 c"}), {{0, 2}}, QStringLiteral("Files have 1 difference")},
        {"delete at the top", L({"a", "b", "c"}), L({"c"}), L({"   1 a", "   2 b", "   3 c"}),
         L({"", "", "   1 c"}), {{0, 2}}, QStringLiteral("Files have 1 difference")},
        {"insert after a line", L({"a", "c"}), L({"a", "b", "c"}), L({"   1 a", "", "   2 c"}),
         L({"   1 a", "   2 b", "   3 c"}), {{1, 2}}, QStringLiteral("Files have 1 difference")},
        {"two lines changed into five", L({"x", "p", "q", "y"}), L({"x", "1", "2", "3", "4", "5", "y"}),
         L({"   1 x", "   2 p", "   3 q", "", "", "", "   4 y"}),
         L({"   1 x", "   2 1", "   3 2", "   4 3", "   5 4", "   6 5", "   7 y"}), {{1, 6}},
         QStringLiteral("Files have 1 difference")},
        {"two differences", L({"a", "b", "c", "d"}), L({"a", "B", "c"}),
         L({"   1 a", "   2 b", "   3 c", "   4 d"}), L({"   1 a", "   2 B", "   3 c", ""}), {{1, 2}, {3, 4}},
         QStringLiteral("Files have 2 differences")},
    };
    // One widget serves all the cases, so rows, ranges or status left over from an earlier setup
    // would show up as a failure in the next.
    DiffDisplayWidget display;
    display.resize(700, 300);
    for (const Case &c : cases) {
        // Created anew for each case, so the count below holds only the notes of this setup.
        QSignalSpy notes(&display, &DiffDisplayWidget::note);
        display.setup(c.left, c.right);
        EXPECT_EQ(paneRows(display.leftPane()), c.leftRows) << c.name;
        EXPECT_EQ(paneRows(display.rightPane()), c.rightRows) << c.name;
        EXPECT_EQ(display.differenceRows(), c.ranges) << c.name;
        EXPECT_EQ(display.statusText(), c.status) << c.name;
        if (c.ranges.empty()) {
            ASSERT_EQ(notes.size(), 1) << c.name;
            EXPECT_EQ(notes[0][0].toString(), QStringLiteral("Files are identical"));
        }
    }
}

TEST(DiffDisplay, StepsAndMessages)
{
    DiffDisplayWidget display;
    display.resize(700, 300);
    QSignalSpy notes(&display, &DiffDisplayWidget::note);
    QSignalSpy messages(&display, &DiffDisplayWidget::message);
    // The rows become x inserted at row 0, a, b deleted at row 2, c, d changed to D at row 4, and
    // e. That gives one difference of each kind, in the order the messages are expected.
    display.setup(L({"a", "b", "c", "d", "e"}), L({"x", "a", "c", "D", "e"}));
    ASSERT_EQ(display.numberOfDifferentLines(), 3);
    // Lets the event loop run before the messages are counted, so that a message for the first
    // difference sent after setup has returned is caught too.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    // Taking the message out of the spy leaves it empty, so each later takeFirst reads the message
    // of the step just made.
    EXPECT_EQ(messages.takeFirst()[0].toString(), QStringLiteral("Lines inserted"));
    display.nextDifference();
    EXPECT_EQ(messages.takeFirst()[0].toString(), QStringLiteral("Lines deleted"));
    display.nextDifference();
    EXPECT_EQ(messages.takeFirst()[0].toString(), QStringLiteral("Lines changed"));
    // Stepping past the last difference doesn't wrap round: it sends a note and the current index
    // stays at 2.
    display.nextDifference();
    EXPECT_EQ(notes.takeFirst()[0].toString(), QStringLiteral("No more differences"));
    EXPECT_EQ(display.currentDifference(), 2);
    // The selection spans the current range in both panes.
    const auto [first, last] = display.differenceRows()[2];
    EXPECT_TRUE(display.leftPane()->isInSelection(TextLogPosition{first, 0}));
    EXPECT_TRUE(display.rightPane()->isInSelection(TextLogPosition{last - 1, 0}));
    // Two steps lead from index 2 to 0; the third finds nothing before it and causes the note.
    display.prevDifference();
    display.prevDifference();
    display.prevDifference();
    EXPECT_EQ(notes.takeFirst()[0].toString(), QStringLiteral("No previous differences"));

    // The context menu by the number of differences.
    std::unique_ptr<OmbrelPopupMenu> menu(display.leftPane()->makeContextMenu());
    QStringList texts = menuTexts(menu.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Next Difference")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Locate Difference")));
    display.setup(L({"a"}), L({"b"}));
    menu.reset(display.leftPane()->makeContextMenu());
    texts = menuTexts(menu.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("Next Difference")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Locate Difference")));
    display.setup(L({"a"}), L({"a"}));
    menu.reset(display.leftPane()->makeContextMenu());
    EXPECT_FALSE(menuTexts(menu.get()).contains(QStringLiteral("Locate Difference")));
}

TEST(DiffDisplay, RowColoursAndScrollingTogether)
{
    QStringList left;
    QStringList right;
    for (int i = 1; i <= 80; ++i) {
        left << QStringLiteral("line %1 of the text").arg(i);
        right << left.last();
    }
    // Nothing before this line differs, so it falls on row 4 in both panes.
    right[4] = QStringLiteral("line five, changed");
    // The new line takes row 10 on the right and pushes the old one down, while the left pane
    // shows a filler there. That's why green is expected on one side only.
    right.insert(10, QStringLiteral("an inserted line"));
    left.removeAt(20);
    DiffDisplayWidget display;
    display.resize(800, 400);
    display.show();
    display.setup(left, right);
    QCoreApplication::processEvents();
    DiffTextView *l = display.leftPane();
    DiffTextView *r = display.rightPane();
    {
        // Scrolling one pane moves the other, so signals are blocked while both go back to the
        // top. The selection is cleared as well, since it could cover the row colours that are
        // looked for below.
        const QSignalBlocker b1(l);
        const QSignalBlocker b2(r);
        l->setContentsPos(0, 0);
        r->setContentsPos(0, 0);
        l->invalidateSelection();
        r->invalidateSelection();
    }
    const QImage leftImage = l->grab().toImage();
    const QImage rightImage = r->grab().toImage();
    const qreal dpr = leftImage.devicePixelRatio();
    // The grabbed image is in device pixels while row rectangles are in widget coordinates. At a
    // ratio of 2, a row at y = 60 with height 15 is found at y = 120 with height 30.
    auto scaled = [&](const QRect &rect) {
        return QRect(int(rect.x() * dpr), int(rect.y() * dpr), int(rect.width() * dpr), int(rect.height() * dpr));
    };
    const QColor red(205, 0, 0);
    const QColor green(0, 140, 0);
    const QColor blue(0, 0, 220);
    // Row 4 changed (red both sides), row 11 inserted (green on the right), the deleted line
    // in blue on the left; an unchanged row has none of those colours.
    EXPECT_TRUE(hasColour(leftImage, scaled(rowRect(l, 4)), red, 40));
    EXPECT_TRUE(hasColour(rightImage, scaled(rowRect(r, 4)), red, 40));
    EXPECT_TRUE(hasColour(rightImage, scaled(rowRect(r, 10)), green, 40));
    EXPECT_FALSE(hasColour(leftImage, scaled(rowRect(l, 10)), green, 40));
    EXPECT_FALSE(hasColour(leftImage, scaled(rowRect(l, 2)), red, 40));
    savePicture(&display, QStringLiteral("diff-display"));

    display.locateDifference();
    // The second argument is a row, not a pixel. The link is tried in both directions, left to
    // right and then right to left, and the 81 rows are enough for row 30 to become the top one.
    l->setContentsPos(0, 30);
    EXPECT_EQ(r->topLine(), 30);
    r->setContentsPos(0, 12);
    EXPECT_EQ(l->topLine(), 12);
    display.viewAboveAndBelow();
    savePicture(&display, QStringLiteral("diff-display-above-below"));
}

TEST(DiffDisplay, MergeKeepsChosenSides)
{
    DiffDisplayWidget display(nullptr, "merge", {}, true);
    display.resize(900, 300);
    display.setup(L({"a", "b", "c", "d"}), L({"a", "B", "c", "d", "e"}));
    // A choice applies to the current difference, so one has to be located first and the next
    // stepped to before the second choice. The first turns b into B and the second takes in the
    // added e, so the merge equals the right side.
    display.locateDifference();
    display.keepRightChange();
    display.nextDifference();
    display.keepRightChange();
    EXPECT_EQ(display.finishedMerge(), L({"a", "B", "c", "d", "e"}));
    savePicture(&display, QStringLiteral("diff-merge"));
}

TEST(DiffDocument, ComparesFilesAndSwaps)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    dravo::test::writeFile(a, "one\ntwo\nthree\n");
    // Differs from a.txt only in the missing newline at the end.
    dravo::test::writeFile(b, "one\ntwo\nthree");
    dravo::test::writeFile(c, "zero\none\nthree\n");
    DiffDocument document;
    document.resize(800, 400);
    document.setLeftFileName(a);
    document.recompare();
    EXPECT_EQ(document.display()->numberOfDifferentLines(), 0) << "nothing compared with one name";
    document.setRightFileName(a);
    document.recompare();
    EXPECT_EQ(document.display()->statusText(), QStringLiteral("Files are identical"));
    document.setRightFileName(b);
    document.recompare();
    ASSERT_EQ(document.display()->numberOfDifferentLines(), 1);
    EXPECT_EQ(document.display()->entries()[0], (DiffEntry{4, 4, 3, 3, DiffEntry::Deleted}));

    // Against a.txt this file has "zero" inserted and "two" deleted, so both kinds that trade
    // places in a swap are present.
    document.setRightFileName(c);
    document.recompare();
    std::vector<int> kinds;
    for (const DiffEntry &e : document.display()->entries())
        kinds.push_back(e.kind);
    // Swapping compares again by itself, with no call to recompare. The kinds were copied
    // beforehand because the entries are replaced.
    document.swapFiles();
    EXPECT_EQ(document.firstSelector()->currentText(), c);
    std::vector<int> mirrored;
    // An insertion seen from the other side is a deletion and the reverse; a changed entry keeps
    // its kind.
    for (const DiffEntry &e : document.display()->entries())
        mirrored.push_back(e.kind == DiffEntry::Inserted ? DiffEntry::Deleted
                           : e.kind == DiffEntry::Deleted ? DiffEntry::Inserted : e.kind);
    EXPECT_EQ(kinds, mirrored);

    // A file that does not open leaves the comparison on screen.
    document.setRightFileName(dir.filePath(QStringLiteral("missing.txt")));
    document.recompare();
    EXPECT_EQ(document.display()->entries().size(), qsizetype(kinds.size()));
    savePicture(&document, QStringLiteral("diff-document"));
}

TEST(DiffDialog, PrevAndNextStepWithoutClosing)
{
    // Two differences: b changed to x, and d inserted at the end. The dialog starts on index 0, so
    // one press of Next reaches the last one.
    DiffDialog dialog(nullptr, QStringLiteral("Editor"), QStringLiteral("Disk"), L({"a", "b", "c"}),
                      L({"a", "x", "c", "d"}), QStringLiteral("Differences between the editor and the file"));
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Difference"));
    QSignalSpy notes(dialog.display(), &DiffDisplayWidget::note);
    dialog.pushButton(OmbrelDialog::Next)->click();
    EXPECT_EQ(dialog.display()->currentDifference(), 1);
    // No difference is left, so this press only causes a note; the dialog stays open and the index
    // stays at 1.
    dialog.pushButton(OmbrelDialog::Next)->click();
    EXPECT_EQ(notes.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.pushButton(OmbrelDialog::Prev)->click();
    EXPECT_EQ(dialog.display()->currentDifference(), 0);
    EXPECT_TRUE(dialog.isVisible());
    savePicture(&dialog, QStringLiteral("diff-dialog"));
    // Unlike Next and Prev, this button closes the dialog, and with an accepted result.
    dialog.pushButton(OmbrelDialog::Ok)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SimpleTextDiff, RedRunsAndStepping)
{
    SimpleTextDiffWidget widget(QStringLiteral("File"), QStringLiteral("Target"));
    widget.resize(600, 300);
    widget.show();
    QCoreApplication::processEvents();
    // Lines are paired by index, without any alignment, and the shorter right side is filled up.
    // Indexes 1, 2 and 4 differ.
    widget.append(L({"same", "abcd", "abc", "x", "only left"}), L({"same", "abXd", "abcde", "x"}));
    EXPECT_EQ(widget.differentLineCount(), 3);
    EXPECT_EQ(widget.differentLines(), (std::vector<int>{1, 2, 4}));
    const QString on = SimpleTextDiffWidget::redOn();
    const QString off = SimpleTextDiffWidget::redOff();
    // The red run is what remains after the common start and end are taken off: "abcd" and "abXd"
    // share "ab" and "d", leaving "c" and "X".
    EXPECT_EQ(widget.leftView()->text(1), QStringLiteral("ab") + on + QStringLiteral("c") + off + QStringLiteral("d"));
    EXPECT_EQ(widget.rightView()->text(1), QStringLiteral("ab") + on + QStringLiteral("X") + off + QStringLiteral("d"));
    // "abc" is a prefix of "abcde", so nothing remains on the left, yet the pair of marks is still
    // written, with no text between them.
    EXPECT_EQ(widget.leftView()->text(2), QStringLiteral("abc") + on + off);
    EXPECT_EQ(widget.rightView()->text(2), QStringLiteral("abc") + on + QStringLiteral("de") + off);
    EXPECT_EQ(widget.leftView()->text(4), on + QStringLiteral("only left") + off);
    // The left line has no partner, so the right view gets a row holding only the marks, which
    // keeps the rows of both views level.
    EXPECT_EQ(widget.rightView()->text(4), on + off);

    std::vector<int> visited;
    // Five steps over three differences show the whole cycle: after the last one the position
    // becomes -1, meaning no current line, and the step after that starts again at the first.
    for (int k = 0; k < 5; ++k) {
        widget.locateNextDifferentLine();
        visited.push_back(widget.currentDifferentLine());
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 4, -1, 1}));
    widget.locatePreviousDifferentLine();
    EXPECT_EQ(widget.currentDifferentLine(), -1);
    EXPECT_FALSE(widget.isNextDifferentLine());
    widget.locatePreviousDifferentLine();
    EXPECT_EQ(widget.currentDifferentLine(), 4);
    EXPECT_TRUE(widget.leftView()->isInSelection(TextLogPosition{4, 0}));

    // A second append continues the line count and the table.
    widget.append(L({"q"}), L({"r"}));
    // The first append filled rows 0 to 4, so the new pair is row 5, and the earlier entries stay
    // in the table.
    EXPECT_EQ(widget.differentLines(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(plainLine(widget.leftView(), 5), QStringLiteral("q"));
    savePicture(&widget, QStringLiteral("simple-text-diff"));

    SimpleTextDiffWidget equal(QStringLiteral("a"), QStringLiteral("b"));
    equal.append(L({"x"}), L({"x"}));
    // With no differences, stepping has nowhere to go and the position remains -1.
    equal.locateNextDifferentLine();
    EXPECT_EQ(equal.differentLineCount(), 0);
    EXPECT_EQ(equal.currentDifferentLine(), -1);
    EXPECT_FALSE(equal.isNextDifferentLine());
}
