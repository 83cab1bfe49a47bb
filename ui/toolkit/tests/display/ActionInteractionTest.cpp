// Actions on a real display: shift-click on a strip button, the secondary key, auto-focus of
// the triggering dock window, a drop-down button that opens its menu on a click, and a
// deferred command chosen in a popup menu.
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// Stands for the dock window class, which actions recognise by its class name.
class OmbrelDockWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

namespace {

class ActionDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need a real X display (run through with-window-manager.sh)";
        window.resize(300, 200);
        layout = new QVBoxLayout(&window);
    }
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
};

QIcon squareIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

TEST_F(ActionDisplayTest, ShiftClickRunsTheShiftAction)
{
    auto *strip = new WidgetStrip(&window);
    layout->addWidget(strip);
    OmbrelAction build(QStringLiteral("Build"), squareIcon(), QStringLiteral("Build"), QKeySequence(), &window, "B");
    OmbrelAction rebuild(QStringLiteral("Rebuild"), QStringLiteral("Rebuild"), QKeySequence(), &window, "R");
    build.setShiftAction(&rebuild);
    ASSERT_TRUE(build.addTo(strip));
    showWindow();
    QSignalSpy builds(&build, &OmbrelAction::activated), rebuilds(&rebuild, &OmbrelAction::activated);
    QToolButton *button = build.places().at(0);
    QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(builds.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(builds.count(), 1);
    EXPECT_EQ(rebuilds.count(), 1);
}

TEST_F(ActionDisplayTest, SecondaryKeyAndAutoFocus)
{
    auto *dock = new OmbrelDockWindow(&window);
    auto *dockLayout = new QVBoxLayout(dock);
    auto *strip = new WidgetStrip(dock);
    dockLayout->addWidget(strip);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(dock);
    dock->setFocusPolicy(Qt::StrongFocus);
    // The action lives under a plain object: its key goes to the key window.
    QObject owner;
    OmbrelAction step(QStringLiteral("Step"), squareIcon(), QStringLiteral("Step"), QKeySequence(),
                      QKeySequence(Qt::Key_F10), &owner, "Step");
    OmbrelAction::setSecondaryKeyWindow(&window);
    step.setAutoFocus(true);
    ASSERT_TRUE(step.addTo(strip));
    showWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy steps(&step, &OmbrelAction::activated);
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(steps.count(), 1);
    // The key does not move the focus; a click on the strip button in the dock does.
    EXPECT_TRUE(edit->hasFocus());
    QTest::mouseClick(step.places().at(0), Qt::LeftButton);
    EXPECT_EQ(steps.count(), 2);
    QTRY_VERIFY(dock->hasFocus());
    OmbrelAction::setSecondaryKeyWindow(nullptr);
}

TEST_F(ActionDisplayTest, ClickOpensTheDropdownMenu)
{
    auto *strip = new WidgetStrip(&window);
    layout->addWidget(strip);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    DropdownAction options(&window, &menu, "Options", false, true, 1);
    options.setIconSet(squareIcon());
    ASSERT_TRUE(options.addTo(strip));
    showWindow();
    bool shown = false;
    QTimer::singleShot(0, &menu, [&] {
        QTRY_VERIFY(menu.isVisible());
        shown = true;
        menu.close();
    });
    QTest::mouseClick(options.toolButtons().at(0), Qt::LeftButton);
    QTRY_VERIFY(shown);
}

TEST_F(ActionDisplayTest, DeferredCommandFromAPopupRunsAfterItCloses)
{
    showWindow();
    DeferredOmbrelAction build(QStringLiteral("Build"), QStringLiteral("&Build"), QKeySequence(), &window, "Build");
    QMenu menu;
    menu.addAction(&build);
    QList<int> immediate, deferred;
    QObject::connect(&build, &OmbrelAction::activated, &window,
                     [&] { immediate.append(DeferredOmbrelAction::eventLoopLevel()); });
    QObject::connect(&build, &DeferredOmbrelAction::deferredActivated, &window,
                     [&] { deferred.append(DeferredOmbrelAction::eventLoopLevel()); });
    QEventLoop outer;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(50, &menu, [&] {
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        menu.exec(window.mapToGlobal(QPoint(10, 10)));
        EXPECT_EQ(immediate.size(), 1);
        EXPECT_TRUE(deferred.isEmpty());
        QTimer::singleShot(20, &outer, &QEventLoop::quit);
    });
    outer.exec();
    EXPECT_EQ(deferred, QList<int>{1});
}

} // namespace

#include "ActionInteractionTest.moc"
