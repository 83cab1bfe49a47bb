// The byte device behind the terminal widget.
#pragma once

#include <QByteArray>

class TerminalWidgetIOInterface
{
public:
    // True when the device is open.
    virtual bool open(int mode) = 0;
    virtual bool close() = 0;
    // The next received byte (0-255), or -1 when none is waiting.
    virtual int getch() = 0;
    // The argument when the byte was sent, -1 when it could not be.
    virtual int putch(int byte) = 0;

    // Every byte waiting now, at most `maximum`; the default asks getch byte by byte.
    virtual QByteArray getAvailable(int maximum)
    {
        QByteArray out;
        for (int c; out.size() < maximum && (c = getch()) >= 0;)
            out.append(char(c));
        return out;
    }
    // Sends the bytes in order and returns how many were sent (it stops at the first byte the
    // device does not take); the default hands them to putch one by one.
    virtual int putBytes(const QByteArray &bytes)
    {
        int sent = 0;
        for (const char c : bytes) {
            if (putch(uchar(c)) < 0)
                break;
            ++sent;
        }
        return sent;
    }

protected:
    ~TerminalWidgetIOInterface() = default;
};
