// The memory window on a virtual display with a window manager, on the debugger over the
// simulator: a double click on a cell opens its editor, the typed value and Return write the
// byte to the target, and the right button opens the context menu whose radix entry the mouse
// chooses.
#include "ide/targetviews/MemoryWindow.h"

#include "debugger/ARMDebugger.h"
#include "foundation/Path.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

TEST(MemoryWindowDisplay, DoubleClickEditsAndContextMenuChoosesRadix)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    session.connect();
    session.download(program);
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    debugger.setTargetInterface(session.target.get());
    DebugViewsHost host;
    host.setDebugger(&debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    setDebugViewsHost(&host);
    {
        MemoryWindow window("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
        window.resize(700, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.update(QStringLiteral("0x100"), QStringLiteral("32"));
        ASSERT_EQ(window.listView()->topLevelItemCount(), 4);
        QTest::qWait(50);

        QTreeWidgetItem *row = window.listView()->topLevelItem(1);
        const QRect cell = window.listView()->visualItemRect(row);
        const int x = window.listView()->header()->sectionViewportPosition(2) + window.listView()->columnWidth(2) / 2;
        const QPoint global = window.listView()->viewport()->mapToGlobal(QPoint(x, cell.center().y()));
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
        xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        QLineEdit *editor = nullptr;
        for (int i = 0; i < 50 && !editor; ++i) {
            QTest::qWait(20);
            editor = window.listView()->viewport()->findChild<QLineEdit *>();
        }
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        editor->selectAll();
        xdotool({"type", "--delay", "30", "3c"});
        xdotool({"key", "Return"});
        for (int i = 0; i < 50 && session.target->peekByte(0x109) != 0x3C; ++i)
            QTest::qWait(20);
        EXPECT_EQ(session.target->peekByte(0x109), 0x3C);

        // The context menu: choose "Signed Decimal" with the mouse.
        const QPoint inside = window.listView()->viewport()->mapToGlobal(QPoint(40, 20));
        QTimer::singleShot(400, [&window] {
            QMenu *menu = window.contextMenu();
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("&Signed Decimal")) {
                    const QPoint p = menu->mapToGlobal(menu->actionGeometry(a).center());
                    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
                    QTest::qWait(100);
                    xdotool({"click", "1"});
                }
        });
        xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())});
        xdotool({"click", "3"});
        for (int i = 0; i < 100 && window.getRadix() != 11; ++i)
            QTest::qWait(20);
        EXPECT_EQ(window.getRadix(), 11);
        EXPECT_EQ(window.listView()->topLevelItem(1)->text(2), QStringLiteral("   60"));
    }
    setDebugViewsHost(nullptr);
}

} // namespace
