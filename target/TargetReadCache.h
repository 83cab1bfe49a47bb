// What the window's thread may read of a target whose connection a worker owns: the reads the
// worker made for it since the core last moved. A read the window asks for that is not here is
// remembered for the worker to make, and the window is told "reading..." meanwhile (a
// TargetReadPending); once the worker has read it, the window's next look finds the bytes, or
// the failure the read met.
//
// A read is kept by its address, its element size (1, 2 or 4: a device register read as a word
// is not the same access as four byte reads) and its element count. Safe from any thread.
#pragma once

#include "foundation/HException.h"

#include <QString>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A read the worker has not made yet; its text is what a view shows meanwhile.
class TargetReadPending : public HException
{
public:
    TargetReadPending() : HException(QStringLiteral("reading...")) {}
};

class TargetReadCache
{
public:
    struct Read {
        unsigned address = 0;
        unsigned elementSize = 1;
        unsigned count = 0;
        bool operator==(const Read &o) const
        {
            return address == o.address && elementSize == o.elementSize && count == o.count;
        }
    };

    // The bytes of read (count * elementSize of them) into out when the worker has made it or
    // one that holds it with the same element size; throws the failure that read met, or
    // TargetReadPending after remembering read (wanted runs once for the first read
    // remembered since the last takeWanted).
    void lookup(const Read &read, unsigned char *out);
    // What the worker read (bytes in memory order, elementSize * count of them), or its failure.
    void store(const Read &read, const unsigned char *bytes);
    void storeFailure(const Read &read, const QString &message);
    // The reads remembered since the last take, each once, in the order they were asked.
    std::vector<Read> takeWanted();
    bool hasWanted() const;
    // The core moved or memory was written: nothing read before holds.
    void clear();
    // Called (on the thread that looked) when a read is first remembered.
    void setWanted(std::function<void()> wanted);

    // The thread of the worker that owns the connection (a default id: none, every thread
    // reads directly). Setting it forgets every read and every wanted one.
    void setOwner(std::thread::id worker);
    // True when a read on the calling thread must come from here: a worker owns the
    // connection, this is not its thread, and no DirectReads scope is open on this thread.
    bool throughCache() const;

    // A write the window's thread made to the target while a worker owns it, kept for the
    // worker to make (a view's change is worked out where the views read, and only its writes
    // wait on the probe): which of the target's writes it was, where, and what it wrote.
    struct Write {
        enum Kind { Bytes, Download, Halves, Words, Word };
        Kind kind = Bytes;
        unsigned address = 0;
        unsigned count = 0; // bytes, halves or words
        std::vector<unsigned char> data; // the elements as they were in memory
        unsigned long long word = 0;
    };
    // True when the calling thread keeps its writes for the worker (a Writes scope is open
    // for this cache on it).
    bool keepingWrites() const;
    void keepWrite(Write write);

    // Writes on this thread to the target of this cache are kept, in order, while it lives;
    // take() gives them.
    class Writes
    {
    public:
        explicit Writes(TargetReadCache &cache);
        ~Writes();
        Writes(const Writes &) = delete;
        Writes &operator=(const Writes &) = delete;
        std::vector<Write> take();

    private:
        friend class TargetReadCache;
        TargetReadCache &m_cache;
        Writes *m_outer;
        std::vector<Write> m_kept;
    };

    // Reads on this thread go to the target while it lives (a script the user runs waits for
    // its own reads, as it always has).
    class DirectReads
    {
    public:
        DirectReads();
        ~DirectReads();
        DirectReads(const DirectReads &) = delete;
        DirectReads &operator=(const DirectReads &) = delete;
    };

    // Reads on this thread of the target of this cache come from the cache while it lives,
    // whoever owns the connection (a worker waiting for this thread's answer reads what it
    // wants, and this thread never waits on the probe). Wins over an open DirectReads.
    class CachedReads
    {
    public:
        explicit CachedReads(const TargetReadCache &cache);
        ~CachedReads();
        CachedReads(const CachedReads &) = delete;
        CachedReads &operator=(const CachedReads &) = delete;

    private:
        const TargetReadCache *m_outer;
    };

private:
    struct Entry {
        Read read;
        std::vector<unsigned char> bytes;
        QString failure;
        bool failed = false;
    };
    const Entry *find(const Read &read) const;

    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    std::vector<Read> m_wanted;
    std::function<void()> m_wantedCall;
    std::thread::id m_owner;
};
