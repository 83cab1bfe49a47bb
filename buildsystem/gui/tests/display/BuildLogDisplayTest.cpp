// The build log's list commands on a virtual display with the display's own pointer and keys:
// the context menu's entries and Copy Line / Copy All through it, double-click and Return to
// locate, and dragging a diagnostic out of the list onto a window that takes bookmarks.
#include "buildsystem/gui/BuildLog.h"

#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QCursor>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

// A synchronous move waits for the pointer to change place: none when it is there already.
void moveTo(const QPoint &global)
{
    if (QCursor::pos() == global)
        return;
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

// Counts the double clicks the display delivers to the program, whichever widget takes them.
class DoubleClicks : public QObject
{
public:
    DoubleClicks() { qApp->installEventFilter(this); }
    ~DoubleClicks() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && event->spontaneous())
            ++count;
        return false;
    }
    int count = 0;
};

// Takes dropped bookmarks, as the history lists do.
class BookmarkTarget : public QWidget
{
public:
    BookmarkTarget() { setAcceptDrops(true); }
    QList<Bookmark> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasFormat(QLatin1String(BuildLogListView::bookmarkMimeType)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        dropped.append(BuildLogListView::bookmarkFromMime(event->mimeData()));
        event->acceptProposedAction();
    }
};

struct LogDisplay : ::testing::Test
{
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        log = new BuildLog(&window, "#Build_Log");
        target = new BookmarkTarget;
        layout->addWidget(log, 3);
        layout->addWidget(target, 1);
        task = log->beginGroup("Build", 0);
        log->addMessage("one");
        warning = log->addResult(Bookmark(QStringLiteral("/src/main.c"), 12, 3, "unused variable", Bookmark::Warning), 0);
        log->endGroup();
        task->setOpen(true);
        window.resize(800, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QTreeWidget *list() const { return log->taskListView(); }
    QPoint centreOf(QTreeWidgetItem *item) const
    {
        const QRect r = list()->visualItemRect(item);
        return list()->viewport()->mapToGlobal(QPoint(120, r.center().y()));
    }
    // Right-clicks the item (or empty space below the rows) and returns the menu's texts once
    // it is up; `then` runs with the menu open and must close it.
    QStringList contextMenuAt(const QPoint &global, const std::function<void(QMenu *)> &then)
    {
        QStringList texts;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || seen)
                return;
            seen = true;
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            then(menu);
        });
        poll.start(20);
        moveTo(global);
        xdotool({"click", "3"});
        [&] { DRAVO_WAIT_TRUE(seen && !QApplication::activePopupWidget()); }();
        return texts;
    }

    QWidget window;
    BuildLog *log = nullptr;
    BookmarkTarget *target = nullptr;
    BuildLogItem *task = nullptr;
    BuildLogItem *warning = nullptr;
};

TEST_F(LogDisplay, ContextMenuEntriesAndCopyCommands)
{
    // On a located diagnostic: copy line, copy all, clear and the locate entry.
    QStringList texts = contextMenuAt(centreOf(warning), [](QMenu *) { xdotool({"key", "Escape"}); });
    EXPECT_EQ(texts, (QStringList{"&Copy Line", "Copy &All", "Clea&r", "-", "&Locate \"main.c\", line 12"}));

    // On empty space: no line entries.
    const QPoint below = list()->viewport()->mapToGlobal(QPoint(120, list()->viewport()->height() - 5));
    texts = contextMenuAt(below, [](QMenu *) { xdotool({"key", "Escape"}); });
    EXPECT_EQ(texts, (QStringList{"Copy &All", "Clea&r"}));

    // Copy All through the menu's mnemonic: the tree as indented lines.
    contextMenuAt(below, [](QMenu *) { xdotool({"key", "a"}); });
    DRAVO_WAIT_EQ(QApplication::clipboard()->text(), QStringLiteral("Build\n  one\n  unused variable"));

    // Copy Line of the selected task card: its title only.
    moveTo(centreOf(task));
    xdotool({"click", "1"});
    DRAVO_WAIT_TRUE(task->isSelected());
    contextMenuAt(centreOf(task), [](QMenu *) { xdotool({"key", "c"}); });
    DRAVO_WAIT_EQ(QApplication::clipboard()->text(), QStringLiteral("Build"));

    // The locate entry opens the location like a double-click.
    QSignalSpy located(log, &BuildLog::locateBookmark);
    contextMenuAt(centreOf(warning), [](QMenu *) { xdotool({"key", "l"}); });
    DRAVO_WAIT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<Bookmark>().line(), 12);
}

TEST_F(LogDisplay, DoubleClickAndReturnLocate)
{
    QSignalSpy located(log, &BuildLog::locateBookmark);
    moveTo(centreOf(warning));
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    DRAVO_WAIT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<Bookmark>().url(), "/src/main.c");
    EXPECT_EQ(located[0][0].value<Bookmark>().column(), 3);
    xdotool({"key", "Return"});
    DRAVO_WAIT_EQ(located.size(), 2);
    // A line without a location locates nothing.
    moveTo(centreOf(task->child(0)));
    DoubleClicks doubleClicks;
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    // The double click has been handled (the filter sees it before the list does, and the
    // wait looks again only after the list has had it).
    DRAVO_WAIT_TRUE(doubleClicks.count > 0);
    QCoreApplication::processEvents(); // and what it posted
    EXPECT_EQ(located.size(), 2);
}

TEST_F(LogDisplay, DraggingADiagnosticCarriesItsBookmark)
{
    // A plain message starts no drag.
    list()->setCurrentItem(task->child(0));
    EXPECT_EQ(log->taskListView()->dragObject(), nullptr);
    list()->setCurrentItem(task);
    EXPECT_EQ(log->taskListView()->dragObject(), nullptr);

    const QPoint from = centreOf(warning);
    const QPoint to = target->mapToGlobal(target->rect().center());
    // The drag runs its own event loop until the button is released: the pointer's whole
    // path goes to one xdotool run that this thread does not wait for.
    moveTo(from);
    QStringList path{"mousedown", "1"};
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        path << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    path << "sleep" << "0.2" << "mouseup" << "1";
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), path);
    ASSERT_TRUE(pointer.waitForStarted()) << "xdotool is needed (scripts/install-deps)";
    DRAVO_WAIT_EQ(target->dropped.size(), 1);
    const Bookmark b = target->dropped.first();
    EXPECT_EQ(b.url(), "/src/main.c");
    EXPECT_EQ(b.line(), 12);
    EXPECT_EQ(b.column(), 3);
    EXPECT_EQ(b.level(), Bookmark::Warning);
    EXPECT_EQ(b.title(), "unused variable");
    DRAVO_WAIT_TRUE(pointer.state() == QProcess::NotRunning);
    EXPECT_EQ(pointer.exitCode(), 0);
}

} // namespace
