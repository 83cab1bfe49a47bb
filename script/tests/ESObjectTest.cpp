// Property tables, the allocator, the scope-chain name operations and context lifetime.
#include "ESAssemblerSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <vector>

using namespace estest;

namespace {

ESString *n(const char *text)
{
    return ESStringPool::intern(QLatin1String(text));
}

// Names that are no array indexes (plain objects keep indexes beside their table).
ESString *pn(int i)
{
    return ESStringPool::intern(QStringLiteral("p%1").arg(i));
}

class Objects : public ::testing::Test
{
protected:
    ESContext *c() { return holder.context; }
    ESObject *plain() { return c()->mkobj(c()->objectPrototype, c()->objectClass); }
    ContextHolder holder;
};

} // namespace

TEST_F(Objects, SlotsStayPutAcrossGrowthAndDeletion)
{
    // Well past the hash-index threshold and several growth steps.
    ESObject *o = plain();
    for (int i = 0; i < 200; ++i)
        c()->put(o, pn(i), ESValue::fromNumber(i));
    ASSERT_EQ(o->properties.size(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(o->findOwn(pn(i)), i);
        EXPECT_EQ(o->properties[i].value.number, i);
    }
    // Deleting blanks in place; a later put of the name appends.
    EXPECT_TRUE(c()->deleteProperty(o, pn(5)));
    EXPECT_EQ(o->properties[5].name, nullptr);
    EXPECT_EQ(c()->get(o, pn(5)).kind, ESValue::Undefined);
    EXPECT_EQ(o->findOwn(pn(6)), 6);
    c()->put(o, pn(5), ESValue::fromNumber(55));
    EXPECT_EQ(o->findOwn(pn(5)), 200);
    EXPECT_EQ(o->properties.size(), 201);
}

// Blanked entries do not pile up: a put/delete loop on one object stays small and the live
// entries keep their order. The global object keeps every slot, as compiled code names them.
TEST_F(Objects, DeletedSlotsAreReusedExceptInTheGlobalObject)
{
    const auto liveNames = [](const ESObject *object) {
        QStringList names;
        for (const ESProperty &p : object->properties)
            if (p.name)
                names << p.name->text;
        return names;
    };
    ESObject *o = plain();
    c()->put(o, n("first"), ESValue::fromNumber(1));
    for (int i = 0; i < 100000; ++i) {
        c()->put(o, n("k"), ESValue::fromNumber(i));
        EXPECT_TRUE(c()->deleteProperty(o, n("k")));
    }
    c()->put(o, n("last"), ESValue::fromNumber(2));
    EXPECT_LE(o->properties.size(), 40);
    EXPECT_EQ(liveNames(o), (QStringList{"first", "last"}));
    EXPECT_EQ(c()->get(o, n("last")).number, 2);

    ESObject *g = c()->global;
    std::vector<std::pair<int, ESString *>> kept;
    for (int slot = 0; slot < g->properties.size(); ++slot)
        if (g->properties[slot].name)
            kept.emplace_back(slot, g->properties[slot].name);
    const int size = g->properties.size();
    for (int i = 0; i < 100; ++i) {
        c()->put(g, n("transient"), ESValue::fromNumber(i));
        EXPECT_TRUE(c()->deleteProperty(g, n("transient")));
    }
    EXPECT_EQ(g->properties.size(), size + 100);
    for (const auto &[slot, name] : kept)
        EXPECT_EQ(g->findOwn(name), slot) << name->text.toStdString();
}

// A large object's name index against a plain map, under puts and deletes that squeeze the
// table now and then: every name is found at a slot that holds it, and no deleted one is.
TEST_F(Objects, LargeTablesFindWhatTheyHold)
{
    ESObject *o = plain();
    std::map<int, double> expected;
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) % 3000u; };
    for (int step = 0; step < 30000; ++step) {
        const int k = int(next());
        if (next() % 4 != 0) {
            c()->put(o, pn(k), ESValue::fromNumber(step));
            expected[k] = step;
        } else {
            ASSERT_TRUE(c()->deleteProperty(o, pn(k)));
            expected.erase(k);
        }
    }
    int live = 0;
    for (int k = 0; k < 3000; ++k) {
        const int slot = o->findOwn(pn(k));
        const auto it = expected.find(k);
        ASSERT_EQ(slot >= 0, it != expected.end()) << "p" << k;
        if (slot < 0)
            continue;
        ++live;
        EXPECT_EQ(o->properties[slot].name, pn(k));
        EXPECT_EQ(o->properties[slot].value.number, it->second);
    }
    EXPECT_EQ(live, int(expected.size()));
    EXPECT_LT(o->properties.size(), 3 * live); // squeezed, not grown without bound
}

TEST_F(Objects, AttributesAndDeletion)
{
    ESObject *o = plain();
    c()->valinstant(o, ReadOnly, n("ro"), ESValue::fromNumber(1));
    c()->put(o, n("ro"), ESValue::fromNumber(2));
    EXPECT_EQ(c()->get(o, n("ro")).number, 1);
    EXPECT_EQ(o->properties.size(), 1); // no second entry

    c()->valinstant(o, DontDelete, n("dd"), ESValue::fromNumber(3));
    EXPECT_FALSE(c()->deleteProperty(o, n("dd")));
    EXPECT_EQ(c()->get(o, n("dd")).number, 3);
    EXPECT_TRUE(c()->deleteProperty(o, n("absent-name")));

    c()->valinstant(o, DontEnum, n("hidden"), ESValue::fromNumber(4));
    EXPECT_FALSE(c()->propertyIsEnumerable(o, n("hidden")));
    EXPECT_TRUE(c()->propertyIsEnumerable(o, n("ro")));
    EXPECT_FALSE(c()->propertyIsEnumerable(o, n("absent-name")));
    c()->put(o, n("hidden"), ESValue::fromNumber(5));
    EXPECT_EQ(c()->get(o, n("hidden")).number, 5); // DontEnum does not stop writes
}

TEST_F(Objects, PrototypeChainReadsAndOwnWrites)
{
    ESObject *proto = plain();
    ESObject *o = c()->mkobj(proto, c()->objectClass);
    c()->put(proto, n("inherited"), ESValue::fromNumber(1));
    EXPECT_EQ(c()->get(o, n("inherited")).number, 1);
    EXPECT_TRUE(c()->hasProperty(o, n("inherited")));
    EXPECT_FALSE(c()->hasOwnProperty(o, n("inherited")));
    c()->put(o, n("inherited"), ESValue::fromNumber(2));
    EXPECT_EQ(c()->get(o, n("inherited")).number, 2);
    EXPECT_EQ(c()->get(proto, n("inherited")).number, 1);
    EXPECT_FALSE(c()->hasProperty(nullptr, n("inherited")));
}

TEST_F(Objects, ScopeChainNames)
{
    ESValue v;
    // Nothing holds the name: undefined, answered by the global object; a put creates a global.
    EXPECT_EQ(c()->dynamicGet(n("scopeName"), v), c()->global);
    EXPECT_EQ(v.kind, ESValue::Undefined);
    c()->dynamicPut(n("scopeName"), ESValue::fromNumber(1));
    EXPECT_EQ(c()->get(c()->global, n("scopeName")).number, 1);
    // Deleting a global by bare name with an empty scope chain answers false and keeps it.
    EXPECT_FALSE(c()->dynamicDelete(n("scopeName")));
    EXPECT_TRUE(c()->hasOwnProperty(c()->global, n("scopeName")));

    // A scope object holding the name only on its prototype answers reads and takes the write
    // as an own property.
    ESObject *proto = plain();
    c()->put(proto, n("scopeName"), ESValue::fromNumber(2));
    ESObject *scope = c()->mkobj(proto, c()->objectClass);
    ESObject *cell = c()->mkobj();
    cell->value = ESValue::fromObject(scope);
    c()->scopeChain = cell;
    EXPECT_EQ(c()->dynamicGet(n("scopeName"), v), scope);
    EXPECT_EQ(v.number, 2);
    c()->dynamicPut(n("scopeName"), ESValue::fromNumber(3));
    EXPECT_EQ(c()->get(scope, n("scopeName")).number, 3);
    EXPECT_EQ(c()->get(proto, n("scopeName")).number, 2);
    EXPECT_EQ(c()->get(c()->global, n("scopeName")).number, 1);
    EXPECT_TRUE(c()->dynamicDelete(n("scopeName")));
    EXPECT_FALSE(c()->hasOwnProperty(scope, n("scopeName")));
    c()->scopeChain = nullptr;
}

TEST_F(Objects, ObjectsComeInChunksOf64)
{
    ESContext fresh;
    EXPECT_EQ(fresh.chunkCount(), 0);
    for (int i = 0; i < 64; ++i)
        fresh.mkobj();
    EXPECT_EQ(fresh.chunkCount(), 1);
    ESObject *o = fresh.mkobj();
    EXPECT_EQ(fresh.chunkCount(), 2);
    // A fresh object: no prototype, undefined value, no closures or class, no properties.
    EXPECT_EQ(o->prototype, nullptr);
    EXPECT_EQ(o->value.kind, ESValue::Undefined);
    EXPECT_EQ(o->callClosure, nullptr);
    EXPECT_EQ(o->esClass, nullptr);
    EXPECT_EQ(o->properties.size(), 0);
    EXPECT_EQ(o->builtinId, -1);
}

TEST(ESContextLifetime, CodeObjectsAreReleasedOnceWithTheirContext)
{
    const int before = ESCode::liveCount();
    {
        ContextHolder holder;
        ESContext *c = holder.context;
        // A nested function's code, held by its parent code and by two closures made from it.
        ESCode *inner = assembleFunction({QStringLiteral("a")}, {}, QStringLiteral("GETA 0\nRET"));
        ESCode *top = assemble(QStringLiteral("CLOSURE 0\nPUTW keepA\nCLOSURE 0\nPUTW keepB\nUNDEFINED\nRET"), {inner});
        inner->deref();
        EXPECT_EQ(ESCode::liveCount(), before + 2);
        c->exec(top);
        top->deref(); // the top-level code goes; the closures keep the function code
        EXPECT_EQ(ESCode::liveCount(), before + 1);
        EXPECT_EQ(inner->refCount(), 2);
    }
    EXPECT_EQ(ESCode::liveCount(), before);
}

// The sparse elements against a plain ordered map, under mixed puts and deletes (a deletion
// shifts later entries of a probe run back, which is where a wrong slot loses an element or
// finds a deleted one), for keys in a run from a base, in a narrow range and across the whole
// index space.
TEST(SparseElements, AgreeWithAnOrderedMap)
{
    struct Keys
    {
        const char *name;
        std::uint32_t base, span;
    };
    const Keys cases[] = {
        {"a run from a far base", 299900u, 400u},
        {"a narrow range", 0u, 64u},
        {"the whole index space", 0u, 0xFFFFFFFEu},
        {"the top of the index space", 0xFFFFFFFEu - 300u, 301u},
    };
    for (const Keys &keys : cases) {
        SCOPED_TRACE(keys.name);
        ESSparseElements table;
        std::map<std::uint32_t, double> expected;
        std::uint64_t state = 0x2545F4914F6CDD1Dull;
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        for (int step = 0; step < 20000; ++step) {
            const std::uint32_t index = keys.base + std::uint32_t(next() % (std::uint64_t(keys.span) + 1));
            const bool put = next() % 3 != 0;
            if (put && !expected.count(index)) {
                table.insert(index, std::int32_t(step & DontDelete), ESValue::fromNumber(step));
                expected[index] = step;
            } else if (!put) {
                table.erase(index);
                expected.erase(index);
            }
            const std::uint32_t probe = keys.base + std::uint32_t(next() % (std::uint64_t(keys.span) + 1));
            const ESSparseElements::Element *e = table.find(probe);
            ASSERT_EQ(e != nullptr, expected.count(probe) == 1) << "index " << probe << " at step " << step;
            if (e)
                ASSERT_EQ(e->value.number, expected[probe]);
        }
        ASSERT_EQ(table.size(), expected.size());
        std::vector<std::uint32_t> listed;
        for (const ESSparseElements::Element *e : table.sorted())
            listed.push_back(e->index);
        std::vector<std::uint32_t> keysInOrder;
        for (const auto &entry : expected)
            keysInOrder.push_back(entry.first);
        EXPECT_EQ(listed, keysInOrder);

        // Truncating keeps what is below the cut and what carries a kept attribute.
        const std::uint32_t cut = keys.base + keys.span / 2;
        table.eraseFrom(cut, DontDelete);
        for (const auto &[index, value] : expected) {
            const bool kept = index < cut || (std::int32_t(value) & DontDelete);
            const ESSparseElements::Element *e = table.find(index);
            EXPECT_EQ(e != nullptr, kept) << "index " << index;
            if (e)
                EXPECT_EQ(e->value.number, value);
        }
    }
}

// Array elements live in the dense vector: filling, reading and sorting an array by number
// keys interns no names, nor do number keys on plain objects; the named operations see the
// same elements; an element that gets attributes, or lies far beyond the vector, goes to the
// sparse elements and is found there.
TEST_F(Objects, ElementsStayOutOfThePool)
{
    const std::int32_t before = ESStringPool::size();
    const ESCompletion done = c()->eval(QStringLiteral(
        "var a = []; for (var i = 0; i < 20000; i++) a[i] = (i * 7919) % 20000;"
        "a.sort(function (x, y) { return x - y; }); var ok = true;"
        "for (i = 0; i < 20000; i++) if (a[i] != i) ok = false; a[30000];"
        "for (i = 0; i < 2000; i++) { var o = {}; o[i * 1000] = i; o[i * 1000 + 1] = o[i * 1000]; }"
        "ok && a.length == 20000"));
    ASSERT_EQ(done.type, ESCompletion::Normal);
    EXPECT_EQ(done.value.number, 1.0);
    // Only the script's own names ("a", "i", "ok", "o", "x", "y", "sort" are few).
    EXPECT_LT(ESStringPool::size() - before, 20);

    ESObject *array = c()->newArray(0, nullptr);
    c()->put(array, n("150"), ESValue::fromNumber(1));
    EXPECT_EQ(array->elements.size(), 151u);
    EXPECT_EQ(array->findOwn(n("150")), -1);
    EXPECT_TRUE(c()->hasOwnProperty(array, n("150")));
    c()->valinstant(array, ReadOnly | DontDelete, n("150"), ESValue::fromNumber(2));
    EXPECT_TRUE(array->elements.empty()); // the holes before 150 are trimmed
    ASSERT_NE(array->sparseElement(150), nullptr);
    c()->put(array, n("150"), ESValue::fromNumber(3));
    EXPECT_EQ(ESContext::getElement(array, 150).number, 2.0);
    EXPECT_FALSE(c()->deleteProperty(array, 150u));
    c()->put(array, n("9000000"), ESValue::fromNumber(4));
    EXPECT_TRUE(array->elements.empty());
    EXPECT_EQ(ESContext::getElement(array, 9000000).number, 4.0);
    EXPECT_EQ(c()->get(array, g_lengthString).number, 9000001.0);
    EXPECT_TRUE(c()->deleteProperty(array, 9000000u));
    EXPECT_FALSE(c()->hasOwnProperty(array, n("9000000")));
    // Shrinking the length keeps the DontDelete element.
    c()->put(array, g_lengthString, ESValue::fromNumber(10));
    EXPECT_EQ(ESContext::getElement(array, 150).number, 2.0);
}
