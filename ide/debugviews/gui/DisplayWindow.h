// The base of the dock windows whose content is read from the debugger: they follow the main
// window's debug signals, refresh through update() at once when visible and otherwise when
// next shown, show why their list is empty, and offer Refresh (and Save To File and Export To
// Ombrel when they can render their content as text) in their context menu.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QStringList>

class OmbrelListView;
class OmbrelPopupMenu;
class ProjectElement;

class DisplayWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    DisplayWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &objectName, Qt::WindowFlags flags, bool followInvalidations);
    ~DisplayWindow() override;

    // The list view whose empty-list message carries the state texts, and the text shown while
    // the program is stopped; shows "No target connection" at once.
    void setControlledListView(OmbrelListView *view, const QString &stoppedMessage);
    OmbrelListView *controlledListView() const { return m_controlledListView; }
    bool isValid() const { return m_valid; }

    // The base body sets the state text by the connection and the debug state.
    virtual void update() = 0;
    virtual bool canformat() { return false; }
    virtual QStringList format() { return {}; }
    virtual void addClientMenuEntries(OmbrelPopupMenu *) {}
    // The context menu as it would be shown (the caller owns it).
    OmbrelPopupMenu *buildContextMenu();

public Q_SLOTS:
    void invalidate();
    virtual void onConnect();
    virtual void onDisconnect();
    virtual void start(ProjectElement *project, const QString &configuration);
    virtual void reset();
    virtual void targetExecuting();
    void refresh();
    void saveToFile();
    // Writes the format() lines to the file; false when it cannot be written.
    bool saveToFile(const QString &fileName);
    void exportToOmbrel();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void setStateText(const QString &text);

private:
    bool m_valid = true;
    OmbrelListView *m_controlledListView = nullptr;
    QString m_stoppedMessage;
};
