// The text area of the serial terminal: a text log that polls its byte device every 100 ms,
// shows each received byte by a small set of terminal rules (line feed, backspace, carriage
// return, ESC [ 2 J), and sends typed keys and pasted text to the device.
#pragma once

#include "ide/toolwindows/core/TerminalWidgetIOInterface.h"
#include "ui/docking/output/TextLogWidget.h"

class QTimer;

class TerminalWidget : public TextLogWidget
{
    Q_OBJECT

public:
    explicit TerminalWidget(QWidget *parent = nullptr);

    void setDevice(TerminalWidgetIOInterface *device) { m_device = device; }
    TerminalWidgetIOInterface *device() const { return m_device; }
    // Opens the device and starts polling; false when already open or the device says no.
    // The device's exception (a port that cannot be opened) reaches the caller.
    bool deviceOpen(int mode);
    bool deviceClose();
    bool deviceIsOpen() const { return m_deviceIsOpen; }
    void setTransmitEchoEnabled(bool on) { m_transmitEchoEnabled = on; }
    bool transmitEchoEnabled() const { return m_transmitEchoEnabled; }
    void setAppendLineFeedOnCarriageReturn(bool on) { m_appendLineFeedOnCarriageReturn = on; }
    int escapeState() const { return m_escapeState; }
    QTimer *senseTimer() const { return m_senseTimer; }

    // Sends one byte; true when the device took it (it is then echoed when echo is on).
    virtual bool transmit(char byte);
    // Sends the bytes up to the terminating zero, stopping at the first one the device does
    // not take; the number sent.
    virtual int transmit(const char *bytes);
    // Shows one byte by the terminal rules.
    virtual void echo(char byte);
    // Shows received bytes in one batch.
    void echoBytes(const QByteArray &bytes);
    void input(const QString &text) override;

    // The most bytes one poll takes from the device (about two seconds at 1 Mbaud): a burst
    // larger than this is shown over the next ticks.
    static constexpr int maximumBytesPerPoll = 256 * 1024;

signals:
    // Bytes that the device did not take (the port stayed full for its whole write time-out).
    void notSent(int count);

protected slots:
    void poll();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void flushText(QString &text);

    QTimer *m_senseTimer = nullptr;
    TerminalWidgetIOInterface *m_device = nullptr;
    bool m_transmitEchoEnabled = false;
    bool m_appendLineFeedOnCarriageReturn = false;
    bool m_deviceIsOpen = false;
    int m_escapeState = 0;
};
