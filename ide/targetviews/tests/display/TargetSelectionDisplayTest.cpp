// The processor chooser inside a popup menu on a virtual display with a window manager: typing
// narrows the list, Tab and Backtab wrap, Return on a processor reports its name and closes the
// popup, Escape closes it without a choice, a mouse click chooses the row under the pointer.
#include "ide/targetviews/TargetSelectionWidget.h"

#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

struct Popup
{
    QMenu menu;
    TargetSelectionWidget *widget = nullptr;
    QStringList chosen;
    Popup()
    {
        widget = new TargetSelectionWidget(&menu);
        widget->setMinimumWidth(150);
        for (const auto &[family, name] : {std::pair{"LPC17", "LPC1768"}, {"LPC17", "LPC1769"}, {"STM32F1", "STM32F103RB"},
                                           {"STM32F1", "STM32F100C8"}, {"", "Generic Cortex-M3"}})
            widget->insertItem(family, name);
        widget->refreshMatches();
        auto *action = new QWidgetAction(&menu);
        action->setDefaultWidget(widget);
        menu.addAction(action);
        menu.setFocusProxy(widget);
        QObject::connect(widget, &TargetSelectionWidget::selected, &menu, [this](const QString &n) { chosen << n; });
    }
    // Runs the menu; the steps run once it shows.
    void run(const std::function<void()> &steps)
    {
        QTimer::singleShot(0, &menu, [this, steps] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
            widget->lineEdit()->setFocus();
            QTest::qWait(50);
            steps();
            if (menu.isVisible())
                menu.close();
        });
        menu.exec(QPoint(100, 100));
    }
};

TEST(TargetSelectionDisplay, KeysNarrowWrapChooseAndClose)
{
    Popup p;
    p.run([&p] {
        QTest::keyClicks(p.widget->lineEdit(), "lpc");
        ASSERT_EQ(p.widget->matchList()->count(), 3); // the title and two processors
        EXPECT_EQ(p.widget->matchList()->currentRow(), 0);
        QTest::keyClick(p.widget->lineEdit(), Qt::Key_Backtab);
        EXPECT_EQ(p.widget->matchList()->currentRow(), 2);
        QTest::keyClick(p.widget->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(p.widget->matchList()->currentRow(), 0);
        QTest::keyClick(p.widget->lineEdit(), Qt::Key_Return); // a title: nothing
        EXPECT_TRUE(p.menu.isVisible());
        QTest::keyClick(p.widget->lineEdit(), Qt::Key_Down);
        QTest::keyClick(p.widget->lineEdit(), Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_FALSE(p.menu.isVisible());
    });
    EXPECT_EQ(p.chosen, QStringList{"LPC1768"});

    Popup q;
    q.run([&q] {
        QTest::keyClick(q.widget->lineEdit(), Qt::Key_Escape);
        QTest::qWait(20);
        EXPECT_FALSE(q.menu.isVisible());
    });
    EXPECT_TRUE(q.chosen.isEmpty());
}

TEST(TargetSelectionDisplay, MouseClickChoosesTheRow)
{
    Popup p;
    p.run([&p] {
        OmbrelListBox *list = p.widget->matchList();
        QListWidgetItem *item = list->item(list->count() - 1); // the last STM32 row
        const QPoint global = list->viewport()->mapToGlobal(list->visualItemRect(item).center());
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
        QTest::qWait(100);
        xdotool({"click", "1"});
        for (int i = 0; i < 50 && p.menu.isVisible(); ++i)
            QTest::qWait(20);
        EXPECT_FALSE(p.menu.isVisible());
    });
    EXPECT_EQ(p.chosen, QStringList{"STM32F103RB"});
}

} // namespace
