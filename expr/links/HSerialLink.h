// The data link over a serial port (POSIX termios), raw and non-blocking.
#pragma once

#include "expr/links/HDataLink.h"

#include <termios.h>

class HSerialLink : public HDataLink
{
public:
    // The values are kept in the settings of serial ports: append only.
    enum Parity : int { NoParity = 0, EvenParity = 1, OddParity = 2 };
    // Any value but 0 means two stop bits.
    enum StopBits : int { OneStopBit = 0, TwoStopBits = 1 };
    enum FlowControl : int { NoFlowControl = 0, XonXoffFlowControl = 1, RtsCtsFlowControl = 2 };

    // The port a serial loader target uses until its settings name another.
    static constexpr const char *defaultLoaderPort = "/dev/ttyS0";

    // Opens the device and puts it in raw mode with the given line settings; byte sizes other
    // than 5, 6 and 7 give 8 data bits. Throws HException "unsupported baud rate %u" (before
    // the device is touched), "open error %s(%d)", "tcgetattr error %s(%d)", "tcflush error
    // %s(%d)" or "tcsetattr error %s(%d)" with the system's error text and number; a failed
    // constructor leaves no open port.
    HSerialLink(const char *device, unsigned baudRate, unsigned byteSize, Parity parity,
                StopBits stopBits, FlowControl flowControl);
    ~HSerialLink() override;
    HSerialLink(const HSerialLink &) = delete;
    HSerialLink &operator=(const HSerialLink &) = delete;

    // Move bytes until all are moved or the read (write) time-out has passed since the call
    // began, waiting in poll() for the port between attempts; a time-out of 0 makes one
    // attempt. Return the number of bytes moved; never throw.
    int read(unsigned char *buffer, int count) override;
    int write(const unsigned char *data, int count) override;
    // Discards unread input and unsent output.
    void purge() override;

    // Reads and throws away input until the line has been quiet for `quietMs` (250 ms unless
    // asked otherwise); the number of bytes thrown away, or -1 when waiting for input fails or
    // the line hangs up.
    int drain(int quietMs = 250);
    // Waits until every written byte is transmitted; 0, or -1 on failure.
    int flush();
    // Raise or drop a modem line; 0, or -1 on failure (a pseudo-terminal has none).
    int setDTR(bool on);
    int setRTS(bool on);
    // Changes the speed of the open port; throws as the constructor does.
    void setBaudrate(unsigned baudRate);

    // The termios speed code of a rate in baud (50 to 4000000), or the code itself when a
    // B-constant of one of those rates is passed. Throws HException "unsupported baud rate %u".
    static speed_t speedCode(unsigned baudRate);
    // Applies raw mode and the line settings (not the speed) to the attributes.
    static void applyLineSettings(termios &attributes, unsigned byteSize, Parity parity,
                                  StopBits stopBits, FlowControl flowControl);

    int descriptor() const { return m_fd; }

private:
    template <typename Move>
    int transfer(short events, int count, unsigned long timeout, Move move);

    int m_fd = -1;
};
