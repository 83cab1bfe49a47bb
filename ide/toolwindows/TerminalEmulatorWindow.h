// The serial terminal dock window: a terminal widget on a serial port, configured by ten
// environment settings (changing one while connected reopens the port), with connect,
// disconnect and properties actions, setting actions, the control-byte menu and file sending.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class OmbrelAction;
class OmbrelPopupMenu;
class PropertyClass;
class PropertyValueList;
class SerialTerminalWidgetIOImplementation;
class TerminalWidget;
class QActionGroup;

// A control-byte button: its text centred over the whole button, no image.
class TextToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TextToolButton(QWidget *parent) : QToolButton(parent) {}
    int m_byte = 0;
};

class TerminalEmulatorWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    TerminalEmulatorWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                           const QString &helpAnchor, Qt::WindowFlags flags = {});
    // Closes the port.
    ~TerminalEmulatorWindow() override;

    QString dockSite(const QString &) const override { return QStringLiteral("DockBottom"); }

    TerminalWidget *terminalWidget() const { return m_terminalWidget; }
    SerialTerminalWidgetIOImplementation *io() const { return m_io; }
    PropertyValueList *propertyValues() const { return m_propertyValues; }
    EnvironmentPropertyValue *setting(int index) const { return m_values.at(size_t(index)).get(); }
    OmbrelAction *connectAction() const { return m_connectAction; }
    OmbrelAction *disconnectAction() const { return m_disconnectAction; }
    OmbrelAction *propertiesAction() const { return m_propertiesAction; }
    OmbrelPopupMenu *sendMenu() const { return m_sendMenu; }
    const std::vector<QActionGroup *> &actionGroups() const { return m_groups; }
    bool connected() const;
    // The context menu the window shows (the caller deletes it).
    OmbrelPopupMenu *makeContextMenu();

    // The settings in their order.
    enum Setting { LocalEcho, BackscrollLines, LineFeedOnCR, Port, BaudRate, StopBits, DataBits, Parity,
                   FlowControl, DTR, SettingCount };

    // Stand-in for the open-file dialog of "Send File" (tests and automated runs).
    static std::function<QString()> openFileDialog;

public slots:
    void connectPort();
    void disconnectPort();
    void settingChanged(const QString &key);
    void sendProperties();
    void properties();
    // Sends a whole file; a file that does not open, or bytes the port did not take, are
    // reported in a message box.
    void sendFile(const QString &fileName);

private slots:
    void sendByte(TextToolButton *button);
    void sendFile();
    void reportNotSent(int count);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void settingChanged();
    void updateActions();
    TextToolButton *mkToolButton(QWidget *panel, const QString &label);
    QString text(Setting s) const;

    TerminalWidget *m_terminalWidget = nullptr;
    SerialTerminalWidgetIOImplementation *m_io = nullptr;
    PropertyValueList *m_propertyValues = nullptr;
    OmbrelPopupMenu *m_sendMenu = nullptr;
    int m_nextByte = 0;
    OmbrelAction *m_connectAction = nullptr;
    OmbrelAction *m_disconnectAction = nullptr;
    OmbrelAction *m_propertiesAction = nullptr;
    std::vector<std::unique_ptr<PropertyClass>> m_classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> m_values;
    std::vector<QActionGroup *> m_groups;
    bool m_applying = false;
};
