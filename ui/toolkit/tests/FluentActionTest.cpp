// The ribbon's command action: texts and keys given to it (never the catalogue's), no
// registration, secondary keys without a widget parent, activation, and its panel buttons kept
// in step; strips and other containers get the action the Qt way.
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/FluentAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dravo::test;

namespace {

QIcon squareIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Entries the ribbon action must not read, though an OmbrelAction of the same name would.
const QByteArray catalogue = R"(<ombrel><messagescheme>
  <item name="Ribbon"><text>From the catalogue</text><menu>Catalogue menu</menu><tip>Catalogue tip</tip>
    <status>Catalogue status</status><key>Ctrl+K</key><alt>F9</alt></item>
</messagescheme></ombrel>)";

TEST(FluentAction, TextsAndKeysComeFromTheCallerOnly)
{
    CatalogueScope scope(catalogue);
    QObject owner;
    struct Case {
        const char *what;
        FluentAction *action;
        QString text, menu;
        QKeySequence key, alt;
    };
    const QIcon icon = squareIcon(Qt::red);
    const Case cases[] = {
        {"texts and both keys",
         new FluentAction(QStringLiteral("Run"), QStringLiteral("&Run%1"), QKeySequence(QStringLiteral("Ctrl+Shift+F5")),
                          QKeySequence(QStringLiteral("Alt+F5")), &owner, "Ribbon"),
         "Run", "&Run", QKeySequence(QStringLiteral("Ctrl+Shift+F5")), QKeySequence(QStringLiteral("Alt+F5"))},
        {"texts, an empty secondary key still set",
         new FluentAction(QStringLiteral("Run"), QStringLiteral("Run"), QKeySequence(QStringLiteral("F5")),
                          QKeySequence(), &owner, "Ribbon"),
         "Run", "Run", QKeySequence(QStringLiteral("F5")), QKeySequence()},
        {"texts and icon, no secondary key",
         new FluentAction(QStringLiteral("Stop"), icon, QStringLiteral("S&top"), QKeySequence(QStringLiteral("Shift+F5")),
                          &owner, "Ribbon"),
         "Stop", "S&top", QKeySequence(QStringLiteral("Shift+F5")), QKeySequence()},
        {"texts, icon and secondary key",
         new FluentAction(QStringLiteral("Step"), icon, QStringLiteral("Step"), QKeySequence(QStringLiteral("F11")),
                          QKeySequence(QStringLiteral("Ctrl+F11")), &owner, "Ribbon"),
         "Step", "Step", QKeySequence(QStringLiteral("F11")), QKeySequence(QStringLiteral("Ctrl+F11"))},
        // The catalogue has entries for this name; the action takes none of them.
        {"name only", new FluentAction(&owner, "Ribbon"), "", "", QKeySequence(), QKeySequence()},
        {"icon and name", new FluentAction(icon, &owner, "Ribbon"), "", "", QKeySequence(), QKeySequence()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FluentAction> action(c.action);
        c.action->initText("Ribbon");
        EXPECT_EQ(c.action->actionText(), c.text);
        EXPECT_EQ(c.action->menuText(), c.menu);
        EXPECT_TRUE(c.action->statusTip().isEmpty());
        EXPECT_EQ(c.action->accel(), c.key);
        EXPECT_EQ(c.action->secondaryAccel(), c.alt);
        // Keys given as texts read back to the same texts.
        EXPECT_EQ(QKeySequence(c.action->accel().toString(QKeySequence::PortableText)), c.key);
        EXPECT_EQ(c.action->secondaryShortcut(), nullptr) << "no widget to live on yet";
        EXPECT_FALSE(c.action->isCheckable());
        EXPECT_EQ(c.action->id(), -1);
        EXPECT_TRUE(c.action->argument().isNull());
        // Not registered: the catalogue name finds no object.
        EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Ribbon")), nullptr);
    }
    // The template keeps its marker for the argument.
    FluentAction run(QStringLiteral("Run"), QStringLiteral("Run%1"), QKeySequence(), &owner);
    run.setArgument(QStringLiteral("Blinky"));
    EXPECT_EQ(run.menuText(), QStringLiteral("Run Blinky"));
    run.setArgument(QString());
    EXPECT_EQ(run.menuText(), QStringLiteral("Run"));
    run.setMenuText(QStringLiteral("Go"));
    run.setArgument(QStringLiteral("x"));
    EXPECT_EQ(run.menuText(), QStringLiteral("Go"));
    // The primary key leaves the enabled state alone.
    run.setEnabled(false);
    run.setAccel(QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_FALSE(run.isEnabled());
    EXPECT_EQ(run.accel(), QKeySequence(QStringLiteral("Ctrl+R")));
}

TEST(FluentAction, SecondaryKeysWaitForAWindowOfTheirOwn)
{
    QObject owner;
    FluentAction action(QStringLiteral("A"), QStringLiteral("A"), QKeySequence(), QKeySequence(QStringLiteral("F8")),
                        &owner);
    EXPECT_EQ(action.secondaryShortcut(), nullptr);
    // The command actions' key window is not the ribbon actions' one.
    QWidget mainWindow;
    OmbrelAction::setSecondaryKeyWindow(&mainWindow);
    EXPECT_EQ(action.secondaryShortcut(), nullptr);
    FluentAction::setSecondaryKeyWindow(&mainWindow);
    ASSERT_NE(action.secondaryShortcut(), nullptr);
    EXPECT_EQ(action.secondaryShortcut()->parent(), &mainWindow);
    EXPECT_EQ(action.secondaryShortcut()->key(), QKeySequence(QStringLiteral("F8")));

    // Setting it again replaces the shortcut instead of adding one.
    action.setSecondaryAccel(QKeySequence(QStringLiteral("F7")));
    EXPECT_EQ(mainWindow.findChildren<QShortcut *>().size(), 1);
    EXPECT_EQ(action.secondaryShortcut()->key(), QKeySequence(QStringLiteral("F7")));

    // The shortcut fires activate(): nothing while disabled, nothing for a toggle action.
    QSignalSpy activated(&action, &FluentAction::activated);
    emit action.secondaryShortcut()->activated();
    EXPECT_EQ(activated.count(), 1);
    action.setEnabled(false);
    emit action.secondaryShortcut()->activated();
    EXPECT_EQ(activated.count(), 1);
    action.setEnabled(true);
    action.setCheckable(true);
    emit action.secondaryShortcut()->activated();
    EXPECT_EQ(activated.count(), 1);
    EXPECT_FALSE(action.isOn());

    // A widget above the action carries its key itself; a dead action leaves no shortcut.
    {
        QWidget window;
        FluentAction near(QStringLiteral("N"), QStringLiteral("N"), QKeySequence(), QKeySequence(QStringLiteral("F6")),
                          &window);
        ASSERT_NE(near.secondaryShortcut(), nullptr);
        EXPECT_EQ(near.secondaryShortcut()->parent(), &window);
    }
    FluentAction::setSecondaryKeyWindow(nullptr);
    OmbrelAction::setSecondaryKeyWindow(nullptr);
    action.setSecondaryAccel(QKeySequence());
    EXPECT_EQ(mainWindow.findChildren<QShortcut *>().size(), 0);
}

TEST(FluentAction, PanelButtonsFollowTheAction)
{
    QWidget window;
    auto *panel = new FluentPanel(QStringLiteral("Debug"), &window);
    auto *strip = new WidgetStrip(&window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(panel);
    column->addWidget(strip);
    FluentAction action(QStringLiteral("Break"), squareIcon(Qt::red), QStringLiteral("&Break"), QKeySequence(),
                        &window, "Break", true);

    ASSERT_TRUE(action.addTo(panel));
    ASSERT_TRUE(action.addWithLabelTo(panel));
    // Strips, menus and other widgets get the action the Qt way; no button of its own.
    EXPECT_TRUE(action.addTo(strip));
    EXPECT_TRUE(strip->actions().contains(&action));
    QWidget other;
    EXPECT_TRUE(action.addWithLabelTo(&other));
    EXPECT_TRUE(other.actions().contains(&action));
    EXPECT_FALSE(action.addTo(nullptr));
    EXPECT_FALSE(action.addWithLabelTo(nullptr));

    const QList<QToolButton *> places = action.places();
    ASSERT_EQ(places.size(), 2);
    for (QToolButton *button : places) {
        EXPECT_FALSE(button->inherits("FluentToolButton"));
        EXPECT_FALSE(button->inherits("OmbrelToolButton"));
        EXPECT_EQ(button->parent(), panel);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->toolTip(), QStringLiteral("Break"));
    }
    EXPECT_EQ(places[0]->size(), QSize(22, 22));
    EXPECT_EQ(places[1]->height(), 24);
    EXPECT_EQ(places[1]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(places[1]->text(), QStringLiteral("Break"));

    // Enabling, through either path, reaches every button once.
    QSignalSpy enableChanged(&action, &FluentAction::enableChanged);
    static_cast<QAction &>(action).setEnabled(false);
    action.setEnabled(false);
    EXPECT_EQ(enableChanged.count(), 1);
    for (QToolButton *button : action.places())
        EXPECT_FALSE(button->isEnabled());
    action.setEnabled(true);
    EXPECT_EQ(enableChanged.count(), 2);

    // The on state goes both ways.
    action.setOn(true);
    for (QToolButton *button : action.places())
        EXPECT_TRUE(button->isChecked());
    places[0]->toggle();
    EXPECT_FALSE(action.isOn());
    EXPECT_FALSE(places[1]->isChecked());

    // A refresh brings tips and icons, but never a new text to the labels.
    action.setToolTip(QStringLiteral("Stop at the next line"));
    EXPECT_EQ(places[1]->toolTip(), QStringLiteral("Stop at the next line"));
    action.setActionText(QStringLiteral("Pause"));
    action.setIconSet(squareIcon(Qt::blue));
    EXPECT_EQ(places[1]->text(), QStringLiteral("Break"));
    EXPECT_EQ(places[1]->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    action.setOn(true);
    window.resize(window.sizeHint());
    renderToFile(&window, QStringLiteral("fluent-action-panel.png"));

    // A deleted button leaves the places and later updates skip it.
    delete places[0];
    EXPECT_EQ(action.places().size(), 1);
    action.setEnabled(false);
    EXPECT_FALSE(action.places()[0]->isEnabled());
}

TEST(FluentAction, ActivationFromButtonsMenusAndCalls)
{
    QWidget window;
    auto *panel = new FluentPanel(QStringLiteral("P"), &window);
    FluentAction command(QStringLiteral("Go"), QStringLiteral("Go"), QKeySequence(), &window);
    FluentAction toggle(QStringLiteral("T"), QStringLiteral("T"), QKeySequence(), &window, nullptr, true);
    ASSERT_TRUE(command.addTo(panel));
    ASSERT_TRUE(toggle.addTo(panel));
    QSignalSpy commands(&command, &FluentAction::activated), toggles(&toggle, &FluentAction::activated);

    command.activate();
    EXPECT_EQ(commands.count(), 1);
    command.places()[0]->click();
    EXPECT_EQ(commands.count(), 2);
    QMenu menu;
    menu.addAction(&command);
    command.trigger();
    EXPECT_EQ(commands.count(), 3);
    command.setEnabled(false);
    command.activate();
    command.places()[0]->click();
    EXPECT_EQ(commands.count(), 3);

    // A toggle action is switched by its button, never by activate().
    toggle.activate();
    EXPECT_FALSE(toggle.isOn());
    toggle.places()[0]->click();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggles.count(), 0);
    // The shift action is kept for callers; plain panel buttons have no shift-click.
    toggle.setShiftAction(&command);
    EXPECT_EQ(toggle.shiftAction(), &command);
}

} // namespace
