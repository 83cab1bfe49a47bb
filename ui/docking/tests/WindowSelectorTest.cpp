// The window selector offscreen: the grid of buttons, the first selection by step, Tab and
// Shift+Tab, the information strip's kind and folder, and a picture of it.
#include "ui/docking/docking/WindowSelector.h"

#include "foundation/TextUtils.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/docking/tests/WindowSelectorSupport.h"

#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

namespace {

using dravo::test::SelectorFixture;

// Makes n distinct names, going round the five extensions: names(7) ends with file5.c and file6.h.
// The same n gives the same names, so tests can call it again for the expected titles.
QStringList names(int n)
{
    static const char *const kinds[] = {"c", "h", "S", "s", "cpp"};
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("file%1.%2").arg(i).arg(QLatin1String(kinds[i % 5])));
    return out;
}

class WindowSelectorTest : public SelectorFixture
{
};

// The step counts from the first window and wraps: -1 with 5 windows selects index 4, 1 selects
// index 1, and with a single window 1 comes back to 0.
TEST_F(WindowSelectorTest, ButtonsFillColumnsAndTheStepPicksTheFirstSelection)
{
    const struct
    {
        int windows;
        int step;
        unsigned current;
        int rows;
        int columns;
    } cases[] = {
        {0, 1, 0, 0, 0},  {1, 1, 0, 1, 1},  {5, -1, 4, 4, 2},  {5, 1, 1, 4, 2},
        {6, 1, 1, 3, 2},  {12, 1, 1, 12, 1}, {11, -1, 10, 4, 3}, {16, 1, 1, 15, 2},
    };
    for (const auto &c : cases) {
        // Each case starts from no windows; without clearing, the counts would add up from one row
        // to the next.
        editors.clear();
        selector.order.clear();
        openEditors(names(c.windows));
        WindowSelector popup(main, nullptr, c.step);
        ASSERT_EQ(popup.buttons().size(), size_t(c.windows));
        int rows = 0, columns = 0;
        for (QToolButton *button : popup.buttons()) {
            int row, column, rs, cs;
            auto *grid = popup.findChild<QGridLayout *>();
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rs, &cs);
            // Positions count from 0, so the highest one used plus 1 is the size. With no buttons
            // both stay 0, as the first case expects.
            rows = std::max(rows, row + 1);
            columns = std::max(columns, column + 1);
        }
        EXPECT_EQ(rows, c.rows) << c.windows;
        EXPECT_EQ(columns, c.columns) << c.windows;
        if (c.windows) {
            EXPECT_EQ(popup.current(), c.current) << c.windows;
            EXPECT_TRUE(popup.buttons()[c.current]->isChecked());
            EXPECT_EQ(popup.titleText(), names(c.windows)[c.current]);
        } else {
            EXPECT_EQ(popup.titleText(), QStringLiteral("No documents"));
            EXPECT_TRUE(popup.kindText().isEmpty());
            EXPECT_TRUE(popup.folderText().isEmpty());
        }
    }
}

TEST_F(WindowSelectorTest, TabAndBackTabMoveTheSelectionWithWrapAround)
{
    openEditors(names(5));
    // Key presses only: QTest's clicks would also release Control, which ends the selection.
    WindowSelector popup(main, nullptr, -1);
    EXPECT_EQ(popup.current(), 4u);
    // Tab goes from the last index, 4, to 0, and Shift+Tab below goes from 0 back to 4. The old
    // button must also lose its check.
    QTest::keyPress(&popup, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(popup.current(), 0u) << "wraps to the first";
    EXPECT_FALSE(popup.buttons()[4]->isChecked());
    EXPECT_TRUE(popup.buttons()[0]->isChecked());
    QTest::keyPress(&popup, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(popup.current(), 4u);
    // A key that is not for moving leaves the selection alone.
    QTest::keyPress(&popup, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(popup.current(), 4u);

    // Releasing Shift with Control held does nothing; releasing Control brings the window up.
    QKeyEvent shift(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
    QApplication::sendEvent(&popup, &shift);
    EXPECT_TRUE(selector.focused.isEmpty());
    // The event is sent directly and handled before sendEvent() returns, so the focus record can
    // be checked at once.
    QKeyEvent control(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&popup, &control);
    EXPECT_EQ(selector.focused, QList<QWidget *>{selector.order[4]}) << "Shift still held does not matter";

    editors.clear();
    selector.order.clear();
    WindowSelector none(main, nullptr, 1);
    // With no windows there is nothing to wrap around, so Tab must be harmless and the title stays
    // as it was.
    QTest::keyPress(&none, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(none.titleText(), QStringLiteral("No documents"));
}

TEST_F(WindowSelectorTest, TheStripShowsTheFileKindAndFolder)
{
    const struct
    {
        const char *extension;
        // The kind is the filter's name in the singular. Case counts: S is found, while s is not
        // and gets the fallback made from the extension, which for an empty one leaves ". File".
        const char *kind;
    } kinds[] = {{"c", "C Source File"}, {"cpp", "C/C++ Source File"}, {"h", "Header File"},
                 {"S", "Assembly File"}, {"s", ".s File"},               {"", ". File"}};
    const QStringList filters = selector.fileKindFilters();
    for (const auto &k : kinds)
        EXPECT_EQ(WindowSelector::kindDescription(filters, QString::fromLatin1(k.extension)), QString::fromLatin1(k.kind))
            << k.extension;

    openEditors({"main.c", "notes.s"});
    WindowSelector popup(main, nullptr, 1);
    EXPECT_EQ(popup.titleText(), QStringLiteral("notes.s"));
    EXPECT_EQ(popup.kindText(), QStringLiteral(".s File"));
    // The folder depends on where the fixture's directory lies, so the expected text is computed
    // with the same shortening function.
    EXPECT_EQ(popup.folderText(), abbreviateFileName(QDir::toNativeSeparators(dir.filePath("src")), AbbrevPath, 40));
    // Checks the limit on its own, since the comparison above would agree with whatever length
    // that function returned.
    EXPECT_LE(popup.folderText().size(), 40);
    // From index 1 of 2 windows Tab wraps to index 0, main.c, and the strip has to follow the
    // selection.
    QTest::keyPress(&popup, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(popup.kindText(), QStringLiteral("C Source File"));
}

TEST_F(WindowSelectorTest, Renders)
{
    openEditors(names(7));
    WindowSelector popup(main, nullptr, 1);
    // expandedTo() takes the larger value in each direction, so the picture is at least 400 by 200
    // and still fits a popup that asks for more.
    popup.resize(popup.sizeHint().expandedTo(QSize(400, 200)));
    ASSERT_TRUE(dravo::test::saveRender(&popup, "window-selector"));
}

} // namespace
