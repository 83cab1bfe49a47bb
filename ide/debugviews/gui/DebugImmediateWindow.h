// The immediate window: a console in which each entered line is evaluated by the debugger in
// the selected frame and its value (or the parser's message) written below it.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class TextLogWidget;
class OmbrelPopupMenu;

// The console: the log of what was entered and answered, and an input line after a prompt
// with its history (Up and Down).
class DebugConsole : public QWidget
{
    Q_OBJECT

public:
    explicit DebugConsole(QWidget *parent = nullptr);
    TextLogWidget *log() const { return m_log; }
    QLineEdit *input() const { return m_input; }
    const QStringList &history() const { return m_history; }
    void startInput(const QString &prompt);
    void append(const QString &text);
    // The history as a submenu of the menu; an entry puts its text into the input line.
    void addHistoryMenu(OmbrelPopupMenu *menu);

Q_SIGNALS:
    void inputReady(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter();

    TextLogWidget *m_log;
    QLabel *m_prompt;
    QLineEdit *m_input;
    QStringList m_history;
    int m_historyPosition = 0;
};

class DebugImmediateWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    DebugImmediateWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DebugImmediateWindow() override;

    QString dockSite(const QString &perspective) const override;
    void append(const QString &text);
    DebugConsole *console() const { return m_console; }
    // The context menu as it would be shown (the caller owns it).
    OmbrelPopupMenu *buildContextMenu();

protected Q_SLOTS:
    void inputReady(const QString &line);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    DebugConsole *m_console;
};
