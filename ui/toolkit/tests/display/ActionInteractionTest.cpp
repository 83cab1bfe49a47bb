// Actions on a real display: shift-click on a strip button, the secondary key, auto-focus of
// the triggering dock window, a drop-down button that opens its menu on a click, and a
// deferred command chosen in a popup menu; a choice made in a combo action's drop-down list and
// a click on a ribbon action's panel button; Alt and a menu title's letter from a text field
// opens the menu although tool buttons mark the same letter.
#include "ui/toolkit/actions/DropdownAction.h"
#include "foundation/HException.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/FluentAction.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/MenuBarMnemonics.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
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

// A command that fails ends at its action: the failure is shown there, the menu, key or tool
// button that ran it carries on (the next command runs), and a cancel shows nothing. (Thrown on
// through QAction::trigger, as it is with nothing set to show it, the exception skips the
// clean-up of Qt's own frames: the sanitizer build reports what they held.)
TEST_F(ActionDisplayTest, AFailedCommandIsShownAtItsActionAndTheNextCommandRuns)
{
    auto *strip = new WidgetStrip(&window);
    layout->addWidget(strip);
    OmbrelAction load(QStringLiteral("Load"), squareIcon(), QStringLiteral("&Load"), QKeySequence(), &window, "Load");
    OmbrelAction cancel(QStringLiteral("Cancel"), QStringLiteral("&Cancel"), QKeySequence(), &window, "Cancel");
    OmbrelAction next(QStringLiteral("Next"), QStringLiteral("&Next"), QKeySequence(), &window, "Next");
    DeferredOmbrelAction build(QStringLiteral("Build"), QStringLiteral("&Build"), QKeySequence(), &window, "Build");
    load.setShiftAction(&cancel);
    ASSERT_TRUE(load.addTo(strip));
    QObject::connect(&load, &OmbrelAction::activated, &window, [] { throw HException("invalid ELF file: cut.elf"); });
    QObject::connect(&cancel, &OmbrelAction::activated, &window, [] { throw OmbrelCancelException(); });
    int nexts = 0;
    QObject::connect(&next, &OmbrelAction::activated, &window, [&] { ++nexts; });
    QObject::connect(&build, &DeferredOmbrelAction::deferredActivated, &window,
                     [] { throw HException("no project to build"); });
    showWindow();

    QStringList shown;
    OmbrelAction::setFailureShown([&](const QString &message) { shown << message; });
    QMenu menu;
    menu.addAction(&load);
    menu.addAction(&next);
    QTimer::singleShot(0, &menu, [&] {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    menu.exec(window.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(shown, QStringList{QStringLiteral("invalid ELF file: cut.elf")});
    next.trigger();
    EXPECT_EQ(nexts, 1);
    QTest::mouseClick(load.places().at(0), Qt::LeftButton, Qt::ShiftModifier); // the cancel
    EXPECT_EQ(shown.size(), 1);
    QTest::mouseClick(load.places().at(0), Qt::LeftButton);
    build.trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("invalid ELF file: cut.elf"), QStringLiteral("invalid ELF file: cut.elf"),
                                  QStringLiteral("no project to build")}));
    OmbrelAction::setFailureShown({});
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

// A main window as the IDE's: a menu bar, a tool bar whose buttons come from commands whose
// texts mark letters ("R&eset", "&Paste", "Save A&ll"), a strip with a labelled "&Program..."
// button, and the keyboard in a text field. Each Alt+letter of a menu title opens that menu at
// every press (Qt hands an ambiguous key to one owner after the other, so one press proves
// nothing) and types nothing; a letter no title has keeps the button's mnemonic.
TEST_F(ActionDisplayTest, AltAndAMenuLetterOpensTheMenuOverToolButtons)
{
    QMainWindow main;
    QMenu *edit = main.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Undo"));
    QMenu *project = main.menuBar()->addMenu(QStringLiteral("&Project"));
    project->addAction(QStringLiteral("Add File"));
    auto *bar = main.addToolBar(QStringLiteral("Tools"));
    OmbrelAction reset(QStringLiteral("R&eset"), squareIcon(), QStringLiteral("R&eset"), QKeySequence(), &main, "Reset");
    OmbrelAction paste(QStringLiteral("&Paste"), squareIcon(), QStringLiteral("&Paste"), QKeySequence(), &main, "Paste");
    OmbrelAction saveAll(QStringLiteral("Save A&ll"), squareIcon(), QStringLiteral("Save A&ll"), QKeySequence(), &main,
                         "SaveAll");
    for (OmbrelAction *a : {&reset, &paste, &saveAll})
        ASSERT_TRUE(a->addTo(bar));
    auto *central = new QWidget(&main);
    auto *column = new QVBoxLayout(central);
    auto *strip = new WidgetStrip(central);
    OmbrelAction program(QStringLiteral("&Program..."), QStringLiteral("&Program..."), QKeySequence(), &main, "Program");
    ASSERT_TRUE(program.addTo(strip));
    auto *text = new QPlainTextEdit(central);
    column->addWidget(strip);
    column->addWidget(text);
    main.setCentralWidget(central);
    new MenuBarMnemonicGuard(&main);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    text->setFocus();
    // Qt's own tool-bar buttons take the texts' mnemonics: the clash the guard resolves.
    QToolButton *resetButton = qobject_cast<QToolButton *>(bar->widgetForAction(&reset));
    ASSERT_TRUE(resetButton);
    ASSERT_EQ(resetButton->shortcut(), QKeySequence(QStringLiteral("Alt+E")));

    struct Case {
        Qt::Key key;
        QMenu *menu;
    };
    for (const Case &c : {Case{Qt::Key_E, edit}, Case{Qt::Key_P, project}}) {
        for (int press = 1; press <= 4; ++press) {
            SCOPED_TRACE(QStringLiteral("%1, press %2").arg(c.menu->title()).arg(press).toStdString());
            QTest::keyClick(text, c.key, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 2000));
            c.menu->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 2000));
            text->setFocus();
            EXPECT_TRUE(text->toPlainText().isEmpty());
        }
    }
    // Alt+L opens no menu: the button keeps its mnemonic.
    QToolButton *saveAllButton = qobject_cast<QToolButton *>(bar->widgetForAction(&saveAll));
    ASSERT_TRUE(saveAllButton);
    QTest::keyClick(text, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(saveAllButton->shortcut(), QKeySequence(QStringLiteral("Alt+L")));
}

} // namespace

#include "ActionInteractionTest.moc"
