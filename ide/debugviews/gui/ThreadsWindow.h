// The threads window: the threads of the program under the debugger as the project's threads
// script reads them from the kernel's records; switching to a thread makes the debugger unwind
// its call stack from the thread's saved registers, and every other debug view follows.
#pragma once

#include "ide/debugviews/ThreadRows.h"
#include "ide/debugviews/gui/DisplayWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <functional>

class DebugViewsHost;
class OmbrelAction;
class ThreadsWindow;

// One row of the list over a row of the model.
class ThreadsWindowListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 0x118;
    ThreadsWindowListViewItem(QTreeWidget *view, ThreadRow *row, const ThreadRows &model);
    ThreadsWindowListViewItem(QTreeWidgetItem *parent, ThreadRow *row, const ThreadRows &model);
    ThreadRow *row() const { return m_row; }
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

private:
    void setUp();
    ThreadRow *m_row;
    const ThreadRows &m_model;
};

class ThreadsWindow : public DisplayWindow
{
    Q_OBJECT

public:
    // host: the main window's services (null: the installed one).
    ThreadsWindow(QWidget *parent, DebugViewsHost *host = nullptr);
    ~ThreadsWindow() override;

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void addClientMenuEntries(OmbrelPopupMenu *menu) override;

    OmbrelListView *list() const { return m_list; }
    ThreadRows &model() { return m_model; }
    QString scriptPath() const { return m_scriptPath; }
    // Which script start() found for the project ("Threads Script" file of the configuration,
    // else the file named threads.js); replaceable where no project system runs.
    std::function<QString(ProjectElement *project, const QString &configuration)> findScript;
    OmbrelAction *reloadAction() const { return m_reload; }
    OmbrelAction *refreshAction() const { return m_refresh; }
    OmbrelAction *editScriptAction() const { return m_editScript; }
    bool isSelectedItem(const ThreadsWindowListViewItem *item) const;

public Q_SLOTS:
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void refresh();
    void reload();
    void switchToThread();
    void editScript();

private:
    DebugViewsHost *host() const;
    QString settingExpression() const;
    void loadScript();
    // The list again from the model (after every run of the script).
    void rebuild();

    DebugViewsHost *m_host;
    ThreadRows m_model;
    OmbrelListView *m_list = nullptr;
    QString m_scriptPath;
    OmbrelAction *m_reload = nullptr;
    OmbrelAction *m_refresh = nullptr;
    OmbrelAction *m_editScript = nullptr;
    bool m_viewsUpdate = true;
};
