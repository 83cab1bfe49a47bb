#include "expr/links/HDataLink.h"

#include <algorithm>

namespace {
thread_local const std::atomic<bool> *threadStop = nullptr;
} // namespace

void HDataLink::setThreadStopRequest(const std::atomic<bool> *request)
{
    threadStop = request;
}

bool HDataLink::threadStopRequested()
{
    return threadStop && threadStop->load();
}

int HDataLink::waitInSlices(unsigned long timeout, bool answersAtOnce, const std::function<int(int)> &attempt) const
{
    if (timeout == 0)
        return attempt(0);
    // The time-out is counted in the slices asked for, not read off a clock: a bus answers
    // -110 only once the slice has passed.
    unsigned long left = timeout;
    for (;;) {
        const unsigned long slice = std::min<unsigned long>(left, kWaitSlice);
        const int r = attempt(int(slice));
        left -= slice;
        if (r != -110) {
            m_abandonSilent.store(false);
            return r;
        }
        if (left == 0)
            return r;
        if (transfersCancelled() || (answersAtOnce && (threadStopRequested() || m_abandonSilent.load())))
            return -110;
    }
}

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
