#include "foundation/Pool.h"

#include <cstring>
#include <memory>

// Outside AddressSanitizer builds both macros expand to nothing.
#include <sanitizer/asan_interface.h>

// In AddressSanitizer builds storage that is not handed out is poisoned: the unused rest of
// every block and all of every released block, so that a use of storage after its pool was
// cleared, or beyond what was allocated, is reported where it happens.

Pool *Pool::s_currentPool = nullptr;
Pool::Block *Pool::s_releasedChunks = nullptr;

Pool::~Pool()
{
    clear();
    if (s_currentPool == this)
        s_currentPool = nullptr;
}

void *Pool::allocate(uint32_t size)
{
    if (size > UINT32_MAX - 7)
        throw std::bad_alloc();
    const uint32_t n = (size + 7) & ~uint32_t(7);
    // 64-bit sum: used + n must not wrap past the end of the head block.
    if (m_head && uint64_t(m_used) + n <= m_capacity) {
        void *result = m_head->data + m_used;
        ASAN_UNPOISON_MEMORY_REGION(result, size);
        m_used += n;
        return result;
    }
    void *result = allocateSlow(n);
    ASAN_UNPOISON_MEMORY_REGION(result, size);
    return result;
}

void *Pool::allocateSlow(uint32_t n)
{
    const uint32_t wanted = n > BlockSize ? n : BlockSize;

    // First fit in the released list: the most recently released block comes first.
    for (Block **link = &s_releasedChunks; *link; link = &(*link)->next) {
        Block *block = *link;
        if (block->size >= wanted) {
            *link = block->next;
            block->next = m_head;
            m_head = block;
            m_capacity = block->size;
            m_used = n;
            return block->data;
        }
    }

    // The pool's fields change only once both allocations have succeeded.
    auto record = std::make_unique<Block>();
    record->data = new unsigned char[wanted];
    ASAN_POISON_MEMORY_REGION(record->data, wanted);
    record->size = wanted;
    record->next = m_head;
    m_head = record.release();
    m_capacity = wanted;
    m_used = n;
    return m_head->data;
}

void Pool::clear()
{
    Block *block = m_head;
    while (block) {
        Block *next = block->next;
        ASAN_UNPOISON_MEMORY_REGION(block->data, block->size);
        std::memset(block->data, ReleasedFill, block->size);
        ASAN_POISON_MEMORY_REGION(block->data, block->size);
        block->next = s_releasedChunks;
        s_releasedChunks = block;
        block = next;
    }
    m_head = nullptr;
    m_used = 0;
    m_capacity = 0;
}

void Pool::freeReleasedBlocks()
{
    while (Block *block = s_releasedChunks) {
        s_releasedChunks = block->next;
        ASAN_UNPOISON_MEMORY_REGION(block->data, block->size);
        delete[] block->data;
        delete block;
    }
}

Pool *Pool::setCurrentPool(Pool *pool)
{
    Pool *previous = s_currentPool;
    s_currentPool = pool;
    return previous;
}

Pool *Pool::currentOrDefaultPool()
{
    if (!s_currentPool) {
        // The default pool lives for the whole run: objects in it may be reached until exit.
        static Pool *defaultPool = new Pool;
        s_currentPool = defaultPool;
    }
    return s_currentPool;
}

const void *Pool::headBlockData() const
{
    return m_head ? m_head->data : nullptr;
}

unsigned Pool::blockCount() const
{
    unsigned count = 0;
    for (const Block *b = m_head; b; b = b->next)
        ++count;
    return count;
}

unsigned Pool::releasedBlockCount()
{
    unsigned count = 0;
    for (const Block *b = s_releasedChunks; b; b = b->next)
        ++count;
    return count;
}

void *PoolObject::operator new(std::size_t size)
{
    if (size > UINT32_MAX)
        throw std::bad_alloc();
    return Pool::currentOrDefaultPool()->allocate(uint32_t(size));
}
