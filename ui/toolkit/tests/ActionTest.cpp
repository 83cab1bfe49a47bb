// The command actions: catalogue texts and keys, the menu template, secondary keys without a
// widget parent, activation, strip and panel buttons kept in step, deferral to the outermost
// event loop, and the window actions.
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QEventLoop>
#include <QShortcut>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace dravo::test;

namespace {

const QByteArray catalogue = R"(<ombrel><messagescheme>
  <item name="Full"><text>Full text</text><menu>&amp;Build%1</menu><tip>Full tip</tip>
    <status>Full status</status><key>Ctrl+B</key><alt>F7</alt></item>
  <item name="TipOnly"><text>T</text><tip>Only a tip</tip></item>
  <item name="StatusOnly"><text>S</text><status>Only a status</status></item>
  <item name="EmptyKey"><text>E</text><key></key></item>
  <item name="Qualified:flat"><text>Q</text></item>
  <item name="Qualified"><text>Not this one</text></item>
  <item name="Mnemonic"><text>Cu&amp;t</text></item>
</messagescheme></ombrel>)";

TEST(OmbrelAction, CatalogueTexts)
{
    CatalogueScope scope(catalogue);
    struct Case {
        const char *name;
        QString text, menu, tip, status;
        QKeySequence key, alt;
    };
    // Constructor-given keys: Ctrl+Q primary, Ctrl+W secondary; the catalogue's win where it
    // has an entry, even an empty one.
    const Case cases[] = {
        {"Full", "Full text", "&Build", "Full tip", "Full status", QKeySequence("Ctrl+B"), QKeySequence("F7")},
        // No status: the tip becomes the status tip and the tool tip stays Qt's default.
        // No menu entry: the menu shows the text.
        {"TipOnly", "T", "T", "T", "Only a tip", QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W")},
        // A status without a tip: the tool tip is set null, so Qt's default (the text) shows.
        {"StatusOnly", "S", "S", "S", "Only a status", QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W")},
        {"EmptyKey", "E", "E", "E", "", QKeySequence(), QKeySequence("Ctrl+W")},
        // No entries: texts null, tip and keys as they were.
        {"Missing", "", "", "", "", QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W")},
        // The name is used as passed, colon and all.
        {"Qualified:flat", "Q", "Q", "Q", "", QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W")},
        // A text with a mnemonic and no menu entry: the menu marks the letter, tips drop it.
        {"Mnemonic", "Cu&t", "Cu&t", "Cut", "", QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QObject owner;
        OmbrelAction action(QString(), QString(), QKeySequence("Ctrl+Q"), QKeySequence("Ctrl+W"), &owner);
        action.initText(c.name);
        EXPECT_EQ(action.actionText(), c.text);
        EXPECT_EQ(action.menuText(), c.menu);
        EXPECT_EQ(action.toolTip(), c.tip);
        EXPECT_EQ(action.statusTip(), c.status);
        EXPECT_EQ(action.accel(), c.key);
        EXPECT_EQ(action.secondaryAccel(), c.alt);
    }
    // The usual constructor reads the entries and registers the action by its base name.
    QObject owner;
    OmbrelAction named(&owner, "Full");
    EXPECT_EQ(named.menuTemplate(), QStringLiteral("&Build%1"));
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Full")), &named);
    OmbrelAction qualified(&owner, "Qualified:flat");
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Qualified")), &qualified);
}

TEST(OmbrelAction, ShippedKeyTextsRoundTripThroughQt)
{
    // Every key text of the shipped definition must be one that Qt reads back to the same
    // text; one it cannot read would silently give a command no key.
    GUIBuilder builder;
    ASSERT_TRUE(builder.load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")));
    int keys = 0;
    QDomNodeList items = builder.document().elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QString name = items.at(i).toElement().attribute(QStringLiteral("name"));
        for (const char *suffix : {".key", ".alt"}) {
            const QString text = builder.message(name + QLatin1String(suffix));
            if (text.isEmpty())
                continue;
            ++keys;
            const QKeySequence sequence(text, QKeySequence::PortableText);
            EXPECT_FALSE(sequence.isEmpty()) << name.toStdString() << suffix;
            EXPECT_EQ(sequence.toString(QKeySequence::PortableText), text) << name.toStdString() << suffix;
        }
    }
    EXPECT_GT(keys, 0);
}

TEST(OmbrelAction, MenuTemplate)
{
    struct Case {
        const char *menuTemplate, *argument, *expected;
    };
    const Case cases[] = {
        {"Build%1", "Blinky", "Build Blinky"},
        {"Build%1", "", "Build"},
        {"Build%1", nullptr, "Build"},
        {"Build", "Blinky", "Build"},
        {"Download%1 now", "A B", "Download A B now"},
        {"build%1", "x", "build x"},
        {"Build%2", "x", "Build%2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuTemplate);
        EXPECT_EQ(OmbrelAction::realMenuText(QString::fromUtf8(c.menuTemplate), QString::fromUtf8(c.argument)),
                  QString::fromUtf8(c.expected));
    }
    QObject owner;
    // The texts constructor removes the marker; the argument fills it later.
    OmbrelAction action(QStringLiteral("Build"), QStringLiteral("Build%1"), QKeySequence(), &owner);
    EXPECT_EQ(action.menuText(), QStringLiteral("Build"));
    action.setArgument(QStringLiteral("Blinky"));
    EXPECT_EQ(action.menuText(), QStringLiteral("Build Blinky"));
    // A template whose filled text is the shown one does not set it again.
    QSignalSpy changed(&action, &QAction::changed);
    action.setMenuText(QStringLiteral("Build%1"));
    EXPECT_EQ(changed.count(), 0);
    action.setMenuText(QStringLiteral("Rebuild%1"));
    EXPECT_EQ(action.menuText(), QStringLiteral("Rebuild Blinky"));
    EXPECT_EQ(changed.count(), 1);
    // A template without the marker is shown as it is, and setArgument re-applies it.
    action.setMenuText(QStringLiteral("Clean"));
    action.setArgument(QStringLiteral("Other"));
    EXPECT_EQ(action.menuText(), QStringLiteral("Clean"));
}

TEST(OmbrelAction, SecondaryKeysNeedNoWidgetParent)
{
    // An action under a plain object, the first to set a secondary key: nothing to crash on;
    // the key waits for the key window and then gets one shortcut there.
    OmbrelAction::setSecondaryKeyWindow(nullptr);
    QObject owner;
    OmbrelAction action(QStringLiteral("A"), QStringLiteral("A"), QKeySequence(), QKeySequence("F5"), &owner);
    EXPECT_EQ(action.secondaryAccel(), QKeySequence("F5"));
    EXPECT_EQ(action.secondaryShortcut(), nullptr);
    QWidget window;
    OmbrelAction::setSecondaryKeyWindow(&window);
    ASSERT_NE(action.secondaryShortcut(), nullptr);
    EXPECT_EQ(action.secondaryShortcut()->parent(), &window);
    EXPECT_EQ(action.secondaryShortcut()->key(), QKeySequence("F5"));

    // Setting it twice leaves one shortcut; another action's lives beside it; an action under
    // a widget keeps its key on that widget's window.
    action.setSecondaryAccel(QKeySequence("F6"));
    OmbrelAction second(QStringLiteral("B"), QStringLiteral("B"), QKeySequence(), QKeySequence("F8"), &owner);
    QWidget other;
    auto *underWidget = new OmbrelAction(QStringLiteral("C"), QStringLiteral("C"), QKeySequence(),
                                         QKeySequence("F9"), &other);
    EXPECT_EQ(window.findChildren<QShortcut *>().size(), 2);
    EXPECT_EQ(action.secondaryShortcut()->key(), QKeySequence("F6"));
    EXPECT_EQ(underWidget->secondaryShortcut()->parent(), &other);
    // A dead action takes its shortcut with it.
    delete underWidget;
    EXPECT_TRUE(other.findChildren<QShortcut *>().isEmpty());
    // Menus show the primary key only.
    EXPECT_TRUE(action.shortcuts().isEmpty() || !action.shortcuts().contains(QKeySequence("F6")));
    OmbrelAction::setSecondaryKeyWindow(nullptr);
}

TEST(OmbrelAction, ActivationAndToggles)
{
    QObject owner;
    OmbrelAction plain(QStringLiteral("P"), QStringLiteral("P"), QKeySequence(), &owner);
    QSignalSpy activated(&plain, &OmbrelAction::activated);
    QSignalSpy triggered(&plain, &QAction::triggered);
    plain.activate();
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(triggered.count(), 1);
    // Qt's own trigger (menus, tool bars, primary keys, scripts through the named table).
    static_cast<QAction *>(&plain)->trigger();
    EXPECT_EQ(activated.count(), 2);
    plain.setEnabled(false);
    plain.activate();
    EXPECT_EQ(activated.count(), 2);

    // activate never toggles; a toggle action triggered by Qt switches and signals.
    OmbrelAction toggle(QStringLiteral("T"), QStringLiteral("T"), QKeySequence(), &owner, "Toggle", true);
    QSignalSpy toggleActivated(&toggle, &OmbrelAction::activated);
    toggle.activate();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggleActivated.count(), 0);
    toggle.trigger();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggleActivated.count(), 1);
}

QIcon squareIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

TEST(OmbrelAction, StripAndPanelButtonsFollowTheAction)
{
    QWidget window;
    auto *strip = new WidgetStrip(&window);
    auto *panel = new FluentPanel(QStringLiteral("Panel"), &window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(strip);
    column->addWidget(panel);
    OmbrelAction action(QStringLiteral("Go"), squareIcon(Qt::red), QStringLiteral("&Go"), QKeySequence(), &window,
                        "Go", true);
    QObject plain;
    OmbrelAction noIcon(QStringLiteral("Label"), QStringLiteral("Label"), QKeySequence(), &window, "NoIcon");

    ASSERT_TRUE(action.addTo(strip));
    ASSERT_TRUE(action.addTo(panel));
    ASSERT_TRUE(noIcon.addTo(strip));
    QToolButton *big = action.addWithLabelTo(panel, true);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->inherits("FluentToolButton"));
    QWidget other;
    EXPECT_EQ(action.addWithLabelTo(&other, false), nullptr);
    EXPECT_TRUE(other.actions().contains(&action));
    EXPECT_FALSE(action.addTo(nullptr));

    const QList<QToolButton *> places = action.places();
    ASSERT_EQ(places.size(), 3);
    auto *stripButton = qobject_cast<OmbrelToolButton *>(places[0]);
    ASSERT_NE(stripButton, nullptr);
    EXPECT_EQ(stripButton->objectName(), QStringLiteral("ToolButton-Go"));
    EXPECT_EQ(stripButton->size(), QSize(22, 22));
    EXPECT_EQ(places[1]->size(), QSize(22, 22));
    EXPECT_EQ(big->size(), QSize(60, 80));
    // Without an icon the strip gets a labelled button 24 high.
    ASSERT_EQ(noIcon.places().size(), 1);
    EXPECT_EQ(noIcon.places()[0]->height(), 24);
    EXPECT_EQ(noIcon.places()[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // State reaches every place, also when it is changed through plain QAction.
    QSignalSpy enableChanged(&action, &OmbrelAction::enableChanged);
    static_cast<QAction &>(action).setEnabled(false);
    EXPECT_EQ(enableChanged.count(), 1);
    action.setEnabled(false);
    EXPECT_EQ(enableChanged.count(), 1);
    for (QToolButton *button : action.places())
        EXPECT_FALSE(button->isEnabled());
    action.setEnabled(true);
    action.setOn(true);
    for (QToolButton *button : action.places())
        EXPECT_TRUE(button->isChecked());
    action.setToolTip(QStringLiteral("New tip"));
    EXPECT_EQ(stripButton->toolTip(), QStringLiteral("New tip"));
    // A button toggled by the user switches the action and the other places.
    places[1]->toggle();
    EXPECT_FALSE(action.isOn());
    EXPECT_FALSE(stripButton->isChecked());
    // Text changes wait for the next refresh.
    action.setActionText(QStringLiteral("Went"));
    EXPECT_EQ(places[1]->text(), QStringLiteral("Go"));
    action.setIconSet(squareIcon(Qt::blue));
    EXPECT_EQ(places[1]->text(), QStringLiteral("Went"));

    action.setOn(true);
    window.resize(window.sizeHint());
    renderToFile(&window, QStringLiteral("actions-strip-panel.png"));

    // A deleted button leaves the places; later updates skip it.
    delete stripButton;
    EXPECT_EQ(action.places().size(), 2);
    action.setEnabled(false);
    action.setBadgeText(QStringLiteral("3"));
    EXPECT_FALSE(action.badgePixmap().isNull());
    action.setBadgeText(QString());
    EXPECT_TRUE(action.badgePixmap().isNull());

    // A tool bar gets Qt's own button.
    QToolBar bar;
    EXPECT_TRUE(action.addTo(&bar));
    EXPECT_NE(bar.widgetForAction(&action), nullptr);
    EXPECT_EQ(action.places().size(), 2);
}

TEST(DeferredOmbrelAction, RunsAfterTheNestedLoopHasEnded)
{
    QObject owner;
    DeferredOmbrelAction action(QStringLiteral("Build"), QStringLiteral("Build"), QKeySequence(), &owner);
    QList<int> activatedLevels, deferredLevels;
    QObject::connect(&action, &OmbrelAction::activated, &owner,
                     [&] { activatedLevels.append(DeferredOmbrelAction::eventLoopLevel()); });
    QObject::connect(&action, &DeferredOmbrelAction::deferredActivated, &owner,
                     [&] { deferredLevels.append(DeferredOmbrelAction::eventLoopLevel()); });
    QEventLoop outer;
    QTimer::singleShot(0, &owner, [&] {
        // Inside the outer loop (level 1) a nested loop (a popup's or a dialog's) runs.
        QEventLoop nested;
        QTimer::singleShot(0, &owner, [&] {
            action.activate();
            action.activate();
            EXPECT_EQ(activatedLevels, (QList<int>{2, 2}));
            // Let the nested loop spin a few times before it ends.
            QTimer::singleShot(20, &nested, &QEventLoop::quit);
        });
        nested.exec();
        EXPECT_TRUE(deferredLevels.isEmpty());
        QTimer::singleShot(20, &outer, &QEventLoop::quit);
    });
    outer.exec();
    EXPECT_EQ(deferredLevels, (QList<int>{1, 1}));
}

struct WindowCall {
    QString operation;
    QWidget *window;
    bool operator==(const WindowCall &) const = default;
};

class RecordingWindows : public WindowManagement
{
public:
    void showWindow(QWidget *w) override { calls.append({QStringLiteral("show"), w}); }
    void hideWindow(QWidget *w) override { calls.append({QStringLiteral("hide"), w}); }
    void toggleWindow(QWidget *w) override { calls.append({QStringLiteral("toggle"), w}); }
    void focusWindow(QWidget *w) override { calls.append({QStringLiteral("focus"), w}); }
    QList<WindowCall> calls;
};

TEST(WindowAction, ForwardsItsWindowToTheMainWindow)
{
    QWidget shown, hidden;
    shown.show();
    QObject owner;
    WindowAction forShown(&owner, &shown), forHidden(&owner, &hidden);
    // Without a main window nothing happens.
    forShown.show();
    RecordingWindows windows;
    windowManagement = &windows;
    forShown.show();
    forShown.focus();
    forShown.hide();
    forShown.toggle();
    forShown.toggle(true);  // already visible: still shown
    forHidden.toggle(false); // already hidden: still hidden
    // A toggle command's toggled signal drives toggle(bool).
    QAction command(&owner);
    command.setCheckable(true);
    QObject::connect(&command, &QAction::toggled, &forHidden, qOverload<bool>(&WindowAction::toggle));
    command.setChecked(true);
    windowManagement = nullptr;
    const QList<WindowCall> expected = {
        {"show", &shown}, {"focus", &shown}, {"hide", &shown}, {"toggle", &shown},
        {"show", &shown}, {"hide", &hidden}, {"show", &hidden},
    };
    EXPECT_EQ(windows.calls, expected);
}

} // namespace
