// The dock window "Source Navigator": one symbol database of the active project and the
// projects it depends on, kept up to date by re-parsing the C and C++ files whose modification
// time is later than their last parse, shown as a symbol tree or as the project's files.
#pragma once

#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <memory>

class BuildLog;
class EnvironmentPropertyValue;
class OmbrelAction;
class OmbrelComboBox;
class ProjectElement;
class PropertyClass;
class SourceBrowserListView;

class SourceBrowserWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    // The log is added to the output window under the title "Source &Navigator"; the refresh
    // command is a child of `parent` (the main window).
    SourceBrowserWindow(const QString &title, const QPixmap &icon, const QString &windowName, QWidget *parent,
                        const QString &name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SourceBrowserWindow() override;

    SourceBrowserDatabase *database() const { return m_database.get(); }
    BuildLog *log() const { return m_log; }
    SourceBrowserListView *listView() const { return m_listView; }
    OmbrelComboBox *viewCombo() const { return m_viewCombo; }
    OmbrelAction *goToDefinitionAction() const { return m_goToDefinitionAction; }
    OmbrelAction *refreshAction() const { return m_refreshAction; }
    EnvironmentPropertyValue *viewSetting() const { return m_viewSetting.get(); }
    // True while the database is up to date with the project.
    bool isValid() const { return m_valid; }
    // Every file parsed by a refresh: its canonical path and the clock time of that parse.
    const QMap<QString, QDateTime> &parseTimes() const { return m_parseTimes; }

    // "*DockRightTop" in "Browse", "DockRightMiddle" elsewhere.
    QString dockSite(const QString &perspective) const override;

    // The stored view: the index of the setting's text among the three views, 0 for any other.
    int view() const;

    // Clears the list and, with an active project, lists its files.
    void setUpFiles();
    // One row per file element of the sibling chain from `first` and, depth first, below them;
    // a C or C++ source that changed since its last parse is parsed for its line counts.
    void populateFiles(ProjectElement *first);
    // True when the path was never parsed by a refresh, or was modified after that parse.
    bool parseRequired(const QString &path, const QDateTime &modified) const;

    // The three views, in the setting's order.
    static const QStringList &viewNames();

public slots:
    // Refreshes unless the database is up to date.
    void validate();
    // The database no longer matches the project: refreshes at once when the window is shown,
    // else at the next show or validate.
    void invalidate();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void validateIfShown();
    void setUpView();
    // Re-synchronises the database with the projects' files (headers first, then sources),
    // handling events between files, and rebuilds the tree.
    void refresh();
    void setView(int i);

private:
    class LogSink;

    void refreshOnce();
    // Handles pending events in the busy mode and restarts the clock since then.
    void letEventsIn();
    void parseGroup(const QStringList &paths, const QString &title);

    SourceBrowserListView *m_listView = nullptr;
    BuildLog *m_log = nullptr;
    std::unique_ptr<LogSink> m_logSink;
    std::unique_ptr<SourceBrowserDatabase> m_database;
    std::unique_ptr<SourceBrowserCParser> m_parser;
    OmbrelAction *m_goToDefinitionAction = nullptr;
    OmbrelAction *m_refreshAction = nullptr;
    std::unique_ptr<PropertyClass> m_viewClass;
    std::unique_ptr<EnvironmentPropertyValue> m_viewSetting;
    bool m_valid = false;
    QMap<QString, QDateTime> m_parseTimes;
    OmbrelComboBox *m_viewCombo = nullptr;
    // A refresh asked for while one processes events runs again after it instead of inside it.
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_viewPending = false;
    QElapsedTimer m_sinceEvents;
};

// The window the roster made (its row "SourceNavigatorWindow"), null before it is made and once it
// is gone.
SourceBrowserWindow *sourceBrowserWindow();
