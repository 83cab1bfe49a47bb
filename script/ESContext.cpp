/*
 * Holds the objects, texts and properties of a running script and the operations on them. An
 * access by name enters through get or put, which hand it to the object's class if it has one; the
 * ordinary path then sends index names on objects with hasElements to the dense vector or the
 * sparse map, and other names to the property table. Reads go on along the prototype chain, while
 * writes and deletes touch the object itself. New objects and texts come from free lists threaded
 * through fixed chunks, and the counters raised on the way feed maybeCollect. The dynamic
 * functions find the scope object for a name first and then use the same operations.
 */
#include "script/ESContext.h"

#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESCode.h"
#include "script/ESNativeArray.h"
#include "script/ESNativeBoolean.h"
#include "script/ESNativeDate.h"
#include "script/ESNativeError.h"
#include "script/ESNativeFunction.h"
#include "script/ESNativeGlobal.h"
#include "script/ESNativeMath.h"
#include "script/ESNativeNumber.h"
#include "script/ESNativeObject.h"
#include "script/ESNativeString.h"
#include "script/ESMemory.h"
#include "script/ESString.h"

#include <algorithm>
#include <type_traits>

// --- property tables ---------------------------------------------------------------------------

namespace {

// A name's hash in a property table's index: its pool index, which no other name has.
std::uint32_t nameHash(const ESString *name)
{
    return std::uint32_t(name->index);
}

} // namespace

int ESPropertyTable::find(const ESString *name) const
{
    // Blanked entries have a null name, so searching for null would find one of them.
    if (!name)
        return -1;
    if (m_index) {
        // Each name remembers the table and slot where it was last found. The memory can be out of
        // date after a blank or a squeeze, so it counts only if the slot is still in range and
        // still holds this name; otherwise the index is asked.
        if (name->lastTable == this && std::size_t(name->lastSlot) < m_entries.size()
            && m_entries[std::size_t(name->lastSlot)].name == name)
            return name->lastSlot;
        const int slot = m_index->find(nameHash(name), [&](std::int32_t s) { return m_entries[std::size_t(s)].name == name; });
        if (slot < 0)
            return -1;
        name->lastTable = this;
        name->lastSlot = slot;
        return slot;
    }
    const std::size_t n = m_entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (m_entries[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

int ESPropertyTable::append(ESString *name, std::int32_t attributes, const ESValue &value)
{
    // Squeezing waits until at least half the entries are blank, which spreads its cost over many
    // deletions: past the threshold, 40 blanks among 80 entries are enough and 39 are not. It
    // renumbers slots, so a slot number from before an append may be wrong after it unless
    // m_keepSlots is set.
    if (!m_keepSlots && m_blanked >= SqueezeThreshold && std::size_t(m_blanked) * 2 >= m_entries.size())
        squeeze();
    const int slot = static_cast<int>(m_entries.size());
    if (!m_index) {
        m_entries.push_back(ESProperty{name, attributes, value});
        // The entry that crosses the threshold is already in m_entries, so makeIndex covers it and
        // it needs no insert of its own.
        if (m_entries.size() > IndexThreshold)
            makeIndex();
        return slot;
    }
    // The index grows before the entry is added: when memory runs out, std::bad_alloc leaves
    // the table as it was.
    if (name)
        m_index->reserve(1);
    m_entries.push_back(ESProperty{name, attributes, value});
    if (name)
        m_index->insert(nameHash(name), slot);
    return slot;
}

void ESPropertyTable::makeIndex()
{
    // The table stays without an index, and without the entry just appended, when there is no
    // memory for one.
    try {
        auto index = std::make_unique<ESPositionIndex>();
        index->reserve(m_entries.size() * 2);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].name)
                index->insert(nameHash(m_entries[i].name), static_cast<int>(i));
        }
        // Put in place only when complete, because find takes an existing index as the full answer
        // and no longer scans the entries.
        m_index = std::move(index);
    } catch (...) {
        m_entries.pop_back();
        throw;
    }
}

void ESPropertyTable::blank(int slot)
{
    ESProperty &p = m_entries[static_cast<std::size_t>(slot)];
    // Blanking a blank slot again must not raise the count. The index entry is removed here, while
    // the name that gives its hash is still in the slot.
    if (p.name) {
        ++m_blanked;
        if (m_index)
            m_index->remove(nameHash(p.name), slot);
    }
    // The entry is emptied but not erased, so the slots after it keep their numbers.
    p = ESProperty{};
}

void ESPropertyTable::squeeze()
{
    // The survivors keep their order but move down: with a, blank, b, the slot of b goes from 2 to
    // 1. That is why the index is filled again below.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const ESProperty &p) { return !p.name; }),
                    m_entries.end());
    m_blanked = 0;
    // The index keeps its slots, so filling it again allocates nothing.
    if (m_index) {
        m_index->clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index->insert(nameHash(m_entries[i].name), static_cast<int>(i));
    }
}

// --- sparse elements ---------------------------------------------------------------------------

std::size_t ESSparseElements::insert(std::uint32_t index, std::int32_t attributes, const ESValue &value)
{
    // The result is how many bytes the container grew by, which callers add to the collection
    // counters. The index must not be present yet; nothing here looks for a duplicate.
    const std::size_t before = bytes();
    // Room in the index comes first, so that running out of memory cannot leave an element that
    // the index does not know.
    m_index.reserve(1);
    m_elements.push_back(Element{attributes, index, value});
    m_index.insert(index, std::int32_t(m_elements.size() - 1));
    return bytes() - before;
}

void ESSparseElements::erase(std::uint32_t index)
{
    const Element *e = find(index);
    if (!e)
        return;
    const std::int32_t at = std::int32_t(e - m_elements.data());
    const std::int32_t last = std::int32_t(m_elements.size() - 1);
    m_index.remove(index, at);
    // The last element fills the gap, so nothing else has to move. Erasing position 1 of four
    // moves position 3 there and renumbers it from 3 to 1 in the index. Storage order therefore
    // says nothing about index order, and pointers to elements do not survive an erase.
    if (at != last) {
        m_elements[std::size_t(at)] = m_elements.back();
        m_index.renumber(m_elements[std::size_t(at)].index, last, at);
    }
    m_elements.pop_back();
}

void ESSparseElements::eraseFrom(std::uint32_t first, std::int32_t keep)
{
    // The indices are collected first because erase moves the last element into the gap, which
    // would upset a loop over m_elements. An element with any attribute bit of keep survives; with
    // keep 0, everything from first on goes.
    std::vector<std::uint32_t> doomed;
    for (const Element &e : m_elements) {
        if (e.index >= first && !(e.attributes & keep))
            doomed.push_back(e.index);
    }
    for (std::uint32_t index : doomed)
        erase(index);
}

std::vector<const ESSparseElements::Element *> ESSparseElements::sorted() const
{
    // The pointers lead into m_elements and hold only until the next insert or erase.
    std::vector<const Element *> elements;
    elements.reserve(m_elements.size());
    for (const Element &e : m_elements)
        elements.push_back(&e);
    std::sort(elements.begin(), elements.end(), [](const Element *a, const Element *b) { return a->index < b->index; });
    return elements;
}

// --- closures ----------------------------------------------------------------------------------

ESClosure::ESClosure(ESCode *c, ESContext *context) : code(c)
{
    if (code) {
        code->ref();
        parameterCount = code->parameterCount;
        localCount = code->localCount;
    }
    // The scope chain is taken as it stands when the closure is made, so the function later sees
    // the variables of the place that created it, not of its caller.
    scope = context ? context->scopeChain : nullptr;
}

ESClosure::~ESClosure()
{
    if (code)
        code->deref();
}

// --- the context -------------------------------------------------------------------------------

ESContext::ESContext()
{
    ESMemory::armCushion();
    m_pollTimer.start();
}

ESContext::~ESContext()
{
    // 1. the value stack
    m_stackStorage.reset();
    stack = nullptr;
    // 2. the class singletons, in the order they were installed
    delete objectClass;
    delete booleanClass;
    delete arrayClass;
    delete globalClass;
    delete errorClass;
    delete rangeErrorClass;
    delete referenceErrorClass;
    delete syntaxErrorClass;
    delete typeErrorClass;
    delete evalErrorClass;
    delete numberClass;
    delete mathClass;
    delete stringClass;
    delete functionClass;
    delete dateClass;
    delete activationClass;
    delete argumentsClass;
    // 3. the objects with their closures (each closure releases its code reference once)
    for (const std::unique_ptr<ESObject[]> &chunk : m_chunks) {
        for (int i = 0; i < ChunkSize; ++i) {
            ESObject &o = chunk[std::size_t(i)];
            // A function object may use one closure for both roles, as those built by
            // parseFunction do; deleting both pointers would then free it twice.
            if (o.constructClosure != o.callClosure)
                delete o.constructClosure;
            delete o.callClosure;
        }
    }
    m_chunks.clear();
    m_textChunks.clear();
}

bool ESContext::pollStop()
{
    // Once stopped, the answer stays true without asking again. Otherwise carryOnExecuting is
    // asked on one call in 256, when the low eight bits of the counter are zero, which keeps the
    // usual poll cheap.
    if (!m_stopped && (++m_pollCounter & 255u) == 0 && !carryOnExecuting())
        m_stopped = true;
    return m_stopped;
}

bool ESContext::carryOnExecuting()
{
    return true;
}

bool ESContext::pollIntervalElapsed()
{
    // The timer restarts only when the answer is true, so short gaps between calls add up: calls
    // at 4, 8 and 12 ms give false, false, true.
    if (m_pollTimer.elapsed() < 10)
        return false;
    m_pollTimer.restart();
    return true;
}

void ESContext::addChunk()
{
    auto chunk = std::make_unique<ESObject[]>(ChunkSize);
    for (int i = 0; i < ChunkSize; ++i) {
        ESObject *o = &chunk[std::size_t(i)];
        o->nextFree = m_freeList;
        m_freeList = o;
    }
    indexChunk(chunk.get(), sizeof(ESObject) * ChunkSize, true);
    // Moving the unique_ptr leaves the array where it is, so the addresses just linked and indexed
    // stay valid.
    m_chunks.push_back(std::move(chunk));
    ++m_chunkCount;
}

ESObject *ESContext::mkobj()
{
    ++m_objectsSinceCollection;
    m_bytesSinceCollection += sizeof(ESObject);
    // Runs before the free list is looked at, so objects given back by a collection are used
    // before a new chunk is made.
    maybeCollect();
    if (!m_freeList)
        addChunk();
    ESObject *o = m_freeList;
    m_freeList = o->nextFree;
    o->nextFree = nullptr;
    o->allocated = true;
    ++m_objectCount;
    ++m_liveObjects;
    return o;
}

ESObject *ESContext::mkobj(ESObject *prototype, ESClass *esClass)
{
    ESObject *o = mkobj();
    o->prototype = prototype;
    o->esClass = esClass;
    // This flag decides where index names are stored. Objects of other classes, or without a
    // class, keep a name such as "0" in the property table like any other name.
    o->hasElements = esClass
                     && (esClass == static_cast<ESClass *>(arrayClass) || esClass == static_cast<ESClass *>(objectClass));
    return o;
}

ESObject *ESContext::mkobj(ESObject *prototype, ESClass *esClass, const ESValue &value)
{
    ESObject *o = mkobj(prototype, esClass);
    o->value = value;
    return o;
}

ESObject *ESContext::mkobj(ESObject *prototype, ESClosure *callClosure, ESClosure *constructClosure,
                           ESClass *esClass)
{
    ESObject *o = mkobj(prototype, esClass);
    o->callClosure = callClosure;
    o->constructClosure = constructClosure;
    return o;
}

ESClosure *ESContext::mkclosure(ESCode *code)
{
    // Owned by the function object it is given to, released with it.
    return new ESClosure(code, this);
}

ESValue ESContext::mktext(const QString &text)
{
    // Counted as a new buffer: the text is usually one the caller has just made.
    return mktext(QString(text), false, textBufferBytes(text.size()));
}

ESValue ESContext::mktext(QString &&text, bool tip, std::size_t allocatedBytes)
{
    // Checked before anything is counted or taken, so a text that is too long costs no cell.
    checkStringLength(text.size());
    ++m_textsSinceCollection;
    m_bytesSinceCollection += sizeof(TextCell) + allocatedBytes;
    maybeCollect();
    if (!m_freeTexts) {
        auto chunk = std::make_unique<TextCell[]>(ChunkSize);
        for (int i = 0; i < ChunkSize; ++i) {
            chunk[std::size_t(i)].nextFree = m_freeTexts;
            m_freeTexts = &chunk[std::size_t(i)];
        }
        indexChunk(chunk.get(), sizeof(TextCell) * ChunkSize, false);
        m_textChunks.push_back(std::move(chunk));
    }
    TextCell *cell = m_freeTexts;
    m_freeTexts = cell->nextFree;
    cell->nextFree = nullptr;
    cell->allocated = true;
    cell->text = std::move(text);
    cell->tip = tip;
    ++m_liveTexts;
    // concatenate casts the text pointer back to its cell. That works only while text is the first
    // member and the layout is standard, which gives both the same address.
    static_assert(std::is_standard_layout_v<TextCell>, "a text value points at its cell");
    return ESValue::fromText(&cell->text);
}

void ESContext::checkStringLength(qint64 length)
{
    // The length is 64 bits wide so that callers can pass the sum of two lengths before building
    // the text. A length of exactly maxStringLength is allowed.
    if (length > maxStringLength)
        throwException(rangeErrorClass->object(), QStringLiteral("string too long: %1 characters, at most %2")
                                                       .arg(length)
                                                       .arg(maxStringLength));
}

ESValue ESContext::concatenate(const ESValue &left, const ESValue &right)
{
    const QString r = toString(right);
    if (left.kind == ESValue::Text) {
        TextCell *cell = reinterpret_cast<TextCell *>(left.text);
        const qsizetype n = cell->text.size();
        checkStringLength(qint64(n) + r.size());
        QString::DataPointer &buffer = cell->text.data_ptr();
        // A tip is the text that ends where the used part of its buffer ends, and only a tip may
        // grow in place. Adding "c" to the tip "ab" writes behind it and makes "abc" the tip.
        // Adding "d" to the old "ab" then has to copy, or it would overwrite the "c" of the other
        // text.
        if (cell->tip && buffer.d && buffer.freeSpaceAtEnd() >= r.size()) {
            // The new text shares the buffer and is its tip now; the old one keeps its length.
            char16_t *data = buffer.data();
            std::copy(r.utf16(), r.utf16() + r.size(), data + n);
            // The closing zero needs one character more than the text, so it is left out when the
            // text fills the buffer exactly.
            if (buffer.freeSpaceAtEnd() > r.size())
                data[n + r.size()] = 0;
            // A DataPointer built from its raw parts takes over a reference without adding one, so
            // the reference of the second text is added by hand.
            buffer.d->ref();
            QString grown(QString::DataPointer(buffer.d, data, n + r.size()));
            cell->tip = false;
            return mktext(std::move(grown), true, std::size_t(r.size()) * sizeof(QChar));
        }
        // A built text grows geometrically, so that the appends after this one fit.
        QString joined;
        // Twice the joined length, at least 32: lengths 10 and 3 reserve 32 characters, lengths 20
        // and 5 reserve 50.
        joined.reserve(std::max<qsizetype>(2 * (n + r.size()), 32));
        joined.append(cell->text).append(r);
        const std::size_t bytes = textBufferBytes(joined.capacity());
        return mktext(std::move(joined), true, bytes);
    }
    const QString l = toString(left);
    checkStringLength(qint64(l.size()) + r.size());
    // The sum may share an operand's buffer (one side empty): then it is no tip.
    QString sum = l + r;
    const bool own = !sum.data_ptr().isShared();
    const std::size_t bytes = own ? textBufferBytes(sum.capacity()) : 0;
    return mktext(std::move(sum), own, bytes);
}

// --- ordinary property operations --------------------------------------------------------------

namespace {

constexpr std::uint32_t NotIndex = ESString::NotIndex;

// The element index of a name on an object with dense elements, else NotIndex.
std::uint32_t elementIndexOn(const ESObject *object, const ESString *name)
{
    return object->hasElements && name ? name->elementIndex : NotIndex;
}

// Drops the holes at the end of the dense vector.
void trimHoles(ESObject *object)
{
    // Deleting index 2 of 1, hole, 3 leaves just 1, because the hole before it is now at the end
    // as well.
    while (!object->elements.empty() && object->elements.back().kind == ESValue::Hole)
        object->elements.pop_back();
}

} // namespace

ESValue ESContext::getProperty(ESObject *object, ESString *name)
{
    const std::uint32_t index = name ? name->elementIndex : NotIndex;
    for (ESObject *o = object; o; o = o->prototype) {
        if (o->hasElements && index != NotIndex) {
            if (const ESValue *v = o->ownElement(index))
                return *v;
            // putProperty sends index names on such an object to its elements, so its table need
            // not be searched and the walk goes on with the prototype.
            continue;
        }
        int slot = o->properties.find(name);
        if (slot >= 0)
            return o->properties[slot].value;
    }
    return ESValue();
}

ESValue ESContext::getElement(ESObject *object, std::uint32_t index)
{
    ESString *name = nullptr;
    bool named = false;
    for (ESObject *o = object; o; o = o->prototype) {
        if (o->hasElements) {
            if (const ESValue *v = o->ownElement(index))
                return *v;
            continue;
        }
        // The name is needed only when an object without elements turns up, and it is looked up
        // once for the whole walk. existingNumber does not intern, so reading many indices adds no
        // names to the pool.
        if (!named) {
            name = ESStringPool::existingNumber(index);
            named = true;
        }
        if (!name)
            continue; // a name nobody interned is in no table
        int slot = o->properties.find(name);
        if (slot >= 0)
            return o->properties[slot].value;
    }
    return ESValue();
}

void ESContext::putElement(ESObject *object, std::uint32_t index, const ESValue &value)
{
    const std::size_t size = object->elements.size();
    // The order of the cases matters: a live dense element first, then the sparse map, then a hole
    // in the vector, and only then new storage.
    if (index < size && object->elements[index].kind != ESValue::Hole) {
        object->elements[index] = value;
        return;
    }
    // An index can be a hole in the vector and still live in the map, since valinstant moves
    // elements with attributes there. Filling the hole without looking would give the index two
    // values. A write to a read-only element is dropped silently.
    if (ESObject::Element *e = object->sparseElement(index)) {
        if (!(e->attributes & ReadOnly))
            e->value = value;
        return;
    }
    if (index < size) {
        object->elements[index] = value;
        return;
    }
    // Far beyond the end the object is sparse there: the element goes to the map. An array
    // may run through a thousand holes (one filled from its end stays dense); another object's
    // index keys are more often names than positions (an object keyed by ids or by years), so
    // a key beyond 64 holes goes to the map rather than making them.
    const std::size_t holes = object->esClass == static_cast<ESClass *>(arrayClass) ? 1024 : 64;
    // The index is at least size here, so the subtraction cannot wrap. With 10 elements, an array
    // stores index 1034 densely and 1035 sparsely; for another object the last dense index is 74.
    // A vector longer than the hole limit may run through as many holes as it has elements.
    if (index - size > std::max(size, holes)) {
        if (!object->sparse)
            object->sparse = std::make_unique<ESSparseElements>();
        m_slotsSinceCollection += 1;
        m_bytesSinceCollection += object->sparse->insert(index, 0, value);
        return;
    }
    // One allocation for the holes and the element, with room for the appends that follow: a
    // doubling, or an eighth more than a store past the end needs (a doubling there, of a
    // buffer just made for the holes, would mostly hold holes). The bytes counted are those the
    // buffer grows by: its room beyond the elements is as much garbage as they are once the
    // object is.
    const std::size_t capacity = object->elements.capacity();
    const std::size_t needed = std::size_t(index) + 1;
    // Storing index 15 in an empty vector reserves 18 places (16 and an eighth). Appending to a
    // full vector of 16 reserves 32, as the doubling is larger than 19.
    if (needed > capacity)
        object->elements.reserve(std::max(needed + needed / 8, 2 * capacity));
    m_slotsSinceCollection += index + 1 - size;
    m_bytesSinceCollection += (object->elements.capacity() - capacity) * sizeof(ESValue);
    ESValue hole;
    hole.kind = ESValue::Hole;
    // Filling up to index, not past it, makes the push_back land exactly at index; for a plain
    // append the resize adds nothing.
    object->elements.resize(index, hole);
    object->elements.push_back(value);
}

void ESContext::putProperty(ESObject *object, ESString *name, const ESValue &value)
{
    const std::uint32_t index = elementIndexOn(object, name);
    if (index != NotIndex) {
        putElement(object, index, value);
        return;
    }
    // Only the object's own table is searched, so a read-only property of a prototype does not
    // stop the write. An own read-only property keeps its value and no error is raised.
    int slot = object->properties.find(name);
    if (slot >= 0) {
        ESProperty &p = object->properties[slot];
        if (!(p.attributes & ReadOnly))
            p.value = value;
        return;
    }
    // append does not look for duplicates; the search above has shown that the name is new.
    object->properties.append(name, 0, value);
    countSlots(1, sizeof(ESProperty));
}

bool ESContext::hasProperty(ESObject *object, ESString *name) const
{
    for (ESObject *o = object; o; o = o->prototype) {
        if (hasOwnProperty(o, name))
            return true;
    }
    return false;
}

bool ESContext::hasOwnProperty(ESObject *object, ESString *name) const
{
    if (!object)
        return false;
    const std::uint32_t index = elementIndexOn(object, name);
    if (index != NotIndex)
        return object->ownElement(index) != nullptr;
    return object->properties.find(name) >= 0;
}

bool ESContext::propertyIsEnumerable(ESObject *object, ESString *name) const
{
    if (!object)
        return false;
    const std::uint32_t index = elementIndexOn(object, name);
    if (index != NotIndex) {
        if (object->denseElement(index))
            return true; // dense elements have no attributes
        const ESObject::Element *e = object->sparseElement(index);
        return e && !(e->attributes & DontEnum);
    }
    int slot = object->properties.find(name);
    return slot >= 0 && !(object->properties[slot].attributes & DontEnum);
}

bool ESContext::deleteElement(ESObject *object, std::uint32_t index)
{
    // The result is false only for an element marked DontDelete. Deleting an index that does not
    // exist counts as success.
    if (ESValue *v = object->denseElement(index)) {
        v->kind = ESValue::Hole;
        trimHoles(object);
        return true;
    }
    if (ESObject::Element *e = object->sparseElement(index)) {
        if (e->attributes & DontDelete)
            return false;
        object->sparse->erase(index);
    }
    return true;
}

bool ESContext::deleteProperty(ESObject *object, ESString *name)
{
    const std::uint32_t index = elementIndexOn(object, name);
    if (index != NotIndex)
        return deleteElement(object, index);
    int slot = object->properties.find(name);
    if (slot < 0)
        return true;
    if (object->properties[slot].attributes & DontDelete)
        return false;
    // Done while the property is still in the table; after blank, its name and value are gone.
    if (object->esClass == argumentsClass)
        argumentsClass->unshare(object, name);
    object->properties.blank(slot);
    return true;
}

bool ESContext::deleteProperty(ESObject *object, std::uint32_t index)
{
    if (object->hasElements)
        return deleteElement(object, index);
    ESString *name = ESStringPool::existingNumber(index);
    // An index whose name was never interned cannot be in a table, so there is nothing to delete
    // and the answer is true.
    return name ? deleteProperty(object, name) : true;
}

ESValue ESContext::get(ESObject *object, ESString *name)
{
    return object->esClass ? object->esClass->get(this, object, name) : getProperty(object, name);
}

void ESContext::put(ESObject *object, ESString *name, const ESValue &value)
{
    if (object->esClass)
        object->esClass->put(this, object, name, value);
    else
        putProperty(object, name, value);
}

void ESContext::valinstant(ESObject *object, std::int32_t attributes, ESString *name, const ESValue &value)
{
    // The value goes in before the attributes, because a read-only mark set first would make the
    // ordinary put drop it. For the same reason, repeating the call on a property that is already
    // read-only changes its attributes, but the ordinary put leaves its value alone.
    put(object, name, value);
    const std::uint32_t index = elementIndexOn(object, name);
    if (index != NotIndex) {
        // Elements with attributes live in the sparse map.
        if (ESValue *v = object->denseElement(index)) {
            if (!attributes)
                return;
            // Copied out first: turning the element into a hole overwrites its kind, and trimHoles
            // may remove the slot that v points to.
            const ESValue stored = *v;
            v->kind = ESValue::Hole;
            trimHoles(object);
            if (!object->sparse)
                object->sparse = std::make_unique<ESSparseElements>();
            m_slotsSinceCollection += 1;
            m_bytesSinceCollection += object->sparse->insert(index, attributes, stored);
        } else if (ESObject::Element *e = object->sparseElement(index)) {
            e->attributes = attributes;
        }
        return;
    }
    int slot = object->properties.find(name);
    if (slot >= 0)
        object->properties[slot].attributes = attributes;
}

void ESContext::varinstant(ESObject *object, std::int32_t attributes, ESString *name, const ESValue &value)
{
    valinstant(object, attributes, name, value);
}

// --- names along the scope chain ---------------------------------------------------------------

ESObject *ESContext::dynamicGet(ESString *name, ESValue &out)
{
    out = ESValue();
    // The chain is made of cells: each cell's value holds a scope object and its prototype leads
    // to the next cell outward. hasProperty also looks at what the scope object inherits, so an
    // inherited name hides the same name further out.
    for (ESObject *cell = scopeChain; cell; cell = cell->prototype) {
        ESObject *scope = cell->value.object;
        if (hasProperty(scope, name)) {
            out = get(scope, name);
            return scope;
        }
    }
    // The global object is returned even when it lacks the name, so the result does not tell
    // whether the name exists.
    out = get(global, name);
    return global;
}

void ESContext::dynamicPut(ESString *name, const ESValue &value)
{
    for (ESObject *cell = scopeChain; cell; cell = cell->prototype) {
        ESObject *scope = cell->value.object;
        if (hasProperty(scope, name)) {
            put(scope, name, value);
            return;
        }
    }
    // A name found in no scope is stored on the global object, which creates the property there if
    // it is new.
    put(global, name, value);
}

bool ESContext::dynamicDelete(ESString *name)
{
    for (ESObject *cell = scopeChain; cell; cell = cell->prototype) {
        ESObject *scope = cell->value.object;
        // Own properties only, unlike the read and the write: a name that a scope merely inherits
        // is passed over and the search goes on outward. The global object is tried only if it is
        // itself on the chain; when no scope owns the name the result is false.
        if (hasOwnProperty(scope, name))
            return deleteProperty(scope, name);
    }
    return false;
}
