// The collector of a context's objects and texts: mark from the roots, sweep into the free
// lists.
#include "script/ESContext.h"

#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESNativeError.h"
#include "script/ESNativeString.h"

#include <pthread.h>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define ES_STACK_WORDS_DEFINED(begin, bytes) VALGRIND_MAKE_MEM_DEFINED_IF_ADDRESSABLE(begin, bytes)
#else
#define ES_STACK_WORDS_DEFINED(begin, bytes) ((void)0)
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ES_ASAN 1
#endif
#endif
#ifdef ES_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t MinimumBytes = ESContext::MinimumCollectionBytes;

struct StackBounds
{
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

// The running thread's stack, asked once per thread.
const StackBounds &threadStack()
{
    thread_local StackBounds bounds = [] {
        StackBounds b;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void *address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
                b.low = std::uintptr_t(address);
                b.high = b.low + size;
            }
            pthread_attr_destroy(&attributes);
        }
        return b;
    }();
    return bounds;
}

} // namespace

ESContext::RootedValues::RootedValues(ESContext *context, const ESValue *values, std::size_t count)
    : m_context(context)
{
    m_context->m_rootedValues.emplace_back(values, count);
}

ESContext::RootedValues::~RootedValues()
{
    m_context->m_rootedValues.pop_back();
}

std::size_t ESContext::collectionBudget(std::size_t liveBytes)
{
    // From FullBudgetBytes of live data on, as many bytes allocated before the next collection
    // as the live data holds, so that the work of collecting stays in proportion to the work of
    // allocating (a few objects with many properties cost as much to mark as many objects) and
    // the heap stays within about twice the live data. Below, the live data's share of
    // FullBudgetBytes of it: collections of a small heap are cheap, and a small script's
    // memory above the engine's own is then mostly what it keeps rather than as much again in
    // garbage.
    const std::size_t budget = liveBytes >= FullBudgetBytes
                                   ? liveBytes
                                   : std::size_t(std::uint64_t(liveBytes) * liveBytes / FullBudgetBytes);
    return std::max(MinimumBytes, budget);
}

void ESContext::setCollectionInterval(std::size_t n)
{
    m_interval = n;
    m_objectThreshold = m_textThreshold = m_slotThreshold = n ? n : SIZE_MAX;
    m_byteThreshold = n ? n * 64 : MinimumBytes;
}

void ESContext::addRoot(ESValue *slot)
{
    m_valueRoots.push_back(slot);
}

void ESContext::removeRoot(ESValue *slot)
{
    const auto it = std::find(m_valueRoots.rbegin(), m_valueRoots.rend(), slot);
    if (it != m_valueRoots.rend())
        m_valueRoots.erase(std::next(it).base());
}

void ESContext::addRoot(ESObject **slot)
{
    m_objectRoots.push_back(slot);
}

void ESContext::removeRoot(ESObject **slot)
{
    const auto it = std::find(m_objectRoots.rbegin(), m_objectRoots.rend(), slot);
    if (it != m_objectRoots.rend())
        m_objectRoots.erase(std::next(it).base());
}

void ESContext::indexChunk(const void *begin, std::size_t bytes, bool objects)
{
    const ChunkRange range{std::uintptr_t(begin), std::uintptr_t(begin) + bytes, objects};
    const auto at = std::lower_bound(m_chunkRanges.begin(), m_chunkRanges.end(), range,
                                     [](const ChunkRange &a, const ChunkRange &b) { return a.begin < b.begin; });
    m_chunkRanges.insert(at, range);
}

void ESContext::markObject(ESObject *o)
{
    if (!o || o->marked)
        return;
    o->marked = true;
    m_markStack.push_back(o);
}

void ESContext::markText(QString *text)
{
    TextCell *cell = reinterpret_cast<TextCell *>(text);
    cell->marked = true;
}

void ESContext::markValue(const ESValue &v)
{
    if (v.kind == ESValue::Object)
        markObject(v.object);
    else if (v.kind == ESValue::Text)
        markText(v.text);
}

// A word that points into a chunk marks the object or text it lies in (an interior pointer
// too), when that is handed out.
void ESContext::markWord(std::uintptr_t word)
{
    if (m_chunkRanges.empty() || word < m_chunkRanges.front().begin || word >= m_chunkRanges.back().end)
        return;
    auto it = std::upper_bound(m_chunkRanges.begin(), m_chunkRanges.end(), word,
                               [](std::uintptr_t w, const ChunkRange &r) { return w < r.begin; });
    if (it == m_chunkRanges.begin())
        return;
    --it;
    if (word >= it->end)
        return;
    if (it->objects) {
        ESObject *o = reinterpret_cast<ESObject *>(it->begin) + (word - it->begin) / sizeof(ESObject);
        if (o->allocated)
            markObject(o);
    } else {
        TextCell *cell = reinterpret_cast<TextCell *>(it->begin) + (word - it->begin) / sizeof(TextCell);
        if (cell->allocated)
            cell->marked = true;
    }
}

// Every word from here to the top of the thread's stack: the locals and spilled registers of
// the built-ins and hosts below. Reads outside any object the sanitizer knows of.
__attribute__((noinline, no_sanitize("address"))) void ESContext::scanMachineStack()
{
    __builtin_unwind_init(); // the callee-saved registers go to this frame
    const StackBounds &stackBounds = threadStack();
    volatile std::uintptr_t here = 0;
    std::uintptr_t low = std::uintptr_t(&here) & ~std::uintptr_t(sizeof(void *) - 1);
    std::uintptr_t high = stackBounds.high;
    if (!high || low < stackBounds.low || low >= high) {
        // Not on a stack we know (should not happen): scan a generous window above.
        high = low + (std::size_t(1) << 16);
    }
    // Unused stack words are uninitialised; under valgrind they count as defined here, as any
    // value in them is only compared with the chunks' bounds.
    ES_STACK_WORDS_DEFINED(reinterpret_cast<void *>(low), high - low);
#ifdef ES_ASAN
    // With detect_stack_use_after_return, AddressSanitizer keeps locals in fake frames off the
    // machine stack; the machine stack still points at them, so each such frame is scanned too.
    void *fakeStack = __asan_get_current_fake_stack();
#endif
    for (std::uintptr_t at = low; at + sizeof(std::uintptr_t) <= high; at += sizeof(std::uintptr_t)) {
        std::uintptr_t word;
        std::memcpy(&word, reinterpret_cast<const void *>(at), sizeof word);
        markWord(word);
#ifdef ES_ASAN
        void *frameBegin = nullptr;
        void *frameEnd = nullptr;
        if (fakeStack && __asan_addr_is_in_fake_stack(fakeStack, reinterpret_cast<void *>(word), &frameBegin, &frameEnd)) {
            for (auto f = std::uintptr_t(frameBegin); f + sizeof(std::uintptr_t) <= std::uintptr_t(frameEnd);
                 f += sizeof(std::uintptr_t)) {
                std::uintptr_t inner;
                std::memcpy(&inner, reinterpret_cast<const void *>(f), sizeof inner);
                markWord(inner);
            }
        }
#endif
    }
}

void ESContext::collect()
{
    if (m_collecting || !stack)
        return;
    m_collecting = true;
    ++m_collections;

    // --- mark ---
    markValue(accumulator);
    markValue(secondRegister);
    for (std::int32_t i = 0; i < stackDepth; ++i)
        markValue(stack[i]);
    for (ESObject *o : {scopeChain, thisObject, global, objectPrototype, functionPrototype, stringPrototype,
                        numberPrototype, booleanPrototype, arrayPrototype, datePrototype, m_activation})
        markObject(o);
    for (ESNativeError *kind : std::initializer_list<ESNativeError *>{errorClass, evalErrorClass, referenceErrorClass,
                                                                       rangeErrorClass, syntaxErrorClass, typeErrorClass}) {
        if (kind) {
            markObject(kind->prototype());
            markObject(kind->object());
        }
    }
    if (stringClass)
        markObject(stringClass->toStringMethod());
    for (ESValue *slot : m_valueRoots)
        markValue(*slot);
    for (ESObject **slot : m_objectRoots)
        markObject(*slot);
    for (const auto &[values, count] : m_rootedValues) {
        for (std::size_t i = 0; i < count; ++i)
            markValue(values[i]);
    }
    for (const std::vector<TryHandler> *handlers : m_handlerStacks) {
        for (const TryHandler &h : *handlers) {
            markValue(h.accumulator);
            markObject(h.scope);
        }
    }
    scanMachineStack();
    // The heap bytes of what the mark reaches: the objects with their slots here, the texts in
    // the sweep. They set the budget of the next collection.
    std::size_t liveBytes = 0;
    while (!m_markStack.empty()) {
        ESObject *o = m_markStack.back();
        m_markStack.pop_back();
        liveBytes += sizeof(ESObject) + std::size_t(o->properties.size()) * sizeof(ESProperty)
                     + o->elements.capacity() * sizeof(ESValue) + (o->sparse ? o->sparse->bytes() : 0);
        markObject(o->prototype);
        markValue(o->value);
        if (o->callClosure)
            markObject(o->callClosure->scope);
        if (o->constructClosure)
            markObject(o->constructClosure->scope);
        for (const ESProperty &p : o->properties)
            markValue(p.value);
        for (const ESValue &e : o->elements)
            markValue(e);
        if (o->sparse) {
            o->sparse->forEach([this](const ESObject::Element &e) { markValue(e.value); });
        }
        if (argumentsClass && o->esClass == argumentsClass)
            markObject(argumentsClass->sharedActivation(o));
    }

    // --- sweep ---
    int liveObjects = 0;
    for (const std::unique_ptr<ESObject[]> &chunk : m_chunks) {
        for (int i = 0; i < ChunkSize; ++i) {
            ESObject &o = chunk[std::size_t(i)];
            if (!o.allocated)
                continue;
            if (o.marked) {
                o.marked = false;
                ++liveObjects;
            } else {
                releaseObject(&o);
            }
        }
    }
    std::size_t liveTexts = 0;
    for (const std::unique_ptr<TextCell[]> &chunk : m_textChunks) {
        for (int i = 0; i < ChunkSize; ++i) {
            TextCell &cell = chunk[std::size_t(i)];
            if (!cell.allocated)
                continue;
            if (cell.marked) {
                cell.marked = false;
                ++liveTexts;
                // A buffer that texts share counts once, a share for each.
                const QString::DataPointer &buffer = cell.text.data_ptr();
                liveBytes += sizeof(TextCell);
                if (buffer.d)
                    liveBytes += textBufferBytes(buffer.d->constAllocatedCapacity())
                                 / std::size_t(std::max(1, buffer.d->ref_.loadRelaxed()));
            } else {
                cell.text = QString();
                cell.allocated = false;
                cell.tip = false;
                cell.nextFree = m_freeTexts;
                m_freeTexts = &cell;
            }
        }
    }
    m_liveObjects = liveObjects;
    m_liveTexts = liveTexts;
    if (m_interval) {
        setCollectionInterval(m_interval);
    } else {
        m_byteThreshold = collectionBudget(liveBytes);
    }
    m_objectsSinceCollection = 0;
    m_textsSinceCollection = 0;
    m_bytesSinceCollection = 0;
    m_slotsSinceCollection = 0;
    m_collecting = false;
}

void ESContext::releaseObject(ESObject *o)
{
    if (argumentsClass && o->esClass == argumentsClass)
        argumentsClass->forget(o);
    if (o->constructClosure != o->callClosure)
        delete o->constructClosure;
    delete o->callClosure;
    o->~ESObject();
    new (o) ESObject();
    o->nextFree = m_freeList;
    m_freeList = o;
    --m_liveObjects;
}
