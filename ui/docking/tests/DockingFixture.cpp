/*
 * Sets up a plain main window, its settings and a simple set of docking services for the docking
 * tests to run against. SetUp makes only the bare main window; a test then calls
 * buildMainWindow(), or the steps inside it, to add the splitters, groups and dock windows. The
 * services answer from the list of windows the fixture fills and from dynamic properties set on
 * widgets. restart() plays the end and new start of a session: it throws the window away, saves
 * the settings and loads them again from the same user directory, after which the test has to
 * build the window anew.
 */
#include "ui/docking/tests/DockingFixture.h"

#include "foundation/Settings.h"
#include "foundation/UserData.h"
#include "ui/docking/docking/DefaultLayout.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace dravo::test {

// The object name comes from the class alone, so "WatchWindow" gives "$ide_watchwindow" for each
// of the numbered Watch windows. The line edit gives the window something that can take the focus.
LayoutDockWindow::LayoutDockWindow(const QString &windowClass_, const QString &title, QWidget *parent)
    : OmbrelDockWindow(title, QPixmap(), windowClass_, parent, QStringLiteral("$ide_") + windowClass_.toLower())
    , windowClass(windowClass_)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    frameLayout()->addWidget(edit);
}

QString LayoutDockWindow::dockSite(const QString &perspective) const
{
    // The caption is passed along with the class because numbered windows share a class.
    return DefaultLayout::dockSite(windowClass, caption(), perspective);
}

QList<OmbrelDockWindow *> FakeDockingServices::dockWindowList() const
{
    QList<OmbrelDockWindow *> list;
    for (const auto &w : windows) {
        // Entries without a window are left out, so callers can use each pointer in the result
        // directly.
        if (w)
            list << w.data();
    }
    return list;
}

bool FakeDockingServices::isEditor(const QWidget *widget) const
{
    // A property that was never set reads as false, so an ordinary widget is not an editor until
    // it is marked as one.
    return widget->property("editor").toBool();
}

QString FakeDockingServices::editorFileName(const QWidget *editor) const
{
    return editor->property("fileName").toString();
}

bool FakeDockingServices::isEditorModified(const QWidget *editor) const
{
    return editor->property("modified").toBool();
}

void FakeDockingServices::closeEditor(QWidget *editor)
{
    // The editor is only noted down, not closed or deleted, so a test can still look at it
    // afterwards.
    closed << editor;
}

QString FakeDockingServices::contextStripName(const QWidget *widget) const
{
    return widget->property("strip").toString();
}

void DockingFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    // The user directory is set outside startUp(), which restart() calls too: a restarted session
    // must find the files of the one before.
    startUp();
    dockingWindowServices = &services;
}

void DockingFixture::startUp()
{
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    main = new QWidget;
    main->setObjectName(QStringLiteral("MainWindow"));
    main->resize(1200, 800);
    services.main = main;
    services.windows.clear();
    services.perspective = QStringLiteral("Welcome");
}

void DockingFixture::buildMainWindow()
{
    buildGroups();
    buildSystemWindows();
    main->show();
}

void DockingFixture::TearDown()
{
    // The main window goes first and takes its child windows and groups with it while the settings
    // and services still exist. The settings are released only after WindowGroup has let go of its
    // own.
    delete main;
    main = nullptr;
    WindowGroup::forgetSettings();
    dockingWindowServices = nullptr;
    environment = nullptr;
    settings.reset();
    setRootUserDataDir(QString());
}

void DockingFixture::restart()
{
    delete main;
    WindowGroup::forgetSettings();
    // Saving has to come before the reset, because the object made in startUp() knows only what
    // was written to disk.
    settings->saveSettings();
    environment = nullptr;
    settings.reset();
    startUp();
}

void DockingFixture::buildGroups()
{
    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    mainSplitter = new OmbrelSplitter({0.25f, 0.5f, 0.25f}, Qt::Horizontal, main, "Main Splitter");
    layout->addWidget(mainSplitter);
    auto *left = new OmbrelSplitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Left Splitter");
    auto *centre = new OmbrelSplitter({0.7f, 0.3f}, Qt::Vertical, mainSplitter, "Centre Splitter");
    auto *edit = new OmbrelSplitter({0.5f, 0.5f}, Qt::Horizontal, centre, "Edit Splitter");
    auto *bottom = new OmbrelSplitter({0.5f, 0.5f}, Qt::Horizontal, centre, "Bottom Splitter");
    auto *right = new OmbrelSplitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Right Splitter");
    // This list runs in step with WindowGroup::mainWindowGroups(): three groups on the left, two
    // for editing, two at the bottom and three on the right. There must be no more than these ten
    // groups, and a change of order there needs the same change here.
    QWidget *parents[] = {left, left, left, edit, edit, bottom, bottom, right, right, right};
    int i = 0;
    for (const auto &[name, title] : WindowGroup::mainWindowGroups()) {
        auto *g = new WindowGroup(parents[i++], name, title);
        static_cast<QSplitter *>(g->parentWidget())->addWidget(g);
    }
}

LayoutDockWindow *DockingFixture::addWindow(const QString &windowClass, const QString &title)
{
    auto *w = new LayoutDockWindow(windowClass, title, main);
    services.windows << w;
    return w;
}

void DockingFixture::buildSystemWindows()
{
    for (const DefaultLayout::Row &row : DefaultLayout::rows()) {
        const QString cls = QString::fromLatin1(row.windowClass);
        // Drops the six letters of "Window", so "WatchWindow" becomes "Watch" and its four windows
        // are titled "Watch &1" to "Watch &4". The ampersand is gone from the caption, which is
        // what window() compares.
        const QString stem = cls.endsWith(QLatin1String("Window")) ? cls.chopped(6) : cls;
        if (cls == QLatin1String("WatchWindow") || cls == QLatin1String("MemoryWindow")) {
            for (int n = 1; n <= 4; ++n)
                addWindow(cls, QStringLiteral("%1 &%2").arg(stem).arg(n));
        } else if (cls == QLatin1String("RegistersWindow")) {
            for (int n = 1; n <= 4; ++n)
                addWindow(cls, QStringLiteral("Registers &%1").arg(n));
        } else {
            addWindow(cls, u'&' + stem);
        }
    }
}

QWidget *DockingFixture::makeEditor(const QString &fileName)
{
    // The editor is a hidden child of the main window and belongs to no group yet. Its title is
    // the part after the last slash, so "src/main.c" shows as "main.c".
    auto *editor = new QLineEdit(main);
    editor->setProperty("editor", true);
    editor->setProperty("fileName", fileName);
    editor->setWindowTitle(fileName.section(u'/', -1));
    editor->hide();
    return editor;
}

WindowGroup *DockingFixture::group(const QString &name) const
{
    return WindowGroup::group(name);
}

OmbrelDockWindow *DockingFixture::window(const QString &caption) const
{
    // The first window with the caption wins, and null comes back when there is none. Captions
    // have no ampersand, so ask for "Watch 1", not "Watch &1".
    for (OmbrelDockWindow *w : services.dockWindowList()) {
        if (w->caption() == caption)
            return w;
    }
    return nullptr;
}

QString DockingFixture::storedState(const QString &caption, const QString &perspective) const
{
    // Reads the stored entry itself and not the window's live state, for example
    // "Environment/Watch 1/Perspectives/Debug/State".
    return settings->getSettings(1)->readEntry(
        QStringLiteral("Environment/%1/Perspectives/%2/State").arg(caption, perspective));
}

QString DockingFixture::storedHost(const QString &caption, const QString &perspective) const
{
    return settings->getSettings(1)->readEntry(
        QStringLiteral("Environment/%1/Perspectives/%2/Dock Site Host").arg(caption, perspective));
}

} // namespace dravo::test
