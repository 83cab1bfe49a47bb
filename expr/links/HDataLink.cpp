#include "expr/links/HDataLink.h"

void HDataLink::purge()
{
}

void HDataLink::setTimeouts(unsigned long readTimeoutMs, unsigned long writeTimeoutMs)
{
    readTimeout = readTimeoutMs;
    writeTimeout = writeTimeoutMs;
}

void HDataLink::setTimeout(unsigned long timeout)
{
    setTimeouts(timeout, timeout);
}

bool HDataLink::setAsyncWriteEnabled(bool)
{
    return false;
}

bool HDataLink::asyncWriteEnabled() const
{
    return false;
}

bool HDataLink::asyncWriteCanWrite()
{
    return false;
}

int HDataLink::asyncWriteFlush()
{
    return 0;
}
