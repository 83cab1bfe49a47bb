// The debug windows on a virtual display with a window manager, over a debugger stopped on the
// simulator target: a click on a value opens its editor and the typed value is written to the
// target and read back highlighted; a click on a row's expand box shows its members; a double
// click on a call stack row switches the views to that frame; a double click on a thread row of
// the threads window unwinds that thread's saved registers, and Return on the running thread's
// row brings the processor's own frames back.
#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/VariableTrees.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/DebugViewIcons.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString valueOf(views::StoppedSession &s, const QString &expression)
{
    TextVariableView text(10, 0, false, false, true, false, "%g", true, false, false);
    ExpressionContext ctx;
    ctx.frame = s.host.selectedFrame();
    s.sim->debugger.evaluateExpression(ctx, expression, expression, &text);
    return text.text;
}

TEST(DebugViewsDisplay, EditAValueAndExpandARowWithTheMouse)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    LocalsWindow locals(QStringLiteral("&Locals"), debugicons::window("locals"), QStringLiteral("LocalsWindow"),
                        nullptr, QStringLiteral("$ide_locals_window"));
    locals.resize(520, 400);
    locals.show();
    locals.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&locals));
    s.host.invalidateDisplayWindows();
    VariableView *view = locals.view();
    VariableViewItem *sc = view->itemOf(view->tree().findDisplayed(QStringLiteral("sc")));
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(valueOf(s, QStringLiteral("sc")), QStringLiteral("-6"));

    const QRect cell = view->visualItemRect(sc);
    const QPoint valueAt(view->header()->sectionPosition(1) + 20, cell.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, valueAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }))
        << "no editor opened";
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(s, QStringLiteral("sc")) == QLatin1String("12"); }))
        << "target holds " << valueOf(s, QStringLiteral("sc")).toStdString();
    VariableNode *node = view->tree().findDisplayed(QStringLiteral("sc"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->valueText, QStringLiteral("0x0c")) << "read back in the row's mode";
    EXPECT_EQ(node->state, VariableNode::Changed);

    // The expand box of a structure row.
    VariableViewItem *local = view->itemOf(view->tree().findDisplayed(QStringLiteral("local")));
    ASSERT_NE(local, nullptr);
    const QRect r = view->visualItemRect(local);
    // The box sits in the indentation left of the row's first cell.
    const QPoint box(std::max(r.left() - view->indentation() / 2, view->indentation() / 2), r.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return local->childCount() == 2; })) << "the members did not appear";
    EXPECT_EQ(local->child(0)->text(0), QStringLiteral("x"));
}

TEST(DebugViewsDisplay, DoubleClickOnACallSwitchesFrames)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    CallsWindow calls(QStringLiteral("Call &Stack"), debugicons::window("calls"), QStringLiteral("CallStackWindow"),
                      nullptr, QStringLiteral("$ide_call_stack_window"));
    calls.resize(600, 200);
    calls.show();
    calls.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calls));
    calls.invalidate();
    OmbrelListView *list = calls.list();
    const int n = list->topLevelItemCount();
    ASSERT_GE(n, 2);
    QTreeWidgetItem *mainRow = list->topLevelItem(n - 2);
    const QPoint at = list->visualItemRect(mainRow).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->currentItem() == mainRow; }))
        << "click at " << at.x() << "," << at.y();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.host.selectedCall() == 1; }));
    EXPECT_TRUE(static_cast<CallStackItem *>(mainRow)->isActive());
    // Return on the innermost row goes back to it.
    list->setCurrentItem(list->topLevelItem(n - 1));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.host.selectedCall() == 0; }));
}

QStringList functions(SymbolicDebuggerInterface &debugger)
{
    QStringList names;
    for (int i = 0; i < debugger.numcalls(); ++i) {
        QString executable, function;
        Path file;
        int line = 0;
        unsigned pc = 0;
        debugger.locate(debugger.getFrame(i), executable, file, function, line, pc);
        names << function.section(QLatin1Char(' '), -1);
    }
    return names;
}

TEST(DebugViewsDisplay, DoubleClickOnAThreadSwitchesToIt)
{
    views::ThreadsSession s;
    ASSERT_TRUE(s.stopped);
    QTemporaryDir dir;
    const QString script = s.script(dir.path());
    ThreadsWindow window(nullptr, &s.host);
    window.findScript = [&](ProjectElement *, const QString &) { return script; };
    window.resize(480, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.start(nullptr, QStringLiteral("Debug"));
    window.update();
    // The rows' places once the list has laid them out.
    QTest::qWait(50);
    OmbrelListView *list = window.list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem *ready = list->topLevelItem(0);
    ASSERT_EQ(ready->childCount(), 2);
    const QStringList running = functions(s.sim->debugger);
    ASSERT_EQ(running.value(0), "inner");

    // A double click on the heading does nothing; on the parked task, its frames.
    // (Near the left: the rows are wider than the window.)
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, list->visualItemRect(ready).center().y()));
    QTest::qWait(50);
    EXPECT_EQ(functions(s.sim->debugger), running);
    const QPoint worker(40, list->visualItemRect(ready->child(1)).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, worker);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, worker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return functions(s.sim->debugger).value(0) == QLatin1String("outer"); }))
        << functions(s.sim->debugger).join(QLatin1Char(' ')).toStdString();
    // Return on the running task's row: the processor's own frames again.
    list->setCurrentItem(ready->child(0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return functions(s.sim->debugger) == running; }));
}

} // namespace
