// The terminal's device on a serial port. Reading never waits; writing waits for the port at
// most the write time-out (a byte the port cannot take by then is reported as not sent).
#pragma once

#include "expr/links/HSerialLink.h"
#include "ide/toolwindows/core/TerminalWidgetIOInterface.h"

#include <QString>

class SerialTerminalWidgetIOImplementation : public TerminalWidgetIOInterface
{
public:
    SerialTerminalWidgetIOImplementation() = default;
    virtual ~SerialTerminalWidgetIOImplementation();
    SerialTerminalWidgetIOImplementation(const SerialTerminalWidgetIOImplementation &) = delete;
    SerialTerminalWidgetIOImplementation &operator=(const SerialTerminalWidgetIOImplementation &) = delete;

    // Opens m_port with the settings below (the mode is not used); throws the HException of the
    // link when the port cannot be opened or configured, leaving m_link null.
    bool open(int mode) override;
    bool close() override;
    int getch() override;
    int putch(int byte) override;
    QByteArray getAvailable(int maximum) override;
    int putBytes(const QByteArray &bytes) override;

    bool isOpen() const { return m_link != nullptr; }
    HSerialLink *link() const { return m_link; }

    // How long one write may wait for the port, in milliseconds.
    static constexpr unsigned long writeTimeout = 1000;

    QString m_port;
    unsigned m_baudRate = 9600;
    unsigned m_dataBits = 8;
    HSerialLink::Parity m_parity = HSerialLink::NoParity;
    HSerialLink::StopBits m_stopBits = HSerialLink::OneStopBit;
    HSerialLink::FlowControl m_flowControl = HSerialLink::NoFlowControl;
    bool m_dtr = true;
    HSerialLink *m_link = nullptr;
};
