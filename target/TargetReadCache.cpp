#include "target/TargetReadCache.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the window keeps for one stop: a view's memory page or a structure's members. Older
// ones go first when there are more.
constexpr std::size_t kMaximumEntries = 4096;

thread_local int directDepth = 0;
thread_local const TargetReadCache *cachedOnly = nullptr;
thread_local TargetReadCache::Writes *keptWrites = nullptr;

} // namespace

const TargetReadCache::Entry *TargetReadCache::find(const Read &read) const
{
    const unsigned long long begin = read.address;
    const unsigned long long end = begin + (unsigned long long)read.count * read.elementSize;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        const Entry &e = *it;
        if (e.read.elementSize != read.elementSize)
            continue;
        const unsigned long long eBegin = e.read.address;
        const unsigned long long eEnd = eBegin + (unsigned long long)e.read.count * e.read.elementSize;
        if (e.failed) {
            if (e.read == read)
                return &e;
            continue;
        }
        // Elements are read whole: a part must start on one of the entry's elements.
        if (begin >= eBegin && end <= eEnd && (begin - eBegin) % read.elementSize == 0)
            return &e;
    }
    return nullptr;
}

void TargetReadCache::lookup(const Read &read, unsigned char *out)
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (const Entry *e = find(read)) {
            if (e->failed)
                throw HException(e->failure);
            std::memcpy(out, e->bytes.data() + (read.address - e->read.address),
                        std::size_t(read.count) * read.elementSize);
            return;
        }
        if (std::find(m_wanted.begin(), m_wanted.end(), read) == m_wanted.end()) {
            if (m_wanted.empty())
                call = m_wantedCall;
            m_wanted.push_back(read);
        }
    }
    if (call)
        call();
    throw TargetReadPending();
}

void TargetReadCache::store(const Read &read, const unsigned char *bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_entries.size() >= kMaximumEntries)
        m_entries.erase(m_entries.begin(), m_entries.begin() + kMaximumEntries / 4);
    Entry e;
    e.read = read;
    e.bytes.assign(bytes, bytes + std::size_t(read.count) * read.elementSize);
    m_entries.push_back(std::move(e));
}

void TargetReadCache::storeFailure(const Read &read, const QString &message)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_entries.size() >= kMaximumEntries)
        m_entries.erase(m_entries.begin(), m_entries.begin() + kMaximumEntries / 4);
    Entry e;
    e.read = read;
    e.failed = true;
    e.failure = message.isEmpty() ? QStringLiteral("cannot read the target's memory") : message;
    m_entries.push_back(std::move(e));
}

std::vector<TargetReadCache::Read> TargetReadCache::takeWanted()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Read> taken;
    taken.swap(m_wanted);
    return taken;
}

bool TargetReadCache::hasWanted() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_wanted.empty();
}

void TargetReadCache::clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
}

void TargetReadCache::setWanted(std::function<void()> wanted)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_wantedCall = std::move(wanted);
}

void TargetReadCache::setOwner(std::thread::id worker)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_owner = worker;
    m_entries.clear();
    m_wanted.clear();
}

bool TargetReadCache::throughCache() const
{
    if (cachedOnly == this)
        return true;
    if (directDepth > 0)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    return m_owner != std::thread::id() && m_owner != std::this_thread::get_id();
}

TargetReadCache::CachedReads::CachedReads(const TargetReadCache &cache) : m_outer(cachedOnly)
{
    cachedOnly = &cache;
}

TargetReadCache::CachedReads::~CachedReads()
{
    cachedOnly = m_outer;
}

TargetReadCache::DirectReads::DirectReads()
{
    ++directDepth;
}

TargetReadCache::DirectReads::~DirectReads()
{
    --directDepth;
}

TargetReadCache::Writes::Writes(TargetReadCache &cache) : m_cache(cache), m_outer(keptWrites)
{
    keptWrites = this;
}

TargetReadCache::Writes::~Writes()
{
    keptWrites = m_outer;
}

std::vector<TargetReadCache::Write> TargetReadCache::Writes::take()
{
    std::vector<Write> taken;
    taken.swap(m_kept);
    return taken;
}

bool TargetReadCache::keepingWrites() const
{
    return keptWrites && &keptWrites->m_cache == this;
}

void TargetReadCache::keepWrite(Write write)
{
    if (keptWrites && &keptWrites->m_cache == this)
        keptWrites->m_kept.push_back(std::move(write));
}
