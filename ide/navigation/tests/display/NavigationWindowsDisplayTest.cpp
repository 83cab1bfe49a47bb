// The source navigator and the code outline on a virtual display with a window manager, driven
// by the display's own pointer and keyboard (xdotool): a double click or Return on a symbol row
// goes to its definition; a click on an outline row, or Return on it, moves the editor there.
#include "../gui/NavigationWindowsSupport.h"

#include "ide/editor/CodeEdit.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"

#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends real pointer and key input from xdotool to a navigator window and an outline window, then
// checks where the main window was asked to go. Each test fills a NavigationWorld with sources,
// activates the window, puts the pointer on the centre of a row and clicks. Since xdotool is a
// separate process, its events arrive later, so every input is followed by a polling wait before
// results are compared. The visits list is shared by both halves of a test and must be cleared
// between them, or the second wait would end at once on the old entry.
void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

// Converts a viewport position to screen coordinates and waits until Qt reports the pointer over
// the viewport, so that a following click lands on the row.
void pointAt(QWidget *viewport, const QPoint &local)
{
    const QPoint global = viewport->mapToGlobal(local);
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport->underMouse(); })) << "the pointer did not reach the view";
}

// Activation is granted asynchronously by the window manager, and keys go to the active window, so
// this must finish before input is sent.
void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST(NavigationWindowsDisplay, DoubleClickAndReturnOnASymbolGoToItsDefinition)
{
    navtest::NavigationWorld world;
    world.write("main.c", "int helper(void);\n\nint helper(void) { return 1; }\nint main(void) { return helper(); }\n");
    world.load(QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"S\" version=\"2\">"
                              "<project Name=\"App\"><file file_name=\"main.c\"/></project></solution>"),
               QStringLiteral("App"));
    SourceBrowserWindow window(QStringLiteral("Source &Navigator"), QPixmap(), QStringLiteral("SourceNavigatorWindow"),
                               nullptr, QStringLiteral("$ide_source_navigator"));
    window.resize(320, 300);
    activate(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isValid(); }, 5000)) << "the show refreshes";
    SourceBrowserListView *view = window.listView();
    view->expandAll();
    QTreeWidgetItem *helper = nullptr;
    // The recursive lambda needs a named std::function to call itself. The type test skips rows of
    // other kinds, and a later match replaces an earlier one.
    std::function<void(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) {
        if (item->type() == SourceBrowserListViewItem::Type && item->text(0).startsWith(QLatin1String("helper")))
            helper = item;
        for (int i = 0; i < item->childCount(); ++i)
            find(item->child(i));
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        find(view->topLevelItem(i));
    ASSERT_TRUE(helper);

    pointAt(view->viewport(), view->visualItemRect(helper).center());
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.mainWindow.visits.isEmpty(); }));
    EXPECT_EQ(world.mainWindow.visits, QStringList{"main.c:2 helper"});
    EXPECT_TRUE(view->hasFocus()) << "the click gave the tree the focus";

    world.mainWindow.visits.clear();
    // No click precedes this key; it relies on the focus and the current row left by the double
    // click.
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.mainWindow.visits.isEmpty(); }));
    EXPECT_EQ(world.mainWindow.visits, QStringList{"main.c:2 helper"});
}

TEST(NavigationWindowsDisplay, ClickOrReturnOnAnOutlineRowMovesTheEditor)
{
    navtest::NavigationWorld world;
    const QByteArray text = "int first;\n\n\nint second(void)\n{\n    return first;\n}\n";
    const QString path = world.write("two.c", text);
    CodeEdit editor(nullptr, Path(path));
    editor.setText(QString::fromLatin1(text).split(QLatin1Char('\n')));
    OutlineWindow window(QStringLiteral("Code O&utline"), QPixmap(), QStringLiteral("OutlineWindow"), nullptr,
                         QStringLiteral("$ide_outline_window"));
    window.resize(300, 240);
    activate(&window);
    window.setActive(&editor);
    QTreeWidget *view = window.structureView();
    // There is no wait here: the outline must be filled by the time setActive returns.
    ASSERT_EQ(view->topLevelItemCount(), 2);
    QTreeWidgetItem *second = view->topLevelItem(1);

    pointAt(view->viewport(), view->visualItemRect(second).center());
    xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.mainWindow.visits.isEmpty(); }));
    EXPECT_EQ(world.mainWindow.visits.first(), QStringLiteral("two.c:4 second"));

    world.mainWindow.visits.clear();
    xdotool({"key", "Up"});
    // Return acts on the current row, so the move from row 1 to row 0 must have arrived first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentItem() == view->topLevelItem(0); }));
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.mainWindow.visits.isEmpty(); }));
    EXPECT_EQ(world.mainWindow.visits, QStringList{"two.c:1 first"});
}

} // namespace
