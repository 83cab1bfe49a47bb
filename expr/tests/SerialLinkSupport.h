// A pseudo-terminal pair for serial-link tests: the link opens the slave by name, the test
// (or a peer thread) talks on the master.
#pragma once

#include <QByteArray>
#include <QString>

namespace linktest {

class PtyPair
{
public:
    // Fails the current test (ADD_FAILURE) when no pair can be made.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    int master() const { return m_master; }
    // The slave stays open for the pair's life so the line never hangs up behind the link.
    int slave() const { return m_slave; }
    const QByteArray &slaveName() const { return m_name; }
    // Closes the master: the slave side sees a hang-up.
    void closeMaster();

    // Writes every byte to the master (fails the test on error).
    void send(const QByteArray &bytes) const;
    // Bytes read from the master until `count` arrived or `timeoutMs` passed.
    QByteArray receive(int count, int timeoutMs) const;
    // Waits until the slave has input to read (the bytes sent have crossed the pair).
    bool waitSlaveReadable(int timeoutMs) const;
    // Waits until the slave's input queue is empty: the link has taken the bytes that waited
    // (bytes still crossing the pair are not in the queue yet: wait for them to be readable first).
    bool waitSlaveTaken(int timeoutMs) const;

    // `stty -a -F <slave>` output (fails the test when stty fails).
    QString sttyAll() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_name;
};

// Milliseconds of a steady clock, for measuring waits.
long long nowMs();

// A bound on waits that end as soon as something happens (bytes cross the pair, a peer
// thread gets to run), and the time-out of operations that must end before it: no loaded
// machine comes near it, while a wait for a time-out that was not asked for, or for ever, does.
constexpr int kLongMs = 30000;

// Lower bounds on waits allow this much: the link measures its time-outs in whole milliseconds,
// so a 100 ms wait may end 1 ms early on this clock.
constexpr long long kClockSlackMs = 2;

} // namespace linktest
