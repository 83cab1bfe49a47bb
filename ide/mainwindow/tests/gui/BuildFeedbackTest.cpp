// The feedback of long operations and builds, offscreen: the error display, the cancel button, the log menu, and the memory summary row
// painted with its bars at the computed places; the states are also written as pictures.
#include "ide/targetviews/MemorySummaryListViewItem.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/TextUtils.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QToolButton>

using namespace dravo::test;

namespace {

// Pictures go to a directory for each scale factor, so runs at different scales do not overwrite
// each other: a factor of 2 ends in "scale2", an unset variable in "scale1".
QString renderDirectory()
{
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString d = QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders-build/scale") + scale;
    QDir().mkpath(d);
    return d;
}

// The window is really shown, as several tests grab its picture. The log belongs to the fixture
// even while an output window displays it, which decides the order in TearDown.
class BuildFeedback : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The log exists and is set as the global one before the window is made, and stays so
        // until the window is gone.
        log = std::make_unique<BuildLog>(nullptr, "#Build_Log");
        ::buildLog = log.get();
        makeWindow();
        window->resize(900, 500);
        window->show();
        // Handles the pending show and resize events, so that the layout is settled before a test
        // measures or grabs anything.
        QApplication::processEvents();
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            // Heading and message are joined with ": ", the form the error test compares.
            boxes << r.text + QStringLiteral(": ") + r.informativeText;
            return 1;
        });
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        // The output window took the log as one of its pages; the test owns it.
        if (log)
            log->setParent(nullptr);
        // The output window goes before the main window it was created with, so it is not left to
        // be deleted a second time. Taking the log's parent away first keeps it from being deleted
        // together with the output window; log.reset() below does that.
        output.reset();
        window.reset();
        ::buildLog = nullptr;
        log.reset();
        MainWindowFixture::TearDown();
    }
    // The log group texts: each top-level row's text.
    QStringList groups() const
    {
        QStringList out;
        for (int i = 0; i < log->taskListView()->topLevelItemCount(); ++i)
            out << log->taskListView()->topLevelItem(i)->text(0);
        return out;
    }

    std::unique_ptr<BuildLog> log;
    // Stays null in tests that need no output window; resetting it is then harmless.
    std::unique_ptr<OutputWindow> output;
    QStringList boxes;
};

TEST_F(BuildFeedback, ErrorsGoToTheStatusBarOrABox)
{
    environment->errorDisplayMode->setPropertyValue(QStringLiteral("Status Bar"));
    window->displayError(QStringLiteral("Cannot read<p>the file"));
    EXPECT_TRUE(boxes.isEmpty());
    // The status bar has one line of plain text, so the paragraph mark becomes a blank.
    EXPECT_EQ(window->ombrelStatusBar()->shownText(), QStringLiteral("Cannot read the file"));
    grabImage(window.get()).save(renderDirectory() + QStringLiteral("/error-in-status-bar.png"));

    environment->errorDisplayMode->setPropertyValue(QStringLiteral("Message Box"));
    window->displayError(QStringLiteral("Second<p>error"));
    // The box receives the text with its markup unchanged. The comparison of the whole list also
    // shows that the earlier error, sent to the status bar, raised no box.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error reported: Second<p>error")});
}

TEST_F(BuildFeedback, TheCancelButtonAndTheCancelledFlag)
{
    window->showOperationCancelButton();
    QToolButton *button = window->operationCancelButton();
    // An ASSERT, because the lines below use the pointer.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), QStringLiteral("stop-button"));
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_LE(button->maximumHeight(), 16);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Press Esc to return to the editor")) << "the GUI definition's message";
    EXPECT_TRUE(window->statusBar()->isAncestorOf(button));
    // A message posted while the operation runs (a command refused meanwhile) leaves it in view.
    window->showError(QStringLiteral("The target is busy"));
    // isVisibleTo() asks whether the button would be seen with the status bar shown, so the answer
    // does not depend on the state of the window itself.
    EXPECT_TRUE(button->isVisibleTo(window->statusBar()));
    window->showMessage(QStringLiteral("Stopping the program"));
    EXPECT_TRUE(button->isVisibleTo(window->statusBar()));
    grabImage(window.get()).save(renderDirectory() + QStringLiteral("/cancel-button.png"));

    // Idle: the click only raises the flag, which the operation polls.
    button->click();
    EXPECT_TRUE(window->operationCancelled());
    // Hiding ends the operation's feedback as a whole: the flag is cleared, so the next operation
    // does not start out cancelled, and the button is gone, so the pointer above must not be used
    // any more.
    window->hideOperationCancelButton();
    EXPECT_FALSE(window->operationCancelled());
    EXPECT_FALSE(window->operationCancelButton());

    // Building: a cancel stops the build, clears the flag and removes the button.
    window->showOperationCancelButton();
    // The state decides what a cancel does: in Building it is carried out at once, so there is no
    // flag left for anyone to poll.
    window->setState(Building);
    window->cancelOperation();
    EXPECT_FALSE(window->operationCancelled());
    EXPECT_FALSE(window->operationCancelButton());
    window->setState(Idle);
}

TEST_F(BuildFeedback, BuildCountersInTheStatusBar)
{
    window->setState(Building);
    TextIconLabel *cells = window->buildIndicator();
    // The first cell holds the word until the first counts arrive and replace it.
    EXPECT_EQ(cells->text(0), QStringLiteral(" Building "));
    grabImage(window.get()).save(renderDirectory() + QStringLiteral("/counters-building.png"));
    // A zero is treated differently by position: the first cell shows it as " 0 ", the other two
    // stay empty. The second call, with 3, 0 and 1, tests the empty cell in the middle.
    window->setBuildErrorCounts(0, 2, 0);
    EXPECT_EQ(cells->text(0), QStringLiteral(" 0 "));
    EXPECT_EQ(cells->text(1), QStringLiteral(" 2 "));
    EXPECT_EQ(cells->text(2), QString());
    window->setBuildErrorCounts(3, 0, 1);
    EXPECT_EQ(cells->text(0), QStringLiteral(" 3 "));
    EXPECT_EQ(cells->text(1), QString());
    EXPECT_EQ(cells->text(2), QStringLiteral(" 1 "));
    grabImage(window.get()).save(renderDirectory() + QStringLiteral("/counters-errors.png"));
    window->setState(Idle);
}

TEST_F(BuildFeedback, TheLogMenuChecksTheShownPane)
{
    output = std::make_unique<OutputWindow>(QStringLiteral("&Output"), QPixmap(), "Output", window.get(), "output");
    // The output window is registered under its name before the logs are added to the main window,
    // which have to end up in it as pages.
    roster::setMade("OutputWindow", output.get());
    window->addBuildLog(log.get(), QStringLiteral("&Transcript"), nullptr);
    auto *text = new TextLogWidget(nullptr);
    window->addTextLog(text, QStringLiteral("&Target"));
    output->showTab(QStringLiteral("&Target"));
    auto *menu = window->findChild<OmbrelPopupMenu *>(QStringLiteral("LogMenu"));
    ASSERT_TRUE(menu);
    // The menu is not opened on screen, so the signal that precedes opening is sent by hand; the
    // entries and their check marks are read after it.
    emit menu->aboutToShow();
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    // Collecting the captions of all checked entries proves that the shown pane is marked and no
    // other.
    QStringList checked;
    for (QAction *a : items)
        if (a->isChecked())
            checked << a->text();
    EXPECT_EQ(checked, QStringList{QStringLiteral("&Target")});
    // Choosing the transcript shows it.
    items[0]->trigger();
    EXPECT_TRUE(output->isCurrentWidgetCaption(QStringLiteral("&Transcript")));
    // The signal is sent again and the actions are fetched anew from the menu, since the earlier
    // list reflects the state before the switch.
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());

    // The build log's messages reach the status bar.
    emit log->error(QStringLiteral("link failed"));
    EXPECT_EQ(window->ombrelStatusBar()->shownText(), QStringLiteral("link failed"));
}

// ---- The memory summary row ------------------------------------------------------------------

QList<memorysummary::Region> sampleRegions()
{
    using namespace memorysummary;
    // FLASH has 0x1000 of 0x4000 bytes in use. RAM is overfull on purpose, with 0x1800 used in a
    // region of 0x1000.
    std::vector<Segment> segments{{"FLASH", {}, 0, 0x4000, 0x1000}, {"RAM", {}, 0x20000000, 0x1000, 0x1800}};
    // The sections add up to the same figures: .data and .bss lie end to end and take 0x400 +
    // 0x1400 = 0x1800 bytes, running 0x800 past the end of RAM.
    std::vector<Section> sections{{".text", {}, 0x0, 0x1000},
                                  {".data", {}, 0x20000000, 0x400},
                                  {".bss", {}, 0x20000400, 0x1400}};
    return regions(segments, sections);
}

// Compares the channels with each other instead of with one exact colour, so shading does not
// matter. The margin of 30 over red rules out greys, whose channels are equal; reddish() does the
// same with red and green exchanged.
bool greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c);
}
bool reddish(QRgb c)
{
    return qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c);
}

TEST_F(BuildFeedback, SummaryRowBarsAndTable)
{
    OmbrelListView view(nullptr, "summary-view");
    view.setColumnCount(2);
    // Sorting could move the summary away from the row it was inserted after.
    view.setSortingEnabled(false);
    view.header()->resizeSection(0, 400);
    view.header()->resizeSection(1, 250);
    view.resize(680, 160);
    auto *first = new OmbrelListViewItem(&view, QStringList{QStringLiteral("Build complete")});
    auto *item = new MemorySummaryListViewItem(&view, first, sampleRegions());
    view.show();
    QApplication::processEvents();
    const int fh = QFontMetrics(QApplication::font()).height();
    // The height depends on the application font, so it is computed from the font and not given as
    // a fixed number.
    EXPECT_EQ(item->height(), 2 * fh + 37);
    EXPECT_EQ(item->width(view.fontMetrics(), &view, 0), 252);

    // Bars: FLASH one quarter used (green), RAM over its size (red beyond 4 KB of 6 KB).
    const QRect rect = view.visualItemRect(item);
    const int width = view.header()->sectionSize(0);
    const QList<std::pair<int, int>> spans = MemorySummaryListViewItem::barSpans(item->regions(), width);
    ASSERT_EQ(spans.size(), 2);
    // Widths in proportion to the regions' sizes: 16 KB and 6 KB.
    EXPECT_EQ(spans[0].first, 16);
    // Of the column, 16 pixels on the left and a gap of 10 between the bars are taken off, and the
    // rest is shared by size. With a column of 400 that is 374 * 0x4000 / 0x5800 = 272 for FLASH,
    // so RAM starts at 16 + 272 + 10 = 298.
    EXPECT_EQ(spans[0].second, (width - 26) * 0x4000 / 0x5800);
    EXPECT_EQ(spans[1].first, 16 + spans[0].second + 10);
    // The viewport is grabbed, not the whole view, because visualItemRect() gives viewport
    // coordinates.
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDirectory() + QStringLiteral("/summary-row.png"));
    // The middle of the bars, which lie below one line of text and a space of 6.
    const int y = rect.top() + fh + 6 + MemorySummaryListViewItem::barHeight / 2;
    // The picture is in device pixels.
    const qreal dpr = image.devicePixelRatio();
    // Turns a logical position into the middle of its device pixels: at a ratio of 2, x = 10 reads
    // pixel 21.
    const auto at = [&](int x) { return image.pixel(int(x * dpr + dpr / 2), int(y * dpr + dpr / 2)); };
    // The frame takes one pixel on each side. For a bar of 272 the inside is 270; an eighth of it
    // lies in the used quarter and three quarters lie well in the free part.
    const int flashInner = spans[0].second - 2;
    EXPECT_TRUE(greenish(at(spans[0].first + 1 + flashInner / 8))) << std::hex << at(spans[0].first + 1 + flashInner / 8);
    EXPECT_FALSE(greenish(at(spans[0].first + 1 + flashInner * 3 / 4))) << "the free three quarters";
    // RAM's limit is at 4 KB of 6 KB, two thirds of the bar, so a third is still within it and
    // five sixths is beyond.
    const int ramInner = spans[1].second - 2;
    EXPECT_TRUE(greenish(at(spans[1].first + 1 + ramInner / 3)));
    EXPECT_TRUE(reddish(at(spans[1].first + 1 + ramInner * 5 / 6))) << std::hex << at(spans[1].first + 1 + ramInner * 5 / 6);

    // The table: used bytes with separators and the percentages.
    EXPECT_EQ(item->regions()[0].used, 0x1000u);
    EXPECT_EQ(item->regions()[1].used, 0x1800u);
    // The size of an overfull region is what it uses, 0x1800, and not the 0x1000 it was given; the
    // bar widths above rest on this.
    EXPECT_EQ(item->regions()[1].size, 0x1800u);
    // The separator line above the row in the button colour.
    bool line = false;
    // Rounding at a fractional scale may put the line one device pixel lower, so a few rows are
    // tried. The column lies 20 pixels into the second section, clear of the bars.
    for (int dy = 0; dy < int(dpr) + 1; ++dy)
        line = line || QColor(image.pixel(int((width + 20) * dpr), int(rect.top() * dpr) + dy)) == view.palette().color(QPalette::Button);
    EXPECT_TRUE(line) << "a line in the button colour above the row at " << rect.top();
}

// Sets no expectations of its own: the test goes through building and painting a complete log, and
// the picture shows how the summary sits among ordinary rows.
TEST_F(BuildFeedback, SummaryRowsInTheBuildLog)
{
    output = std::make_unique<OutputWindow>(QStringLiteral("&Output"), QPixmap(), "Output", window.get(), "output");
    roster::setMade("OutputWindow", output.get());
    window->addBuildLog(log.get(), QStringLiteral("&Transcript"), nullptr);
    log->beginGroup(QStringLiteral("Building \u201chello\u201d in configuration \u201cTHUMB Debug\u201d"), 0x100);
    log->addMessage(QStringLiteral("Compiling main.c"));
    log->addMessage(QStringLiteral("Linking hello.elf"));
    log->endGroup(QString());
    log->addSuccess(QStringLiteral("Build complete"), 0x2100);
    // Inserted after the last row of the log, so it follows the line that reports success. The
    // list it is added to takes ownership.
    new MemorySummaryListViewItem(log->taskListView(), log->lastTaskItem(), sampleRegions());
    output->showTab(QStringLiteral("&Transcript"));
    output->resize(800, 260);
    output->show();
    // The page has to be laid out and shown before the grab, or the picture would not have the new
    // size.
    QApplication::processEvents();
    grabImage(output.get()).save(renderDirectory() + QStringLiteral("/build-log-with-summary.png"));
}

} // namespace
