// Script objects, their property tables and the callable part of function objects.
#pragma once

#include "script/ESPositionIndex.h"
#include "script/ESValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class ESClass;
class ESCode;
class ESString;

// Attribute bits of a property (stored in compiled variable tables too: append only).
enum ESAttribute : std::int32_t {
    ReadOnly = 1,
    DontEnum = 2,
    DontDelete = 4,
    ParameterBit = 8, // variable tables of compiled code only: the entry is a parameter
};

// One property entry; a null name marks a deleted slot (or an unnamed extra argument of an
// activation object).
struct ESProperty
{
    ESString *name = nullptr;
    std::int32_t attributes = 0;
    ESValue value;
};

// The callable part of a function object. Holds a reference on its code object; closures are
// owned by the context that made them.
class ESClosure
{
public:
    ESClosure(ESCode *code, class ESContext *context);
    ~ESClosure();
    ESClosure(const ESClosure &) = delete;
    ESClosure &operator=(const ESClosure &) = delete;

    std::int32_t parameterCount = 0;
    std::int32_t localCount = 0;
    ESCode *code = nullptr;
    ESObject *scope = nullptr; // head of the scope chain when the closure was made
};

// An ordered property table: deletion blanks an entry in place. Tables above eight entries add a
// hash index from name to slot, so large objects (arrays of many elements) stay linear to fill.
// When blanked entries outnumber the live ones, the next append squeezes them out (keeping the
// order), so that a put/delete loop does not grow the table without bound; that moves slots,
// so the global object and activation objects, whose slots compiled code names, keep theirs.
class ESPropertyTable
{
public:
    // Slots never move from now on (blanked entries stay).
    void keepSlots() { m_keepSlots = true; }

    int size() const { return static_cast<int>(m_entries.size()); }
    ESProperty &operator[](int slot) { return m_entries[static_cast<std::size_t>(slot)]; }
    const ESProperty &operator[](int slot) const { return m_entries[static_cast<std::size_t>(slot)]; }

    // Slot of the named entry, or -1. A null name is never found.
    int find(const ESString *name) const;
    // Appends an entry (the name must not be present) and returns its slot; may move the
    // other entries' slots (see above).
    int append(ESString *name, std::int32_t attributes, const ESValue &value);
    // Blanks the entry in place.
    void blank(int slot);
    // Reserves room for n more entries (activation objects know their size).
    void reserve(int n) { m_entries.reserve(m_entries.size() + static_cast<std::size_t>(n)); }

    std::vector<ESProperty>::iterator begin() { return m_entries.begin(); }
    std::vector<ESProperty>::iterator end() { return m_entries.end(); }
    std::vector<ESProperty>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<ESProperty>::const_iterator end() const { return m_entries.end(); }

private:
    static constexpr std::size_t IndexThreshold = 8;
    // Fewer blanked entries than this are left in place.
    static constexpr std::size_t SqueezeThreshold = 16;
    void squeeze();
    // Adds the hash index once the table passed IndexThreshold entries.
    void makeIndex();
    std::vector<ESProperty> m_entries;
    std::unique_ptr<ESPositionIndex> m_index;
    std::uint32_t m_blanked = 0; // beside m_keepSlots: one word for both
    bool m_keepSlots = false;
};

// An object's elements that are not in its dense vector: those far beyond it and those with
// attributes. A vector in no particular order (a removal moves the last element into the gap)
// with a hash index by element index. Callers that list elements sort what they take from it.
class ESSparseElements
{
public:
    struct Element
    {
        std::int32_t attributes = 0;
        std::uint32_t index = 0;
        ESValue value;
    };

    std::size_t size() const { return m_elements.size(); }
    bool empty() const { return m_elements.empty(); }
    // The heap bytes of the elements and the index.
    std::size_t bytes() const { return m_elements.capacity() * sizeof(Element) + m_index.bytes(); }

    Element *find(std::uint32_t index) const
    {
        const std::int32_t at = m_index.find(index, [&](std::int32_t p) { return m_elements[std::size_t(p)].index == index; });
        return at == ESPositionIndex::None ? nullptr : const_cast<Element *>(&m_elements[std::size_t(at)]);
    }
    // Adds an element that is not there yet; returns the bytes the storage grew by.
    std::size_t insert(std::uint32_t index, std::int32_t attributes, const ESValue &value);
    // Removes the element, if there.
    void erase(std::uint32_t index);
    // Removes the elements at or above first whose attributes have none of the keep bits.
    void eraseFrom(std::uint32_t first, std::int32_t keep);

    // Calls f(const Element &) for every element, in no particular order.
    template<typename F>
    void forEach(F &&f) const
    {
        for (const Element &e : m_elements)
            f(e);
    }
    // The elements in increasing index order.
    std::vector<const Element *> sorted() const;

private:
    std::vector<Element> m_elements;
    ESPositionIndex m_index;
};

class ESObject
{
public:
    ESObject *prototype = nullptr;
    ESValue value; // internal value (wrapper primitive, time value, help name ...)
    ESClosure *callClosure = nullptr;
    ESClosure *constructClosure = nullptr;
    ESClass *esClass = nullptr;
    ESPropertyTable properties;
    ESObject *nextFree = nullptr;
    // Arrays and plain objects keep the properties named by array indexes beside the table,
    // by number: a dense vector (index i at position i, Hole where none is; no attributes) and,
    // for indexes far beyond the vector or with attributes, the sparse elements. The property table
    // of such an object never holds an index name, so element access needs no name and interns none.
    using Element = ESSparseElements::Element;
    std::vector<ESValue> elements;
    std::unique_ptr<ESSparseElements> sparse;
    // Kept beside the flags below, so that they share one word (objects are many).
    std::int32_t builtinId = -1;
    bool hasElements = false;
    // Collector state: handed out (not on the free list), and reached in the current mark.
    bool allocated = false;
    bool marked = false;

    // Own-property helpers that bypass the class (the ordinary operations of the engine).
    int findOwn(const ESString *name) const { return properties.find(name); }
    ESProperty *ownProperty(const ESString *name)
    {
        int slot = properties.find(name);
        return slot < 0 ? nullptr : &properties[slot];
    }
    bool isFunction() const { return callClosure != nullptr; }
    // The dense element at index i, or null for a hole or an index beyond the vector.
    ESValue *denseElement(std::uint32_t i)
    {
        if (i >= elements.size() || elements[i].kind == ESValue::Hole)
            return nullptr;
        return &elements[i];
    }
    const ESValue *denseElement(std::uint32_t i) const { return const_cast<ESObject *>(this)->denseElement(i); }
    // The sparse element at index i, or null.
    Element *sparseElement(std::uint32_t i) const
    {
        return sparse ? sparse->find(i) : nullptr;
    }
    // The own element's value (dense or sparse), or null.
    ESValue *ownElement(std::uint32_t i)
    {
        if (ESValue *v = denseElement(i))
            return v;
        Element *e = sparseElement(i);
        return e ? &e->value : nullptr;
    }
};
