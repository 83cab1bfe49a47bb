#include "script/ESString.h"

#include "script/ESMemory.h"
#include "script/ESPositionIndex.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <vector>

ESString *g_numstr[100];

ESString *g_lengthString;
ESString *g_prototypeString;
ESString *g_nullString;
ESString *g_trueString;
ESString *g_falseString;
ESString *g_evalString;
ESString *g_argumentsString;
ESString *g_calleeString;
ESString *g_constructorString;
ESString *g_indexString;

struct ESStringPoolState
{
    // Held by every operation of the pool past its construction: the window's scripts and a
    // target worker's scripts intern names at the same time. The strings themselves never
    // change once made, so a pointer handed out is read without it.
    std::mutex lock;
    // Texts to positions in the vector.
    ESPositionIndex index;
    std::vector<ESString *> vector;
    // Names of array indexes by value, filled as they are asked for (below NumberCacheSize), so
    // element access does not format and hash the decimal text each time.
    std::vector<ESString *> numbers;
    ESString *characters[128] = {};
    static constexpr std::uint32_t NumberCacheSize = 1u << 22;

    ESString *number(std::uint32_t n)
    {
        if (n >= NumberCacheSize)
            return add(QString::number(n));
        if (n >= numbers.size())
            numbers.resize(std::max<std::size_t>(std::size_t(n) + 1, numbers.size() * 2), nullptr);
        ESString *&s = numbers[n];
        if (!s)
            s = add(QString::number(n));
        return s;
    }

    ESStringPoolState()
    {
        for (int i = 0; i < 100; ++i)
            g_numstr[i] = add(QString::number(i));
    }
    ~ESStringPoolState() { clearAll(); }

    static std::uint32_t textHash(const QString &text) { return std::uint32_t(qHash(QStringView(text), 0)); }
    ESString *find(const QString &text, std::uint32_t hash) const;
    ESString *add(const QString &text);
    void clearAll();
};

namespace {

// Constructed on first use, so strings interned during other files' static initialisation
// find the pool ready.
ESStringPoolState &pool()
{
    static ESStringPoolState p;
    return p;
}

} // namespace

ESString *ESStringPoolState::find(const QString &text, std::uint32_t hash) const
{
    const std::int32_t at = index.find(hash, [&](std::int32_t p) { return vector[std::size_t(p)]->text == text; });
    return at == ESPositionIndex::None ? nullptr : vector[std::size_t(at)];
}

ESString *ESStringPoolState::add(const QString &text)
{
    const std::uint32_t hash = textHash(text);
    if (ESString *s = find(text, hash))
        return s;
    // Everything that can fail comes before the string is counted: the index and the vector
    // make room, then the string is made.
    index.reserve(1);
    if (vector.size() == vector.capacity())
        vector.reserve(std::max<std::size_t>(64, vector.size() * 2));
    ESString *s = ESStringPool::makeString(static_cast<std::int32_t>(vector.size()), text);
    vector.push_back(s);
    index.insert(hash, s->index);
    return s;
}

void ESStringPoolState::clearAll()
{
    for (ESString *&s : g_numstr)
        s = nullptr;
    for (ESString *&s : characters)
        s = nullptr;
    for (ESString *s : vector)
        ESStringPool::destroyString(s);
    vector.clear();
    index.clear();
    numbers.clear();
}

std::uint32_t ESString::indexOf(const QString &t)
{
    if (t.isEmpty() || t.size() > 10 || (t.size() > 1 && t[0] == u'0'))
        return NotIndex;
    std::uint64_t v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return NotIndex;
        v = v * 10 + std::uint64_t(c.unicode() - '0');
    }
    return v < NotIndex ? std::uint32_t(v) : NotIndex;
}

ESString *ESStringPool::makeString(std::int32_t index, const QString &text)
{
    return new ESString(index, text);
}

void ESStringPool::destroyString(ESString *s)
{
    delete s;
}

ESString *ESStringPool::intern(const QString &text)
{
    ESStringPoolState &p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.add(text);
}

ESString *ESStringPool::get(std::int32_t index)
{
    ESStringPoolState &p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.vector[static_cast<std::size_t>(index)];
}

ESString *ESStringPool::number(std::uint32_t n)
{
    ESStringPoolState &p = pool();
    if (n < 100)
        return g_numstr[n];
    std::lock_guard<std::mutex> hold(p.lock);
    return p.number(n);
}

ESString *ESStringPool::number(std::int32_t n)
{
    ESStringPoolState &p = pool();
    if (n >= 0 && n < 100)
        return g_numstr[n];
    std::lock_guard<std::mutex> hold(p.lock);
    return n >= 0 ? p.number(std::uint32_t(n)) : p.add(QString::number(n));
}

ESString *ESStringPool::existingNumber(std::uint32_t n)
{
    ESStringPoolState &p = pool();
    if (n < 100)
        return g_numstr[n];
    std::lock_guard<std::mutex> hold(p.lock);
    if (n < p.numbers.size() && p.numbers[n])
        return p.numbers[n];
    const QString text = QString::number(n);
    return p.find(text, ESStringPoolState::textHash(text));
}

ESString *ESStringPool::character(char16_t c)
{
    Q_ASSERT(c < 128);
    ESStringPoolState &p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    ESString *&s = p.characters[c];
    if (!s)
        s = p.add(QString(QChar(c)));
    return s;
}

std::int32_t ESStringPool::size()
{
    ESStringPoolState &p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return static_cast<std::int32_t>(p.vector.size());
}

void ESStringPool::clear()
{
    ESStringPoolState &p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.clearAll();
}
