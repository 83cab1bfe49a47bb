// The EmbeddedICE and ETM register windows on a virtual display with a window manager, on the
// generic plug-in target over the recording adapter: a double click on a register's value, the
// typed value and Return write the core's debug register; the right button on an ETM row opens
// the context menu, whose "Clear Register" takes the register out of the window's session copy.
#include "ide/targetviews/DebugRegisterWindows.h"

#include "ide/targetviews/tests/common/DebugRegisterRig.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

void clickAt(const QPoint &global, const char *button = "1", bool twice = false)
{
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    QTest::qWait(50);
    if (twice)
        xdotool({"click", "--repeat", "2", "--delay", "80", QLatin1String(button)});
    else
        xdotool({"click", QLatin1String(button)});
}

template <class P> bool waitFor(P &&done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

QTreeWidgetItem *findRow(QTreeWidget *view, const QString &group, const QString &name)
{
    for (int g = 0; g < view->topLevelItemCount(); ++g)
        if (view->topLevelItem(g)->text(0) == group)
            for (int r = 0; r < view->topLevelItem(g)->childCount(); ++r)
                if (view->topLevelItem(g)->child(r)->text(0) == name)
                    return view->topLevelItem(g)->child(r);
    return nullptr;
}

QPoint cellOf(QTreeWidget *view, QTreeWidgetItem *row, int column)
{
    view->scrollToItem(row);
    QRect cell = view->visualItemRect(row);
    cell.setLeft(view->header()->sectionViewportPosition(column));
    cell.setWidth(view->header()->sectionSize(column));
    return view->viewport()->mapToGlobal(cell.center());
}

QPoint valueCell(QTreeWidget *view, QTreeWidgetItem *row) { return cellOf(view, row, 1); }

} // namespace

TEST(DebugRegisterWindowsDisplay, EditAValueAndClearAnEtmRegister)
{
    DebugRegisterRig rig("ARM7TDMI", "ARM7TDI", "v4T", "ETM+ETB");
    ASSERT_TRUE(rig.control);
    rig.debugRegister(0x1000 + 1) = 0x80000000u | 2;
    rig.debugRegister(0x1000 + 121) = 0x4114F240;
    ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
    {
        ICEWindow window(QStringLiteral("EmbeddedICE Registers"), QPixmap(), QStringLiteral("ICEWindow"), nullptr,
                         QStringLiteral("$arm_ide_ice_window"));
        window.resize(640, 520);
        window.move(20, 20);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.update();
        QTreeWidgetItem *mask = findRow(window.list(), "Watchpoint 0", "Data Mask");
        ASSERT_TRUE(mask);
        clickAt(valueCell(window.list(), mask), "1", true);
        ASSERT_TRUE(waitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "0xcafe"});
        xdotool({"key", "Return"});
        ASSERT_TRUE(waitFor([&] { return rig.debugRegister(11) == 0xCAFEu; }));
        EXPECT_EQ(mask->text(1), QStringLiteral("0x0000CAFE"));
    }
    {
        ETMWindow window(QStringLiteral("ETM Registers"), QPixmap(), QStringLiteral("ETMWindow"), nullptr,
                         QStringLiteral("$arm_ide_etm_window"));
        window.resize(640, 520);
        window.move(20, 20);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.onConnect();
        ASSERT_TRUE(window.written().written(8));
        QTreeWidgetItem *event =
            findRow(window.list(), "TraceEnable", QString::fromLatin1(ARMETMInterface::getRegisterName(8)));
        ASSERT_TRUE(event);
        // The name, not the value: a press on the value starts its editor.
        const QPoint at = cellOf(window.list(), event, 0);
        clickAt(at);
        ASSERT_TRUE(waitFor([&] { return window.list()->currentItem() == event; }));
        // The menu runs its own loop: the choice is clicked from inside it, once it shows.
        bool chosen = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("etm-clear-register")) {
                    chosen = true;
                    clickAt(menu->mapToGlobal(menu->actionGeometry(a).center()));
                    return;
                }
            xdotool({"key", "Escape"});
        });
        poll.start();
        clickAt(at, "3");
        ASSERT_TRUE(waitFor([&] { return !window.written().written(8); }));
        EXPECT_TRUE(chosen);
    }
}
