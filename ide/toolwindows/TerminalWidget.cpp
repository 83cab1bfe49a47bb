/*
 * Shows what a device sends and passes typed text on to it. While the device is open a timer polls
 * it and hands the waiting bytes to echoBytes, which turns them into log text and acts on a few
 * control codes. Outgoing bytes go through transmit, and with local echo on they take the
 * echoBytes path as well. m_escapeState is kept between calls, so a sequence split over two polls
 * is still recognised.
 */
#include "ide/toolwindows/TerminalWidget.h"

#include <QKeyEvent>
#include <QTimer>

TerminalWidget::TerminalWidget(QWidget *parent)
    : TextLogWidget(parent)
{
    m_senseTimer = new QTimer(this);
    m_senseTimer->setObjectName(QStringLiteral("terminal-sense-timer"));
    connect(m_senseTimer, &QTimer::timeout, this, &TerminalWidget::poll);
    setPasteEnabled(true);
}

bool TerminalWidget::deviceOpen(int mode)
{
    if (m_deviceIsOpen || !m_device)
        return false;
    // If open throws, the flag stays false and the timer is not started.
    m_deviceIsOpen = m_device->open(mode);
    if (m_deviceIsOpen)
        m_senseTimer->start(100);
    return m_deviceIsOpen;
}

bool TerminalWidget::deviceClose()
{
    if (!m_deviceIsOpen)
        return false;
    m_senseTimer->stop();
    if (m_device)
        m_device->close();
    m_deviceIsOpen = false;
    return true;
}

bool TerminalWidget::transmit(char byte)
{
    if (!m_device || !m_deviceIsOpen)
        return false;
    if (m_device->putch(int(static_cast<signed char>(byte))) == -1)
        return false;
    // The echo follows the write, so a byte the device refused does not appear in the view.
    if (m_transmitEchoEnabled)
        echo(byte);
    return true;
}

int TerminalWidget::transmit(const char *bytes)
{
    if (!bytes)
        return 0;
    int sent = 0;
    // If "abc" fails at b, the result is 1 and notSent reports 2, the failed byte included.
    // Without an open device the result is 0 and there is no signal.
    for (const char *p = bytes; *p; ++p, ++sent) {
        if (!transmit(*p)) {
            if (m_device && m_deviceIsOpen)
                emit notSent(int(std::strlen(p)));
            break;
        }
    }
    return sent;
}

void TerminalWidget::input(const QString &text)
{
    transmit(text.toLatin1().constData());
}

void TerminalWidget::poll()
{
    if (!m_device)
        return;
    // Everything waiting is shown at once: at 115200 baud some 1150 bytes arrive per tick, and
    // the kernel's buffer of a few kilobytes would overflow if a tick took only part of them.
    const QByteArray bytes = m_device->getAvailable(maximumBytesPerPoll);
    if (!bytes.isEmpty())
        echoBytes(bytes);
}

void TerminalWidget::echo(char byte)
{
    echoBytes(QByteArray(1, byte));
}

void TerminalWidget::flushText(QString &text)
{
    if (!text.isEmpty()) {
        append(text);
        text.clear();
    }
}

// The states are 0 for plain text, 1 after a carriage return, 2 after ESC, 3 after ESC [ and 4
// after ESC [ 2, where a J clears the log. Erasing the line waits for the byte after the carriage
// return: CR LF keeps the line, while 10% CR 20% ends as 20%. Gathered text is flushed before a
// deletion, which has to find it in the log.
void TerminalWidget::echoBytes(const QByteArray &bytes)
{
    beginUpdate();
    QString text;
    for (const char byte : bytes) {
        const uchar b = uchar(byte);
        if (b == 0x0a) {
            text += QLatin1Char('\n');
            m_escapeState = 0;
            continue;
        }
        if (b == 0x08) {
            flushText(text);
            deleteChars(1, true);
            m_escapeState = 0;
            continue;
        }
        if (b == 0x0d) {
            if (m_appendLineFeedOnCarriageReturn) {
                text += QLatin1Char('\n');
                m_escapeState = 0;
            } else {
                m_escapeState = 1;
            }
            continue;
        }
        // As signed values the bytes 0x80 to 0xff are negative, so they are dropped together with
        // the control codes.
        const bool printable = static_cast<signed char>(byte) > 0x1f;
        switch (m_escapeState) {
        case 1:
            flushText(text);
            deleteCharsToStartOfLine();
            if (printable)
                text += QChar(b);
            m_escapeState = 0;
            break;
        case 2:
            m_escapeState = b == '[' ? 3 : 0;
            break;
        case 3:
            m_escapeState = b == '2' ? 4 : 0;
            break;
        case 4:
            if (b == 'J') {
                text.clear();
                clear();
            }
            m_escapeState = 0;
            break;
        default:
            m_escapeState = 0;
            if (printable)
                text += QChar(b);
            else if (b == 0x1b)
                m_escapeState = 2;
            break;
        }
    }
    flushText(text);
    endUpdate(appendChanges());
}

void TerminalWidget::keyPressEvent(QKeyEvent *event)
{
    TextLogWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (m_device)
            transmit(char(0x08));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_device)
            transmit(char(0x0d));
        return;
    case Qt::Key_Delete:
        if (m_device)
            transmit(char(0x7f));
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return;
    default:
        break;
    }
    // Control combinations send nothing (control bytes come from the window's menu), whatever
    // text the platform gives them.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return;
    const QString text = event->text();
    // A key without text gives 0 and sends nothing. A character that is sent shows up by local
    // echo or when the other end returns it.
    const ushort c = text.isEmpty() ? 0 : text.at(0).unicode();
    if (c >= 0x20 && c <= 0x7e)
        transmit(char(c));
}
