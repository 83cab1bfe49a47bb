// A byte pipe to a target or a debug adapter, with read and write time-outs.
#pragma once

#include "expr/links/HIOInterface.h"

#include <QString>

#include <atomic>
#include <functional>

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
    // waiting on the bus for its answer gives up within one slice of its wait (waitInSlices).
    virtual void cancelTransfers() { m_cancelled.store(true); }
    bool transfersCancelled() const { return m_cancelled.load(); }

    // The stop request of the operation the calling thread runs (a target worker gives its
    // own for its thread; null: none). A transfer that waits for a peer which answers within a
    // slice whenever it is there gives up once the request is set, the peer taken as silent:
    // the user's Stop does not wait out the time-out of a probe that stopped answering.
    static void setThreadStopRequest(const std::atomic<bool> *request);
    static bool threadStopRequested();
    // The user gave up waiting for the peer (a Break asked behind an operation whose transfer
    // waits for a probe that stopped answering): such a transfer gives up after its next
    // unanswered slice, as at a stop request; a peer that answers is not affected (the request
    // goes once the peer answers a slice). Safe from any thread.
    void abandonSilentWait() { m_abandonSilent.store(true); }

    // The longest single wait on the bus, in milliseconds.
    static constexpr int kWaitSlice = 50;

protected:
    // One transfer that waits up to timeout ms for the peer, made as attempts of at most
    // kWaitSlice ms each: attempt(ms) makes the transfer with that time-out and gives libusb's
    // result (-110: the slice passed unanswered). The result is the first attempt's that is not
    // -110, or -110 once the whole time-out passed unanswered, or at once after an unanswered
    // slice when the link's transfers were cancelled or, for a peer that answersAtOnce when
    // present (an FTDI chip's status bytes come every latency period), the thread's operation
    // was asked to stop. A time-out of 0 (wait for ever) is one attempt.
    int waitInSlices(unsigned long timeout, bool answersAtOnce, const std::function<int(int)> &attempt) const;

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
    mutable std::atomic<bool> m_abandonSilent{false};
    QString m_peerName;
};
