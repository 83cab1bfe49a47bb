#include "ide/toolwindows/core/SerialTerminalWidgetIOImplementation.h"

SerialTerminalWidgetIOImplementation::~SerialTerminalWidgetIOImplementation()
{
    close();
}

bool SerialTerminalWidgetIOImplementation::open(int)
{
    close();
    auto *link = new HSerialLink(m_port.toLocal8Bit().constData(), m_baudRate, m_dataBits, m_parity, m_stopBits,
                                 m_flowControl);
    // Reads make one attempt; a write may wait for a full output queue to drain.
    link->setTimeouts(0, writeTimeout);
    link->setDTR(m_dtr);
    m_link = link;
    return true;
}

bool SerialTerminalWidgetIOImplementation::close()
{
    delete m_link;
    m_link = nullptr;
    return true;
}

int SerialTerminalWidgetIOImplementation::getch()
{
    if (!m_link)
        return -1;
    unsigned char byte = 0;
    return m_link->read(&byte, 1) == 1 ? byte : -1;
}

int SerialTerminalWidgetIOImplementation::putch(int byte)
{
    if (!m_link)
        return -1;
    const unsigned char b = uchar(byte);
    return m_link->write(&b, 1) == 1 ? byte : -1;
}

QByteArray SerialTerminalWidgetIOImplementation::getAvailable(int maximum)
{
    QByteArray out;
    if (!m_link || maximum <= 0)
        return out;
    // One attempt per chunk: the loop ends as soon as a read comes back short.
    constexpr int chunk = 4096;
    while (out.size() < maximum) {
        const int want = std::min(chunk, maximum - int(out.size()));
        const qsizetype at = out.size();
        out.resize(at + want);
        const int got = std::max(m_link->read(reinterpret_cast<unsigned char *>(out.data() + at), want), 0);
        out.resize(at + got);
        if (got < want)
            break;
    }
    return out;
}

int SerialTerminalWidgetIOImplementation::putBytes(const QByteArray &bytes)
{
    if (!m_link)
        return 0;
    int sent = 0;
    // The time-out applies per call, so a long file is sent in pieces: each piece may wait for
    // the port to take it, and a port that takes nothing for a whole time-out ends the send.
    constexpr int piece = 4096;
    while (sent < bytes.size()) {
        const int want = std::min(piece, int(bytes.size()) - sent);
        const int n = m_link->write(reinterpret_cast<const unsigned char *>(bytes.constData() + sent), want);
        sent += std::max(n, 0);
        if (n < want)
            break;
    }
    return sent;
}
