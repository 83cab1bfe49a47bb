// A byte pipe to a target or a debug adapter, with read and write time-outs.
#pragma once

#include "expr/links/HIOInterface.h"

#include <QString>

#include <atomic>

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

    // What became of the far end: still there, gone (it left the bus: unplugged, powered off), or
    // silent (a whole read time-out passed without its answer). The first loss a link sees stays
    // until the link is made again.
    enum class Peer { Present, Gone, Silent };
    virtual Peer peer() const { return m_peer; }
    // The name the user knows the far end by, for the texts that tell of its loss.
    virtual void setPeerName(const QString &name) { m_peerName = name; }
    virtual QString peerName() const { return m_peerName; }

    // Makes every transfer from now on fail at once, as a silent peer's do: an operation on
    // another thread that the user gave up on (a disconnect while it waits) ends at its next
    // transfer instead of after a time-out for each. Safe from any thread; a transfer already
    // waiting on the bus still ends at its own time-out.
    virtual void cancelTransfers() { m_cancelled.store(true); }
    bool transfersCancelled() const { return m_cancelled.load(); }

protected:
    // Records a loss (Present changes nothing, nor does a later loss).
    void notePeer(Peer peer)
    {
        if (m_peer == Peer::Present)
            m_peer = peer;
    }

    unsigned long readTimeout = 1000;
    unsigned long writeTimeout = 1000;

private:
    Peer m_peer = Peer::Present;
    std::atomic<bool> m_cancelled{false};
    QString m_peerName;
};
