// The engine's answer to memory running out inside Qt's containers.
//
// QHash allocates inside its noexcept insertion: a failed allocation there ends the process in
// std::terminate, not in a std::bad_alloc the engine can report. The engine's own tables (the
// string pool, the property index of large objects, the sparse elements) are therefore its own
// (ESPositionIndex): they grow before they insert, outside noexcept code, and a failure is an
// ordinary std::bad_alloc that leaves the table as it was. What Qt still allocates where it
// cannot throw (an activation's sharing table, say) is covered by a cushion: the first
// allocation that fails releases it and succeeds, and the next growth of an engine table, once no
// cushion can be held again, throws std::bad_alloc, which eval reports as "out of memory".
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

} // namespace ESMemory
