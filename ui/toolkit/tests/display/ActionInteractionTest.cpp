// Actions on a real display: shift-click on a strip button, the secondary key, auto-focus of
// the triggering dock window, a drop-down button that opens its menu on a click, and a
// deferred command chosen in a popup menu; a choice made in a combo action's drop-down list and
// a click on a ribbon action's panel button.
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/FluentAction.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QSignalSpy steps(&step, &OmbrelAction::activated);
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(steps.count(), 1);
    // The key does not move the focus; a click on the strip button in the dock does.
    EXPECT_TRUE(edit->hasFocus());
    QTest::mouseClick(step.places().at(0), Qt::LeftButton);
    EXPECT_EQ(steps.count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->hasFocus(); }));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
        shown = true;
        menu.close();
    });
    QTest::mouseClick(options.toolButtons().at(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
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

TEST_F(ActionDisplayTest, ChoiceInOneComboBoxReachesOnlyTheAction)
{
    auto *edit = new QLineEdit(&window);
    auto *first = new WidgetStrip(&window);
    auto *second = new WidgetStrip(&window);
    layout->addWidget(edit);
    layout->addWidget(first);
    layout->addWidget(second);
    OmbrelComboAction frames(&window, "Frames");
    for (const char *frame : {"main", "loop", "isr"})
        frames.insertItem(QString::fromUtf8(frame));
    ASSERT_TRUE(frames.addTo(first));
    ASSERT_TRUE(frames.addTo(second));
    showWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QSignalSpy chosen(&frames, &OmbrelComboAction::activated);

    // The user opens the first placed box with the mouse and clicks the third item.
    OmbrelComboBox *box = frames.comboBoxes().at(1);
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QRect itemRect = list->visualRect(list->model()->index(2, 0));
    ASSERT_TRUE(itemRect.isValid());
    // Qt's combo box takes a release that comes within a double-click time of opening for the
    // end of the opening click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemRect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));

    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    // The boxes never take the keyboard focus.
    EXPECT_TRUE(edit->hasFocus());
    // Only the box the user chose in moved; the master, the other box and a box placed now
    // stay on the previous item until the receiver brings them along.
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(frames.comboBoxes().at(0)->currentIndex(), 0);
    EXPECT_EQ(frames.comboBoxes().at(2)->currentIndex(), 0);
    auto *third = new WidgetStrip(&window);
    layout->addWidget(third);
    ASSERT_TRUE(frames.addTo(third));
    EXPECT_EQ(frames.comboBoxes().at(3)->currentIndex(), 0);
    frames.setCurrentItem(chosen.at(0).at(0).toInt());
    for (OmbrelComboBox *each : frames.comboBoxes())
        EXPECT_EQ(each->currentIndex(), 2);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(ActionDisplayTest, RibbonActionButtonsAnswerClicks)
{
    auto *panel = new FluentPanel(QStringLiteral("Debug"), &window);
    layout->addWidget(panel);
    FluentAction go(QStringLiteral("Go"), squareIcon(), QStringLiteral("Go"), QKeySequence(), &window);
    FluentAction trace(QStringLiteral("Trace"), squareIcon(), QStringLiteral("Trace"), QKeySequence(), &window,
                       nullptr, true);
    ASSERT_TRUE(go.addTo(panel));
    ASSERT_TRUE(trace.addWithLabelTo(panel));
    showWindow();
    QSignalSpy gos(&go, &FluentAction::activated);
    QTest::mouseClick(go.places().at(0), Qt::LeftButton);
    EXPECT_EQ(gos.count(), 1);
    // A shift-click on a plain panel button is an ordinary click.
    go.setShiftAction(&trace);
    QTest::mouseClick(go.places().at(0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(gos.count(), 2);
    QTest::mouseClick(trace.places().at(0), Qt::LeftButton);
    EXPECT_TRUE(trace.isOn());
    go.setEnabled(false);
    QTest::mouseClick(go.places().at(0), Qt::LeftButton);
    EXPECT_EQ(gos.count(), 2);
}

} // namespace

#include "ActionInteractionTest.moc"
