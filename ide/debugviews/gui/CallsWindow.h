// The call stack window: one row per frame of the stopped program, the outermost at the top
// and the current execution point at the bottom; switches the debug views to a frame, opens
// its source line and toggles a breakpoint there.
#pragma once

#include "ide/debugviews/CallStackRows.h"
#include "ide/debugviews/gui/DisplayWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class OmbrelAction;

class CallStackItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 22;

    CallStackItem(QTreeWidget *list, QTreeWidgetItem *after, int index);

    // The frame index (0 innermost).
    int rtti() const { return m_row.index; }
    const CallStackRow &row() const { return m_row; }
    bool isActive() const { return m_active; }
    void setActive(bool on);
    // The address, function (with the parameters, asked of the debugger each time) and file.
    QString displayText(int column) const override;
    QVariant data(int column, int role) const override;
    QPixmap indicator() const;
    void goToSource();
    void toggleBreakpoint();

private:
    CallStackRow m_row;
    bool m_active = false;
};

class CallsWindow : public DisplayWindow
{
    Q_OBJECT

public:
    CallsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void setCall(int index);
    void clear();
    OmbrelListView *list() const { return m_list; }
    OmbrelAction *goToSourceAction() const { return m_goToSource; }
    OmbrelAction *switchToFrameAction() const { return m_switchToFrame; }
    CallStackItem *currentRow() const;
    // The row menu as it would be shown (the caller owns it), null without a row.
    OmbrelPopupMenu *buildRowMenu(QTreeWidgetItem *item);

public Q_SLOTS:
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void refreshBreakpoints();
    void switchToFrame();
    void goToSource();
    void toggleBreakpoint();
    void setUpColumns();
    void settingChanged(const QString &key);

private:
    OmbrelAction *m_goToSource;
    OmbrelAction *m_switchToFrame;
    OmbrelListView *m_list;
};
