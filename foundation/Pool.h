// Arena allocation for many small objects that all die together (XML nodes, debug tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Hands out storage from 8,192-byte blocks (larger requests get a block of their own size).
// Storage is never freed one allocation at a time: clear() or the destructor gives every block to
// one process-wide list of released blocks, from which any pool takes blocks again (first fit).
// Released blocks are filled with 0xFE so that a use of released storage shows; in
// AddressSanitizer builds all storage not handed out is also poisoned. Single-threaded.
class Pool
{
public:
    static constexpr uint32_t BlockSize = 8192;
    static constexpr uint8_t ReleasedFill = 0xFE;

    Pool() = default;
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    // Storage for size bytes rounded up to a multiple of 8, aligned to 8. Never returns null;
    // heap exhaustion (or a size beyond 32 bits once rounded) throws std::bad_alloc and leaves
    // the pool as it was.
    void *allocate(uint32_t size);

    // Releases every block; the pool is empty and usable again. Pointers into it are dead.
    void clear();

    // Gives every released block back to the heap, for the allocations that follow (a program
    // that parses nothing more after its start): pools then take new blocks when they need one.
    static void freeReleasedBlocks();

    // Makes pool (may be null) the pool that PoolObject allocations come from; returns the
    // previous one so that the caller can put it back.
    static Pool *setCurrentPool(Pool *pool);
    static Pool *currentPool() { return s_currentPool; }
    // The current pool, after making a never-destroyed default pool current when there is none.
    static Pool *currentOrDefaultPool();

    // Makes a pool current for the lifetime of the scope and puts the previous one back, also
    // when the scope is left by an exception.
    class CurrentScope
    {
    public:
        explicit CurrentScope(Pool *pool) : m_previous(setCurrentPool(pool)) {}
        ~CurrentScope() { setCurrentPool(m_previous); }
        CurrentScope(const CurrentScope &) = delete;
        CurrentScope &operator=(const CurrentScope &) = delete;

    private:
        Pool *m_previous;
    };

    // Introspection for tests and benchmarks.
    uint32_t usedBytes() const { return m_used; }
    uint32_t capacityBytes() const { return m_capacity; }
    const void *headBlockData() const;
    unsigned blockCount() const;
    static unsigned releasedBlockCount();

private:
    struct Block
    {
        Block *next;
        uint32_t size;
        unsigned char *data;
    };

    void *allocateSlow(uint32_t n);

    Block *m_head = nullptr;     // newest block first
    uint32_t m_used = 0;         // bytes handed out from the head block
    uint32_t m_capacity = 0;     // size of the head block

    static Pool *s_currentPool;
    static Block *s_releasedChunks;
};

// Base of classes whose objects live in the current pool. delete runs the destructor and frees
// nothing; the storage goes when the pool is cleared or destroyed.
class PoolObject
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *) noexcept {}
};

// Standard-container allocator drawing from the current pool; deallocation does nothing, so
// storage left behind when a container grows stays in the pool until it is cleared.
template<typename T>
struct Pool_allocator
{
    using value_type = T;

    Pool_allocator() noexcept = default;
    template<typename U>
    Pool_allocator(const Pool_allocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        static_assert(alignof(T) <= 8, "pool storage is aligned to 8 bytes");
        if (n > UINT32_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(PoolObject::operator new(n * sizeof(T)));
    }
    void deallocate(T *, std::size_t) noexcept {}

    template<typename U>
    bool operator==(const Pool_allocator<U> &) const noexcept { return true; }
};
