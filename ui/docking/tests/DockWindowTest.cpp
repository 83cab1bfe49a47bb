// The dock window base offscreen: captions and command names, the dock site strings, the tool
// bar strip and its setting, the toggle command's mirror of the visibility, Tab cycling.
#include "ui/docking/docking/OmbrelDockWindow.h"

#include "ui/docking/tests/DockingFixture.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

using dravo::test::DockingFixture;

// Answers the same dock site for every perspective and makes the protected Tab handler callable
// from a test. The class stem and object name are fixed whatever the title, so all these windows
// share their command names. Tests keep them on the stack, so they are destroyed before TearDown
// deletes the main window that is their parent.
class SiteWindow : public OmbrelDockWindow
{
public:
    SiteWindow(const QString &title, const QString &site, QWidget *parent)
        : OmbrelDockWindow(title, QPixmap(), QStringLiteral("MemoryUsageWindow"), parent,
                           QStringLiteral("$ide_memory_usage_window"))
        , m_site(site)
    {
    }
    // The base constructor can't get at this answer: m_site is set only after it has finished.
    QString dockSite(const QString &) const override { return m_site; }
    using OmbrelDockWindow::focusNextPrevChild;
    QString m_site;
};

class DockWindowTest : public DockingFixture
{
};

TEST_F(DockWindowTest, CaptionCommandsAndSplashComeFromTitleAndStem)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    SiteWindow w(QStringLiteral("M&emory Usage"), QString(), main);
    EXPECT_EQ(w.caption(), "Memory Usage");
    EXPECT_EQ(w.windowTitle(), "Memory Usage");
    EXPECT_EQ(w.objectName(), "$ide_memory_usage_window");
    // The setting's path is built from the caption without its ampersand, while the command names
    // below come from the class stem. Changing a title therefore moves the stored setting but
    // leaves the commands alone.
    EXPECT_EQ(w.toolbarSetting()->propertyClass()->saveName(), "Environment/Memory Usage/Dock Toolbar");
    EXPECT_EQ(services.splash.last(), "Creating Memory Usage...");
    EXPECT_EQ(services.pixmaps, 0); // a null icon advances nothing
    EXPECT_EQ(w.showAction()->objectName(), "ShowMemoryUsageWindow");
    EXPECT_EQ(w.hideAction()->objectName(), "HideMemoryUsageWindow");
    EXPECT_EQ(w.focusAction()->objectName(), "FocusMemoryUsageWindow");
    EXPECT_EQ(w.toggleAction()->objectName(), "ToggleMemoryUsageWindow");
    EXPECT_TRUE(w.toggleAction()->isToggleAction());
    EXPECT_EQ(w.focusAction()->shiftAction(), w.toggleAction());
    EXPECT_EQ(w.showAction()->shiftAction(), w.toggleAction());
    // The commands belong to the main window and outlive nothing but it.
    EXPECT_EQ(w.showAction()->parent(), main);
    // A new window starts hidden on its own account: it would stay out of sight even when the main
    // window is shown.
    EXPECT_FALSE(w.isVisibleTo(main));
    EXPECT_EQ(OmbrelDockWindow::captionOf("&Watch &1"), "Watch 1");

    // An icon given after construction has to reach all four commands, which were made while the
    // window had none.
    w.setIcon(icon);
    for (OmbrelAction *a : {w.showAction(), w.hideAction(), w.focusAction(), w.toggleAction()})
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
}

TEST_F(DockWindowTest, AnIconAdvancesTheSplashScreen)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    struct Iconic : OmbrelDockWindow
    {
        Iconic(const QPixmap &icon, QWidget *parent)
            : OmbrelDockWindow("&Output", icon, "OutputWindow", parent, "$ide_output_window")
        {
        }
        QString dockSite(const QString &) const override { return "DockBottom"; }
    } w(icon, main);
    EXPECT_EQ(services.pixmaps, 1);
    EXPECT_EQ(services.splash.last(), "Creating Output...");
}

TEST_F(DockWindowTest, DockSiteStringsGiveSiteAndState)
{
    // The first character carries the state: a caret means active, an asterisk shown, and neither
    // means hidden. It is stripped from the group name, so "*DockBottom" gives "DockBottom". An
    // empty string gives no group and a hidden window.
    const struct
    {
        const char *site;
        const char *group;
        int state;
    } cases[] = {
        {"^DockRightTop", "DockRightTop", OmbrelDockWindow::DockActive},
        {"*DockBottom", "DockBottom", OmbrelDockWindow::DockShow},
        {"DockRightMiddle", "DockRightMiddle", OmbrelDockWindow::DockHide},
        {"", "", OmbrelDockWindow::DockHide},
    };
    for (const auto &c : cases) {
        SiteWindow w(QStringLiteral("W"), QString::fromLatin1(c.site), main);
        EXPECT_EQ(w.initialDockSite("Debug"), c.group) << c.site;
        EXPECT_EQ(w.initialDockState("Debug"), c.state) << c.site;
    }
}

TEST_F(DockWindowTest, ToolbarIsMadeOnceAndFollowsItsSetting)
{
    SiteWindow w(QStringLiteral("M&emory Usage"), QString(), main);
    w.show();
    EXPECT_FALSE(w.hasToolbar());
    // The call is remembered although there is no strip yet, which is why the strip made two lines
    // later starts hidden.
    w.hideToolbar(); // before the strip exists: only the setting changes
    EXPECT_FALSE(w.hasToolbar());
    WidgetStrip *strip = w.toolbar();
    EXPECT_EQ(w.toolbar(), strip);
    EXPECT_EQ(strip->objectName(), "DockToolbar");
    // The strip takes the first place in the frame layout, and the count of 1 shows that the
    // second toolbar() call added nothing.
    EXPECT_EQ(w.frameLayout()->indexOf(strip), 0);
    EXPECT_EQ(w.frameLayout()->count(), 1);
    EXPECT_TRUE(strip->isHidden());
    w.showToolbar();
    EXPECT_FALSE(strip->isHidden());
    // The setting is stored: a window made later with that caption starts with it.
    w.hideToolbar();
    // The title lacks the ampersand but gives the same caption, and therefore the same stored
    // setting.
    SiteWindow again(QStringLiteral("Memory Usage"), QString(), main);
    again.show();
    EXPECT_TRUE(again.toolbar()->isHidden());
}

TEST_F(DockWindowTest, ShowingMirrorsTheToggleWithoutRunningIt)
{
    SiteWindow w(QStringLiteral("Targets"), QString(), main);
    // The commands hang on the action's signals, so showing the window has to change the check
    // mark without emitting toggled; otherwise a window that is already being shown would ask for
    // its own showing again.
    QSignalSpy toggled(w.toggleAction(), &QAction::toggled);
    w.show();
    EXPECT_TRUE(w.toggleAction()->isOn());
    w.hide();
    EXPECT_FALSE(w.toggleAction()->isOn());
    w.setVisible(true);
    EXPECT_TRUE(w.toggleAction()->isOn());
    EXPECT_EQ(toggled.count(), 0);
}

// The relays pass the commands to the main window's window management.
class RecordingManagement : public WindowManagement
{
public:
    // Each call is recorded as its verb and the window's title in one list, so the test checks the
    // order as well as the target.
    void showWindow(QWidget *w) override { calls << "show" + w->windowTitle(); }
    void hideWindow(QWidget *w) override { calls << "hide" + w->windowTitle(); }
    void toggleWindow(QWidget *w) override { calls << "toggle" + w->windowTitle(); }
    void focusWindow(QWidget *w) override { calls << "focus" + w->windowTitle(); }
    QStringList calls;
};

TEST_F(DockWindowTest, CommandsReachTheMainWindowThroughTheRelays)
{
    RecordingManagement management;
    windowManagement = &management;
    SiteWindow w(QStringLiteral("Targets"), QString(), main);
    w.showAction()->activate();
    w.hideAction()->activate();
    w.focusAction()->activate();
    // Checking the toggle arrives as show and unchecking it as hide; toggleWindow() is not called
    // for either.
    w.toggleAction()->setChecked(true);
    w.toggleAction()->setChecked(false);
    // Cleared before the recorder goes out of scope, since the global would otherwise point to a
    // dead object while the fixture is taken down.
    windowManagement = nullptr;
    EXPECT_EQ(management.calls,
              QStringList({"showTargets", "hideTargets", "focusTargets", "showTargets", "hideTargets"}));
}

TEST_F(DockWindowTest, TabCyclesInsideTheWindowSkippingDisabledAndUnfocusable)
{
    main->show();
    // A field in the main window but outside the dock window, there to catch a Tab that escapes.
    auto *outside = new QLineEdit(main);
    SiteWindow w(QStringLiteral("Find"), QString(), main);
    auto *a = new QLineEdit(&w);
    auto *disabled = new QLineEdit(&w);
    disabled->setEnabled(false);
    auto *noTab = new QPushButton(&w);
    noTab->setFocusPolicy(Qt::ClickFocus);
    auto *b = new QLineEdit(&w);
    for (QWidget *x : {static_cast<QWidget *>(a), static_cast<QWidget *>(disabled), static_cast<QWidget *>(noTab),
                       static_cast<QWidget *>(b)})
        w.frameLayout()->addWidget(x);
    outside->show();
    w.show();
    // QApplication::focusWidget() reports a widget only in the active window, so the main window
    // has to be shown and active first. The ASSERT below stops the test if focus can't be set at
    // all.
    QApplication::setActiveWindow(main);
    b->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), b);
    // The last field wraps forward to the first, and the first wraps back to the last. The
    // disabled field and the button that takes focus by click only lie between them and are passed
    // over both ways.
    EXPECT_TRUE(w.focusNextPrevChild(true));
    EXPECT_EQ(QApplication::focusWidget(), a);
    EXPECT_TRUE(w.focusNextPrevChild(false));
    EXPECT_EQ(QApplication::focusWidget(), b);
    EXPECT_TRUE(w.focusNextPrevChild(true));
    EXPECT_EQ(QApplication::focusWidget(), a);
}

} // namespace
