#include "script/ESMemory.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

namespace ESMemory {

std::atomic<bool> g_cushionSpent{false};

namespace {

// Enough for the span storage one insertion allocates (a few KB) many times over, small beside
// any machine's memory. A mapping without access, apart from the heap: it costs address space
// only (what an address-space limit counts), and unmapping it gives that back to the heap.
constexpr std::size_t CushionBytes = std::size_t(4) << 20;

std::atomic<void *> cushion{nullptr};
std::new_handler previousHandler = nullptr;

void spendCushion()
{
    if (void *c = cushion.exchange(nullptr)) {
        munmap(c, CushionBytes);
        g_cushionSpent.store(true);
        return; // operator new tries again
    }
    if (previousHandler)
        previousHandler();
    else
        throw std::bad_alloc();
}

bool holdCushion()
{
    if (cushion.load())
        return true;
    void *c = mmap(nullptr, CushionBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (c == MAP_FAILED)
        return false;
    void *expected = nullptr;
    if (!cushion.compare_exchange_strong(expected, c))
        munmap(c, CushionBytes);
    return true;
}

} // namespace

void armCushion()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        g_cushionSpent.store(!holdCushion());
        previousHandler = std::set_new_handler(spendCushion);
    });
}

void recoverCushion()
{
    if (!holdCushion())
        throw std::bad_alloc();
    g_cushionSpent.store(false);
}

} // namespace ESMemory
