// The breakpoints and symbols windows on a virtual display with a window manager: a double
// click on an exception row toggles it, a double click on a line row opens its source, the
// right button opens the row's menu at the pointer, the new-breakpoint button pops its menu up
// at once, and typing in the symbols window's filter box narrows its rows keystroke by
// keystroke.
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/SymbolsWindow.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

TEST(BreakpointsDisplay, MouseOnRowsAndButtons)
{
    DebugViewsHost host;
    BreakpointWindow w(nullptr, &host);
    BreakpointStore &store = w.store();
    store.setBreakpoint(Path("/src/main.c"), 12, BreakpointEnabled);
    BreakpointGroupItem *ex = store.createGroup("CM Exceptions");
    ex->exceptionGroup = true;
    BreakpointListItem *hard = store.appendRow(ex);
    hard->type = 1;
    hard->expression = "HardFault";
    store.rowSetState(hard, BreakpointEnabled);
    w.rebuild();
    w.resize(360, 260);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    OmbrelListView *list = w.list();
    int toggles = 0;
    QObject::connect(&store, &BreakpointStore::sourceBreakpointStateChanged, &w, [&] { ++toggles; });
    const QPoint exceptionAt = list->visualItemRect(w.itemOf(hard)).center();
    // The row is made current first: a double click on a row that is not yet current is lost
    // in the list view (left open).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, exceptionAt);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, exceptionAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.findGroup("CM Exceptions")->rows[0]->state == BreakpointDisabled; }))
        << "a double click toggles an exception row; state " << store.findGroup("CM Exceptions")->rows[0]->state
        << " selected " << (store.selected() == hard) << " at " << exceptionAt.x() << "," << exceptionAt.y()
        << " item there " << (list->itemAt(exceptionAt) == w.itemOf(hard)) << " toggles " << toggles;

    BreakpointListItem *line = store.find(Path("/src/main.c"), 12);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(w.itemOf(line)).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(w.itemOf(line)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto &r : host.records)
            if (r.what == QLatin1String("locateTextEditor") && r.arguments == QStringList({"/src/main.c", "0", "12"}))
                return true;
        return false;
    })) << "a double click on a line row opens its source";

    // The right button: the row's menu at the pointer; Escape closes it.
    QMenu *shown = nullptr;
    QStringList names;
    QTimer::singleShot(0, &w, [&] {
        (void)QTest::qWaitFor([&] { return openMenu() != nullptr; });
        shown = openMenu();
        if (!shown)
            return;
        // The window deletes the menu once it closes.
        for (QAction *a : shown->actions())
            names << a->objectName();
        shown->close();
    });
    const QPoint lineAt = list->visualItemRect(w.itemOf(line)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, lineAt, list->viewport()->mapToGlobal(lineAt));
    QApplication::sendEvent(list->viewport(), &event);
    ASSERT_NE(shown, nullptr) << "no context menu opened";
    EXPECT_TRUE(names.contains("breakpoint-go-to-source")) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(store.selected(), line);

    // The new-breakpoint button pops its menu up at once.
    auto *button = w.findChild<QToolButton *>(QStringLiteral("newbreakpoint"));
    ASSERT_NE(button, nullptr);
    QMenu *popped = nullptr;
    QTimer::singleShot(0, &w, [&] {
        (void)QTest::qWaitFor([&] { return openMenu() != nullptr; });
        popped = openMenu();
        if (popped)
            popped->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->actions().size(), 3);
}

TEST(BreakpointsDisplay, TypingInTheSymbolFilter)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    SymbolsWindow w(QStringLiteral("&Symbols"), QPixmap(), QStringLiteral("SymbolsWindow"), nullptr,
                    QStringLiteral("$ide_symbols_window"));
    w.resize(520, 360);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const int all = w.model().rows().rowCount();
    ASSERT_GT(all, 5);
    QTest::mouseClick(w.searchBox()->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.searchBox()->lineEdit()->hasFocus(); }));
    QTest::keyClicks(w.searchBox()->lineEdit(), QStringLiteral("rec"));
    ASSERT_EQ(w.model().rowCount(), 1);
    EXPECT_EQ(w.model().node(w.model().index(0, 0))->name, "recurse");
    QTest::keyClick(w.searchBox()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(w.searchBox()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(w.searchBox()->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(w.model().rows().rowCount(), all);
}

} // namespace
