/*
 * Runs a function on a separately mapped stack and switches between it and its caller with the
 * ucontext calls. resume() enters the work and returns once the work suspends or ends; suspend()
 * saves the work's registers and goes back to the context the latest resume() stored. The
 * thread-local running pointer and each fiber's m_outer form a chain, so a fiber resumed inside
 * another returns control to that one.
 */
#include "foundation/Fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_FIBER_ASAN 1
#endif
#endif
#ifdef DRAVO_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The work's stack: reserved, not committed (pages come as they are touched), with a page
// below it that faults, so that an overflow stops the program instead of writing past it.
constexpr size_t kStackBytes = size_t(8) << 20;

thread_local Fiber *running = nullptr;

} // namespace

struct Fiber::Context
{
    ucontext_t work{};
    ucontext_t caller{};
    void *mapping = nullptr;
    size_t mappingBytes = 0;
    char *stack = nullptr;
#ifdef DRAVO_FIBER_ASAN
    // The caller's fake stack, kept while the work runs; the two fields below are the caller's
    // stack bounds, learnt on entering the work and needed to announce the switch back.
    void *fakeStack = nullptr;
    const void *callerBottom = nullptr;
    size_t callerSize = 0;
#endif
};

Fiber::Fiber(std::function<void()> work)
    : m_work(std::move(work)), m_context(new Context)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    m_context->mappingBytes = kStackBytes + page;
    m_context->mapping = mmap(nullptr, m_context->mappingBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    // A throwing constructor gets no destructor call, so the context is deleted by hand.
    if (m_context->mapping == MAP_FAILED) {
        delete m_context;
        throw std::bad_alloc();
    }
    // Stacks grow downwards, so the guard is the lowest page: with 4096-byte pages, the usable
    // stack starts 4096 bytes into the mapping.
    mprotect(m_context->mapping, page, PROT_NONE);
    m_context->stack = static_cast<char *>(m_context->mapping) + page;
}

Fiber::~Fiber()
{
    munmap(m_context->mapping, m_context->mappingBytes);
    delete m_context;
}

Fiber *Fiber::current()
{
    return running;
}

// makecontext passes int-sized arguments, so the pointer comes in halves: 0x7f1234567890 arrives
// as high 0x7f12 and low 0x34567890.
void Fiber::entry(unsigned low, unsigned high)
{
    auto *fiber = reinterpret_cast<Fiber *>((std::uintptr_t(high) << 32) | std::uintptr_t(low));
#ifdef DRAVO_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &fiber->m_context->callerBottom, &fiber->m_context->callerSize);
#endif
    fiber->run();
    fiber->m_state = State::Ended;
    running = fiber->m_outer;
#ifdef DRAVO_FIBER_ASAN
    // The work's stack is not entered again: its fake frames go.
    __sanitizer_start_switch_fiber(nullptr, fiber->m_context->callerBottom, fiber->m_context->callerSize);
#endif
    // uc_link returns to the caller's context.
}

void Fiber::run()
{
    try {
        m_work();
    } catch (...) {
        m_failure = std::current_exception();
    }
}

bool Fiber::resume()
{
    // A fiber that has resumed another one still counts as Running, so the inner work cannot
    // resume it in a circle.
    if (m_state == State::Running || m_state == State::Ended)
        return false;
    if (m_state == State::Fresh) {
        getcontext(&m_context->work);
        m_context->work.uc_stack.ss_sp = m_context->stack;
        m_context->work.uc_stack.ss_size = kStackBytes;
        m_context->work.uc_link = &m_context->caller;
        const auto self = std::uintptr_t(this);
        makecontext(&m_context->work, reinterpret_cast<void (*)()>(&Fiber::entry), 2, unsigned(self & 0xffffffffu),
                    unsigned(self >> 32));
    }
    m_state = State::Running;
    // Set on every resume, as a later one may come from a different fiber or from none.
    m_outer = running;
    running = this;
#ifdef DRAVO_FIBER_ASAN
    __sanitizer_start_switch_fiber(&m_context->fakeStack, m_context->stack, kStackBytes);
#endif
    swapcontext(&m_context->caller, &m_context->work);
#ifdef DRAVO_FIBER_ASAN
    __sanitizer_finish_switch_fiber(m_context->fakeStack, nullptr, nullptr);
#endif
    return true;
}

void Fiber::switchOut()
{
    // Both are set before the swap, because the code after it runs only at the next resume().
    m_state = State::Suspended;
    running = m_outer;
#ifdef DRAVO_FIBER_ASAN
    void *fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, m_context->callerBottom, m_context->callerSize);
#endif
    swapcontext(&m_context->work, &m_context->caller);
#ifdef DRAVO_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, &m_context->callerBottom, &m_context->callerSize);
#endif
}

bool Fiber::suspend()
{
    Fiber *fiber = running;
    if (!fiber)
        return false;
    fiber->switchOut();
    return true;
}
