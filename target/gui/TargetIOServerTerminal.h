// The IDE's console of the target program: the debug I/O server's output is shown in a text
// log, and what the user types or pastes is queued as the program's console input. Output that
// arrives while a line is being typed is shown above it; the typed text stays at the end.
#pragma once

#include "target/debugio/TargetIOServer.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/TextLogWidget.h"

#include <QStringList>

#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;

class TargetIOServerTerminal : public TextLogWidget, public TargetIOServerTerminalInterface
{
    Q_OBJECT

public:
    static constexpr const char *colorSettingName = "Debug Terminal/Use Window System Colors";

    explicit TargetIOServerTerminal(QWidget *parent = nullptr);
    ~TargetIOServerTerminal() override;

    // Typed or pasted text: each "\n" completes the line before it; the text is echoed.
    void input(const QString &text) override;
    void input(QChar c) { input(QString(c)); }
    // Deletes the last character of the line being typed; completed lines stay.
    void delInputChar();
    void clearInput();
    // The queue: complete lines, then the line being typed (always at least one string).
    const QStringList &inputQueue() const { return m_input; }
    EnvironmentPropertyValue *colorSetting() const { return m_colorSetting.get(); }

    void addContextMenuItems(OmbrelPopupMenu *menu) override;

    // The console interface of the debug I/O server.
    void addOutput(const QString &text) override;
    QString getInputLine() override;
    int inputLines() const override;
    QChar getInputChar() override;
    bool inputCharAvailable() const override;

public slots:
    void clear() override;
    void settingChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_input;
    std::unique_ptr<PropertyClass> m_colorClass;
    std::unique_ptr<EnvironmentPropertyValue> m_colorSetting;
};

// The dock window of the terminal ("&Debug Terminal" in the IDE).
class TargetIOServerWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    TargetIOServerWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TargetIOServerWindow() override;

    TargetIOServerTerminal *terminal() const { return m_terminal; }
    // Shown at the bottom in the "Debug" perspective, hidden at the bottom elsewhere.
    QString dockSite(const QString &perspective) const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TargetIOServerTerminal *m_terminal;
};
