// The engine's answer to memory running out inside Qt's hash tables.
//
// QHash allocates inside its noexcept insertion: a failed allocation there ends the process in
// std::terminate, not in a std::bad_alloc the engine can report. The engine's own tables (the
// string pool and the property index of large objects) therefore grow before they insert, by a
// copy made outside noexcept code, whose failure is an ordinary std::bad_alloc that leaves the
// table as it was. What an insertion still allocates (a bucket span's small storage) is covered
// by a cushion: the first allocation that fails releases it and succeeds, and the next growth of
// an engine table, once no cushion can be held again, throws std::bad_alloc, which eval reports
// as "out of memory".
#pragma once

#include <QtGlobal>

#include <atomic>

namespace ESMemory {

// Holds the cushion and installs the handler that spends it (once per process; a handler set
// before is called once the cushion is gone).
void armCushion();

// True once the cushion was spent and not held again.
extern std::atomic<bool> g_cushionSpent;

// Holds the cushion again, or throws std::bad_alloc when it cannot.
void recoverCushion();

// Before an engine table grows: throws std::bad_alloc while memory is short.
inline void checkBeforeGrowth()
{
    if (Q_UNLIKELY(g_cushionSpent.load(std::memory_order_relaxed)))
        recoverCushion();
}

// Makes room in a QHash for one more key, so that inserting one does not rehash inside Qt's
// noexcept code. The bigger table is a copy: when it cannot be made, std::bad_alloc leaves the
// table unchanged.
template <class Hash>
void makeRoomForOne(Hash &hash)
{
    checkBeforeGrowth();
    if (hash.size() >= hash.capacity()) {
        Hash bigger = hash;
        bigger.reserve(hash.size() + 1);
        hash.swap(bigger);
    }
}

} // namespace ESMemory
