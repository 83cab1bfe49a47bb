/*
 * Joins a terminal view, a serial device and a set of environment settings in one dock window. A
 * changed setting reaches settingChanged, which copies the stored values into the device object
 * and the view and reopens the port if it was open. Typed and received data pass through the
 * terminal widget, while control bytes and files go straight to the device. The constructor must
 * make the settings, actions, widget, device and send menu before it first calls settingChanged,
 * which uses them all. updateActions then keeps the actions and the send menu in line with the
 * port.
 */
#include "ide/toolwindows/TerminalEmulatorWindow.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/toolwindows/TerminalWidget.h"
#include "ide/toolwindows/core/SerialTerminalWidgetIOImplementation.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/WindowSelector.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidgetAction>

std::function<QString()> TerminalEmulatorWindow::openFileDialog;

namespace {

// A getter that gives no pixmap leaves the action with an empty icon.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// The index is the byte value: entry 9 is TAB and entry 27 is ESC. The buttons are numbered in the
// order they are made, so a name out of place here would label the wrong byte.
const char *const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

} // namespace

TerminalEmulatorWindow::TerminalEmulatorWindow(const QString &title, const QPixmap &icon, const QString &name,
                                               QWidget *parent, const QString &helpAnchor, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, helpAnchor, flags)
{
    m_propertyValues = new PropertyValueList(false);
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this,
                qOverload<const QString &>(&TerminalEmulatorWindow::settingChanged));

    const QString page = QStringLiteral("Windows");
    const QString group = QStringLiteral("Terminal Emulator Options");
    // A value's index in m_values is its number in the Setting enum, so the calls below must keep
    // the enum's order: the fifth one, for the baud rate, is found by setting(BaudRate), which is
    // 4. m_classes and m_values own the objects; the property list and the registration get plain
    // pointers.
    auto add = [&](PropertyClass *c) {
        m_classes.emplace_back(c);
        auto *value = new EnvironmentPropertyValue(c, EnvironmentPropertyValue::ProductScope);
        m_values.emplace_back(value);
        m_propertyValues->appendUnique(value);
        EnvironmentSettings::registerProperty(page, value);
    };
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Local Echo"), PropertyClass::Boolean, page, group,
                          tr("Local Echo"), tr("Displays every character typed before sending to the remote computer."),
                          QStringLiteral("")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Backscroll Buffer Lines"), PropertyClass::IntegerRange, 0,
                          10000, page, group, tr("Backscroll Buffer Lines"),
                          tr("The number of lines you can see when you scroll backward."), 500));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Line Feed On Carriage Return"), page, group,
                          tr("Line Feed On Carriage Return"),
                          tr("Append a line feed character when a carriage return character is received."), false));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Port"), PropertyClass::String, page, group,
                          tr("Port"),
                          tr("The communications port to use. On Windows this refers to the communication port name, "
                             "e.g. COM1, COM2, etc. On Linux this refers to the path to the serial port device driver, "
                             "e.g. /dev/ttyS0, /dev/ttyS1, etc."),
                          QStringLiteral("/dev/ttya")));
    // The choices are texts that settingChanged translates. A rate added here but missing from the
    // table there would be set as 9600, while the summary in the connect action showed the new
    // one.
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Baud Rate"), PropertyClass::Enumeration,
                          {"115200", "57600", "38400", "19200", "14400", "9600", "4800", "2400", "1200", "600", "300",
                           "110"},
                          page, group, tr("Baud Rate"), tr("Baud rate used when transmitting and receiving data."),
                          QStringLiteral("9600")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Stop Bits"), PropertyClass::Enumeration,
                          {"1", "1.5", "2"}, page, group, tr("Stop Bits"),
                          tr("Number of stop bits to use when transmitting data."), QStringLiteral("1")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Data Bits"), PropertyClass::Enumeration,
                          {"5", "6", "7", "8"}, page, group, tr("Data Bits"),
                          tr("Number of data bits to use when transmitting and receiving data."), QStringLiteral("8")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Parity"), PropertyClass::Enumeration,
                          {"None", "Odd", "Even"}, page, group, tr("Parity"),
                          tr("Parity used when transmitting and receiving data."), QStringLiteral("None")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/Flow Control"), PropertyClass::Enumeration,
                          {"None", "Xon/Xoff", "Hardware"}, page, group, tr("Flow Control"),
                          tr("The flow control method to use."), QStringLiteral("None")));
    add(new PropertyClass(QStringLiteral("Terminal Emulator/Communications/DTR"), page, group, tr("Set DTR"),
                          tr("Set the DTR signal."), true));

    QObject *actionParent = parent ? static_cast<QObject *>(parent) : this;
    m_connectAction = new OmbrelAction(tr("Connect Port"), QIcon(image(getTerminalConnectPixmap)), tr("&Connect%1"),
                                       QKeySequence(), actionParent, "TerminalEmulatorConnect");
    m_connectAction->setStatusTip(tr("Connects the terminal emulator to the communication port."));
    m_disconnectAction = new OmbrelAction(tr("Disconnect Port"), QIcon(image(getTerminalDisconnectPixmap)),
                                          tr("&Disconnect"), QKeySequence(), actionParent, "TerminalEmulatorDisconnect");
    m_disconnectAction->setStatusTip(tr("Disconnects the terminal emulator from the communication port."));
    m_propertiesAction = new OmbrelAction(tr("Properties"), QIcon(image(getViewPropertiesPixmap)), tr("Pr&operties"),
                                          QKeySequence(), actionParent, "TerminalEmulatorProperties");
    m_propertiesAction->setStatusTip(tr("Displays the terminal emulator properties"));
    connect(m_connectAction, &QAction::triggered, this, &TerminalEmulatorWindow::connectPort);
    connect(m_disconnectAction, &QAction::triggered, this, &TerminalEmulatorWindow::disconnectPort);
    connect(m_propertiesAction, &QAction::triggered, this, &TerminalEmulatorWindow::properties);

    struct GroupSpec
    {
        Setting setting;
        const char *namePattern;
        const char *tipPattern;
    };
    const GroupSpec groups[] = {
        {BaudRate, "TerminalEmulator%1Baud", "Sets the terminal emulator to %1 baud"},
        {Parity, "TerminalEmulator%1Parity", "Sets the terminal emulator to %1 parity"},
        {DataBits, "TerminalEmulator%1DataBits", "Sets the terminal emulator to %1 data bits"},
        {StopBits, "TerminalEmulator%1StopBits", "Sets the terminal emulator to %1 stop bits"},
    };
    for (const GroupSpec &g : groups) {
        auto *actionGroup = new QActionGroup(actionParent);
        actionGroup->setExclusive(true);
        EnvironmentPropertyValue *value = setting(g.setting);
        for (const QString &choice : value->propertyClass()->enumerates()) {
            // Only the object name and the tip use the word No: the choice None gives
            // TerminalEmulatorNoParity and "to no parity", while the value and the visible text
            // stay None.
            const QString word = g.setting == Parity && choice == QLatin1String("None") ? QStringLiteral("No") : choice;
            const QByteArray objectName = QString::fromLatin1(g.namePattern).arg(word).toLatin1();
            auto *action = new PropertyValueAction(value, choice, choice, choice, QKeySequence(), actionGroup,
                                                   objectName.constData());
            action->setCheckable(true);
            action->setText(choice);
            action->setStatusTip(QString::fromLatin1(g.tipPattern)
                                     .arg(g.setting == Parity ? word.toLower() : choice));
            actionGroup->addAction(action);
        }
        // The groups follow the table above (baud rate, parity, data bits, stop bits), not the
        // Setting enum, so a Setting is no index into actionGroups().
        m_groups.push_back(actionGroup);
    }

    m_connectAction->addTo(toolbar());
    m_disconnectAction->addTo(toolbar());
    toolbar()->addSeparator();
    m_propertiesAction->addTo(toolbar());

    m_terminalWidget = new TerminalWidget(this);
    m_terminalWidget->setFrameStyle(0);
    frameLayout()->addWidget(m_terminalWidget, 100);
    // Focus given to the window or its toolbar goes on to the terminal, so that typed keys reach
    // its keyPressEvent.
    setFocusProxy(m_terminalWidget);
    toolbar()->setFocusProxy(m_terminalWidget);
    connect(m_terminalWidget, &TerminalWidget::notSent, this, &TerminalEmulatorWindow::reportNotSent);

    m_io = new SerialTerminalWidgetIOImplementation;

    m_nextByte = 0;
    m_sendMenu = new OmbrelPopupMenu(this, "TerminalEmulatorSendMenu");
    auto *panel = new QWidget(m_sendMenu);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int b = 0; b < 32; ++b) {
        TextToolButton *button = mkToolButton(panel, QString::fromLatin1(kControlNames[b]));
        // Eight bytes fill a column, and column 2 stays free as a gap between the halves. Byte 17,
        // DC1, has 17 / 8 = 2 and 17 % 8 = 1, so its button goes to column 3, row 1.
        const int column = b / 8 < 2 ? b / 8 : b / 8 + 1;
        grid->addWidget(button, b % 8, column);
    }
    grid->setColumnMinimumWidth(2, 8);
    auto *item = new QWidgetAction(m_sendMenu);
    item->setDefaultWidget(panel);
    m_sendMenu->addAction(item);
    GUIBuilder::registerObject(m_sendMenu);

    // The port is not open yet, so this first run copies the values and connects nothing. The
    // device is handed to the widget afterwards, already configured.
    settingChanged();
    m_terminalWidget->setDevice(m_io);
    updateActions();
}

TerminalEmulatorWindow::~TerminalEmulatorWindow()
{
    // The port goes with the window: nothing else would close its descriptor.
    if (m_terminalWidget)
        m_terminalWidget->deviceClose();
    // The terminal widget is a child and outlives this body, but deviceClose has stopped its
    // timer, so no tick polls the deleted device. Closing has to come first because it still calls
    // the device.
    delete m_io;
    m_io = nullptr;
    // The list goes before the values it points to. Those are released after this body and ahead
    // of their classes, because members are destroyed in reverse order of declaration and m_values
    // is declared after m_classes.
    delete m_propertyValues;
}

// An empty stored value counts as not set: with the port setting cleared, the result is the
// default, /dev/ttya.
QString TerminalEmulatorWindow::text(Setting s) const
{
    const EnvironmentPropertyValue *v = setting(s);
    const QString stored = v->toString();
    return stored.isEmpty() ? v->propertyClass()->defaultValue() : stored;
}

bool TerminalEmulatorWindow::connected() const
{
    return m_io && m_io->isOpen();
}

TextToolButton *TerminalEmulatorWindow::mkToolButton(QWidget *panel, const QString &label)
{
    auto *button = new TextToolButton(panel);
    button->m_byte = m_nextByte++;
    button->setFixedSize(40, 20);
    button->setToolTip(tr("Send ") + label);
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setBackgroundRole(QPalette::Base);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, button] { sendByte(button); });
    return button;
}

void TerminalEmulatorWindow::settingChanged(const QString &key)
{
    // The signal carries the keys of other settings too. Without this test a change to one of them
    // would close and reopen an open port.
    if (key.startsWith(QLatin1String("Terminal Emulator")))
        settingChanged();
}

void TerminalEmulatorWindow::settingChanged()
{
    // Nested calls are turned away, so that a change reported while the port is being reopened
    // below does not start a second close and open.
    if (m_applying)
        return;
    m_applying = true;
    const bool wasOpen = m_terminalWidget->deviceIsOpen();
    static const QStringList rates = {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                      "38400", "57600", "115200"};
    const QString baud = text(BaudRate);
    // 14400 has no speed on this host: it is passed on so that connecting says so, instead of
    // opening the port at another speed than the one chosen.
    m_io->m_baudRate = rates.contains(baud) ? baud.toUInt() : 9600;
    const QString parity = text(Parity);
    m_io->m_parity = parity == QLatin1String("Even") ? HSerialLink::EvenParity
                   : parity == QLatin1String("Odd")  ? HSerialLink::OddParity
                                                      : HSerialLink::NoParity;
    const QString stop = text(StopBits);
    // One and a half stop bits are sent as two (the link has one or two).
    m_io->m_stopBits = stop == QLatin1String("1.5") || stop == QLatin1String("2") ? HSerialLink::StopBits(1)
                                                                                    : HSerialLink::OneStopBit;
    const QString data = text(DataBits);
    // The text 8 and any text that is not a choice both give 8. Parity and flow control fall back
    // to none in the same way, and the baud rate to 9600.
    m_io->m_dataBits = data == QLatin1String("5") || data == QLatin1String("6") || data == QLatin1String("7")
        ? data.toUInt() : 8;
    const QString flow = text(FlowControl);
    m_io->m_flowControl = flow == QLatin1String("Xon/Xoff") ? HSerialLink::XonXoffFlowControl
                        : flow == QLatin1String("Hardware") ? HSerialLink::RtsCtsFlowControl
                                                            : HSerialLink::NoFlowControl;
    m_io->m_dtr = setting(DTR)->toBool();
    // The device fields are all filled in by now, so connectPort opens the port with the complete
    // new set. If that fails, the user gets the message and the window stays disconnected; the
    // view's settings below are applied either way.
    if (wasOpen) {
        m_terminalWidget->deviceClose();
        updateActions();
        connectPort();
    }
    m_terminalWidget->setMaximumLines(setting(BackscrollLines)->toInt());
    m_terminalWidget->setTransmitEchoEnabled(setting(LocalEcho)->toBool());
    m_terminalWidget->setAppendLineFeedOnCarriageReturn(setting(LineFeedOnCR)->toBool());
    updateActions();
    m_applying = false;
}

// Failure comes in two forms: deviceOpen returns false, or an HException carries the reason.
// Either one fills informative, and a text in it is what brings up the message box. deviceOpen
// also returns false for a port that is already open, so the port has to be closed before this
// call; the disabled connect action and the close in settingChanged see to that.
void TerminalEmulatorWindow::connectPort()
{
    const QString port = text(Port);
    m_io->m_port = port;
    QString informative;
    try {
        if (!m_terminalWidget->deviceOpen(3))
            informative = tr("Cannot connect to port '") + port + QStringLiteral("'.");
    } catch (const HException &e) {
        informative = QString::fromUtf8(e.what()) + QStringLiteral(".");
    }
    if (!informative.isEmpty())
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, tr("Terminal Emulator"), tr("Connect failed"),
                                informative, OmbrelDialog::Ok | OmbrelDialog::Default);
    updateActions();
}

void TerminalEmulatorWindow::disconnectPort()
{
    m_terminalWidget->deviceClose();
    updateActions();
}

// With the default settings the summary reads /dev/ttya (9600,N,8,1), the parity being cut to its
// first letter. It is built from the settings and not from the device, so it names what the next
// connection will use. Call this after each open or close, since the enabled states are not
// refreshed otherwise.
void TerminalEmulatorWindow::updateActions()
{
    const bool on = connected();
    m_connectAction->setEnabled(!on);
    m_disconnectAction->setEnabled(on);
    m_sendMenu->setEnabled(on);
    const QString summary = text(Port) + QStringLiteral(" (") + text(BaudRate) + QLatin1Char(',')
        + text(Parity).left(1) + QLatin1Char(',') + text(DataBits) + QLatin1Char(',') + text(StopBits)
        + QLatin1Char(')');
    m_connectAction->setText(tr("&Connect ") + summary);
    m_connectAction->setToolTip(tr("Connect ") + summary);
    m_disconnectAction->setToolTip(tr("Disconnect ") + text(Port));
}

// Without a properties window this does nothing. The name passed here is the one properties() uses
// to focus the page, so the two strings must stay equal.
void TerminalEmulatorWindow::sendProperties()
{
    if (propertiesWindow())
        propertiesWindow()->setProperties(QStringLiteral("terminal-emulator-properties"), nullptr,
                                        tr("Terminal Emulator Properties"), m_propertyValues, false, nullptr);
}

void TerminalEmulatorWindow::properties()
{
    sendProperties();
    if (propertiesWindow()) {
        propertiesWindow()->focusProperties(QStringLiteral("terminal-emulator-properties"));
        if (windowSelectorServices)
            windowSelectorServices->focusWindow(propertiesWindow());
    }
}

// Three paths end here: the widget's notSent signal, a control button and a file. The count is the
// number of bytes not taken, and the port name is the one set at the last attempt to connect, not
// the current setting.
void TerminalEmulatorWindow::reportNotSent(int count)
{
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, tr("Terminal Emulator"), tr("Send failed"),
                            tr("%n byte(s) could not be sent to port '%1'.", nullptr, count).arg(m_io->m_port),
                            OmbrelDialog::Ok | OmbrelDialog::Default);
}

// The byte goes past the widget's transmit, so it is not echoed in the view even with Local Echo
// on.
void TerminalEmulatorWindow::sendByte(TextToolButton *button)
{
    if (m_io->putch(button->m_byte) == -1)
        reportNotSent(1);
}

void TerminalEmulatorWindow::sendFile()
{
    // An empty name, as from a cancelled dialog, sends nothing.
    const QString name = openFileDialog ? openFileDialog() : QFileDialog::getOpenFileName();
    if (!name.isEmpty())
        sendFile(name);
}

void TerminalEmulatorWindow::sendFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, tr("Terminal Emulator"), QString(),
                                tr("cannot open ") + name, OmbrelDialog::Ok | OmbrelDialog::Default);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The file goes out in one call and without local echo. If the port takes 600 of 1000 bytes,
    // the message reports 400.
    const int sent = m_io->putBytes(bytes);
    if (sent < bytes.size())
        reportNotSent(int(bytes.size()) - sent);
}

// The menu is built anew for each use, so its entries match the connection at that moment. The
// send menu and the actions are shared between these menus; the send menu is a child of the window
// and stays when the caller deletes the outer menu.
OmbrelPopupMenu *TerminalEmulatorWindow::makeContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    menu->addAction(m_connectAction);
    menu->addAction(m_disconnectAction);
    menu->addSeparator();
    m_terminalWidget->addContextMenuItems(menu);
    menu->addSeparator();
    QAction *control = menu->addMenu(m_sendMenu);
    control->setText(tr("Send &Control"));
    control->setEnabled(connected());
    QAction *file = menu->addAction(tr("Send &File"), this, qOverload<>(&TerminalEmulatorWindow::sendFile));
    file->setEnabled(connected());
    menu->addSeparator();
    menu->addAction(m_propertiesAction);
    menu->removeAccelerators();
    return menu;
}

void TerminalEmulatorWindow::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = makeContextMenu();
    // exec blocks until the menu is closed, so the menu is no longer in use when it is deleted.
    menu->exec(event->globalPos());
    delete menu;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM_OPTIONAL("TerminalEmulatorWindow::openFileDialog", "tests", "unset, the toolkit's open dialog runs",
                    [] { return bool(TerminalEmulatorWindow::openFileDialog); });
