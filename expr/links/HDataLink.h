// A byte pipe to a target or a debug adapter, with read and write time-outs.
#pragma once

#include "expr/links/HIOInterface.h"

class HDataLink : public HIOInterface
{
public:
    ~HDataLink() override = default;

    // Discards pending bytes in both directions; does nothing by default.
    virtual void purge();
    // Time-outs in milliseconds for one read and one write call; both start at 1000.
    virtual void setTimeouts(unsigned long readTimeout, unsigned long writeTimeout);
    // setTimeouts(timeout, timeout).
    virtual void setTimeout(unsigned long timeout);

    // No link offers asynchronous writing: callers that find asyncWriteEnabled false collect
    // their output and write it in one call. setAsyncWriteEnabled changes nothing and returns
    // false; asyncWriteFlush returns 0.
    virtual bool setAsyncWriteEnabled(bool enabled);
    virtual bool asyncWriteEnabled() const;
    virtual bool asyncWriteCanWrite();
    virtual int asyncWriteFlush();

    unsigned long getReadTimeout() const { return readTimeout; }
    unsigned long getWriteTimeout() const { return writeTimeout; }

protected:
    unsigned long readTimeout = 1000;
    unsigned long writeTimeout = 1000;
};
