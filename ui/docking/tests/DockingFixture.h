// The docking tests' main window: a fake of the main window's services, dock windows that
// answer the system's default layout, and the ten window groups laid out in splitters.
#pragma once

#include "properties/EnvironmentSettings.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

class OmbrelSplitter;
class WindowGroup;

namespace dravo::test {

// A dock window of a class of the default layout, with a caption and a line edit inside.
class LayoutDockWindow : public OmbrelDockWindow
{
    Q_OBJECT
public:
    LayoutDockWindow(const QString &windowClass, const QString &title, QWidget *parent);
    QString dockSite(const QString &perspective) const override;
    QString windowClass;
};

// Editors are widgets with the property "editor" set; "fileName", "modified" and "strip" give
// their file name, modified state and context strip.
class FakeDockingServices : public DockingWindowServices
{
public:
    QWidget *mainWindow() const override { return main; }
    QString activePerspective() const override { return perspective; }
    void setActivePerspective(const QString &p) override { perspective = p; }
    bool hasDockWindowList() const override { return listExists; }
    QList<OmbrelDockWindow *> dockWindowList() const override;
    bool isEditor(const QWidget *widget) const override;
    QString editorFileName(const QWidget *editor) const override;
    bool isEditorModified(const QWidget *editor) const override;
    void closeEditor(QWidget *editor) override;
    QString contextStripName(const QWidget *widget) const override;
    void updateGUI(QWidget *widget) override { lastUpdated = widget; }
    void splashMessage(const QString &text) override { splash << text; }
    void splashPixmap(const QPixmap &) override { ++pixmaps; }

    QPointer<QWidget> main;
    QString perspective = QStringLiteral("Welcome");
    bool listExists = true;
    QList<QPointer<OmbrelDockWindow>> windows;
    QStringList splash;
    int pixmaps = 0;
    QPointer<QWidget> lastUpdated;
    QList<QWidget *> closed;
};

// Settings in a temporary user directory, the fake services installed, and a main window.
class DockingFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Throws the settings away and makes them again from the same directory (as a restart
    // does), after the settings were saved; the windows and groups are made afresh.
    void restart();
    // Groups, the system's windows, and the main window shown.
    void buildMainWindow();
    // The ten groups in splitters ("Main Splitter" horizontal, with columns).
    void buildGroups();
    // One dock window of each class of the default layout (several watch, register and
    // memory windows with their numbered captions).
    void buildSystemWindows();
    LayoutDockWindow *addWindow(const QString &windowClass, const QString &title);
    // An editor widget hosted nowhere yet.
    QWidget *makeEditor(const QString &fileName);

    WindowGroup *group(const QString &name) const;
    OmbrelDockWindow *window(const QString &caption) const;
    // The "Hide"/"Show"/"Active" text and the host stored for a caption and perspective.
    QString storedState(const QString &caption, const QString &perspective) const;
    QString storedHost(const QString &caption, const QString &perspective) const;

    // Settings from the directory, and a main window with no windows yet.
    void startUp();

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    FakeDockingServices services;
    QWidget *main = nullptr;
    OmbrelSplitter *mainSplitter = nullptr;
};

} // namespace dravo::test
