// The immediate window: a console in which each entered line is evaluated by the debugger in
// the selected frame and its value (or the parser's message) written below it.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/ConsoleWidget.h"

class OmbrelPopupMenu;

class DebugImmediateWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    DebugImmediateWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DebugImmediateWindow() override;

    QString dockSite(const QString &perspective) const override;
    void append(const QString &text);
    ConsoleWidget *console() const { return m_console; }
    // The context menu as it would be shown (the caller owns it).
    OmbrelPopupMenu *buildContextMenu();

protected Q_SLOTS:
    void inputReady(const QString &line);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ConsoleWidget *m_console;
};
