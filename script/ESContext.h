// One instance of the script engine: objects, value stack, registers, scope chain, the global
// environment and the conversions of the language.
#pragma once

#include "script/ESActivation.h"
#include "script/ESErrors.h"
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
#include "script/ESObject.h"
#include "script/ESValue.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ESClass;
class ESCode;
class ESString;

// The interpreter's dispatch forms (see ESContext::setDispatchForm).
enum class ESDispatchForm : std::uint8_t { Threaded, Switch };

// ToPrimitive hints.
enum ESHint : int { HintNumber = 3, HintString = 4, HintNone = 6 };

class ESContext
{
public:
    ESContext();
    virtual ~ESContext();
    ESContext(const ESContext &) = delete;
    ESContext &operator=(const ESContext &) = delete;

    // The stop poll, asked at the first instruction of an evaluation and then every 256
    // instructions; false ends the running evaluation there. A host context that pumps events
    // should do so only when pollIntervalElapsed() says 10 ms have passed.
    virtual bool carryOnExecuting();
    // Whether a host method that waits (a delay) is to end its wait now because the run is to
    // stop, asked without pumping events; a context whose runs are stopped from another
    // thread answers it. By default false: the wait runs its whole length.
    virtual bool stopAsked() { return false; }

    // --- interpreter registers and stack ---------------------------------------------------
    ESValue accumulator;
    ESValue secondRegister;
    ESValue *stack = nullptr;
    std::int32_t stackLimit = 0;
    std::int32_t stackDepth = 0;
    ESObject *scopeChain = nullptr; // cells: prototype = next cell, value = scope object

    // --- the global environment (set up by mkexec) -----------------------------------------
    ESObject *objectPrototype = nullptr;
    ESObject *functionPrototype = nullptr;
    ESObject *stringPrototype = nullptr;
    ESObject *numberPrototype = nullptr;
    ESObject *booleanPrototype = nullptr;
    ESObject *arrayPrototype = nullptr;
    ESObject *datePrototype = nullptr;
    ESObject *global = nullptr;
    ESObject *thisObject = nullptr;
    ESValue *frameArguments = nullptr;
    std::int32_t frameCount = 0;

    // Class singletons, owned by the context.
    ESNativeGlobal *globalClass = nullptr;
    ESNativeArray *arrayClass = nullptr;
    ESNativeFunction *functionClass = nullptr;
    ESNativeError *errorClass = nullptr;
    ESNativeEvalError *evalErrorClass = nullptr;
    ESNativeNumber *numberClass = nullptr;
    ESNativeString *stringClass = nullptr;
    ESNativeBoolean *booleanClass = nullptr;
    ESNativeReferenceError *referenceErrorClass = nullptr;
    ESNativeRangeError *rangeErrorClass = nullptr;
    ESNativeSyntaxError *syntaxErrorClass = nullptr;
    ESNativeTypeError *typeErrorClass = nullptr;
    ESNativeDate *dateClass = nullptr;
    ESNativeObject *objectClass = nullptr;
    ESNativeMath *mathClass = nullptr;
    ESActivation *activationClass = nullptr;
    ESArguments *argumentsClass = nullptr;

    std::int32_t currentLine = 0;

    // --- allocation ---------------------------------------------------------------------------
    void addChunk();
    ESObject *mkobj();
    ESObject *mkobj(ESObject *prototype, ESClass *esClass);
    ESObject *mkobj(ESObject *prototype, ESClass *esClass, const ESValue &value);
    ESObject *mkobj(ESObject *prototype, ESClosure *callClosure, ESClosure *constructClosure, ESClass *esClass);
    // A closure owned by this context (scope: the current scope chain).
    ESClosure *mkclosure(ESCode *code);
    // A non-interned text of this context; the collector reclaims it once nothing reaches it.
    // A text longer than maxStringLength raises the RangeError of checkStringLength.
    ESValue mktext(const QString &text);
    // The concatenation of two primitives as the + operator makes it: appending to a text
    // built by appends fills its buffer in place, so that building a string piece by piece
    // is linear.
    ESValue concatenate(const ESValue &left, const ESValue &right);
    // Texts are at most this long (in UTF-16 code units).
    static constexpr qsizetype maxStringLength = qsizetype(1) << 27;
    // Raises a RangeError "string too long: <n> characters, at most <limit>" above the limit.
    void checkStringLength(qint64 length);
    // Objects handed out so far and chunks allocated.
    int objectCount() const { return m_objectCount; }
    int chunkCount() const { return m_chunkCount; }

    // --- collection ---------------------------------------------------------------------------
    // Objects and texts that nothing reaches are reclaimed: a mark from the roots, then a sweep
    // that returns the rest to the free lists. The roots are the registers, the value stack,
    // the scope chain, the global object and the prototypes, the handlers of running try
    // statements, the slots registered below, and every word of the thread's machine stack that
    // points into an object or a text (so that built-ins and hosts holding plain pointers in
    // locals need nothing more). It runs when the bytes allocated since the last one pass a
    // budget (what the last one kept, less while that is small, at least a minimum), never
    // while a NoCollection scope is open.
    void collect();
    // A slot outside the stack and the context's objects that holds a value (a host object's
    // member): it is a root until removed. The slot must stay valid until then.
    void addRoot(ESValue *slot);
    void removeRoot(ESValue *slot);
    void addRoot(ESObject **slot);
    void removeRoot(ESObject **slot);
    // Values in a heap buffer (a vector) that a built-in holds across allocations.
    class RootedValues
    {
    public:
        RootedValues(ESContext *context, const ESValue *values, std::size_t count);
        ~RootedValues();
        RootedValues(const RootedValues &) = delete;
        RootedValues &operator=(const RootedValues &) = delete;

    private:
        ESContext *m_context;
    };
    // No collection while it is open (allocation goes on; the next one after it collects).
    class NoCollection
    {
    public:
        explicit NoCollection(ESContext *context) : m_context(context) { ++m_context->m_noCollection; }
        ~NoCollection() { --m_context->m_noCollection; }
        NoCollection(const NoCollection &) = delete;
        NoCollection &operator=(const NoCollection &) = delete;

    private:
        ESContext *m_context;
    };
    // Collects after every n allocations of objects or texts, whatever is live (tests use small
    // numbers to run the collector through every path); 0 restores the default policy.
    void setCollectionInterval(std::size_t n);
    int liveObjectCount() const { return m_liveObjects; }
    std::size_t liveTextCount() const { return m_liveTexts; }
    int collectionCount() const { return m_collections; }
    // At least this many bytes are allocated between two collections, so that a script that
    // keeps little does not collect at every few allocations; small enough that the garbage a
    // script leaves between collections stays small beside the engine's own memory.
    static constexpr std::size_t MinimumCollectionBytes = std::size_t(16) << 10;
    // From this much live data on, a collection's budget is the live data itself (see
    // collectionBudget); below, it is smaller.
    static constexpr std::size_t FullBudgetBytes = std::size_t(2) << 20;
    // The bytes allocated before the next collection when the last one kept liveBytes.
    static std::size_t collectionBudget(std::size_t liveBytes);

    // --- ordinary property operations ---------------------------------------------------------
    static ESValue getProperty(ESObject *object, ESString *name); // along the prototype chain
    void putProperty(ESObject *object, ESString *name, const ESValue &value);
    // The ordinary get of an array index along the prototype chain, without interning its name.
    static ESValue getElement(ESObject *object, std::uint32_t index);
    // The ordinary put of an index on an object with elements (object->hasElements): into the
    // dense vector, or the sparse elements when the index lies far beyond it or is there already
    // (where a ReadOnly element keeps its value).
    void putElement(ESObject *object, std::uint32_t index, const ESValue &value);
    bool hasProperty(ESObject *object, ESString *name) const;
    bool hasOwnProperty(ESObject *object, ESString *name) const;
    bool propertyIsEnumerable(ESObject *object, ESString *name) const;
    bool deleteProperty(ESObject *object, ESString *name);
    bool deleteProperty(ESObject *object, std::uint32_t index);
    // The same for an object with elements (object->hasElements).
    static bool deleteElement(ESObject *object, std::uint32_t index);
    // Through the object's class.
    ESValue get(ESObject *object, ESString *name);
    void put(ESObject *object, ESString *name, const ESValue &value);
    // Stores through the object's class put, then gives the own property the attributes.
    void valinstant(ESObject *object, std::int32_t attributes, ESString *name, const ESValue &value);
    void varinstant(ESObject *object, std::int32_t attributes, ESString *name, const ESValue &value);

    // --- names along the scope chain -------------------------------------------------------
    ESObject *dynamicGet(ESString *name, ESValue &out);
    void dynamicPut(ESString *name, const ESValue &value);
    bool dynamicDelete(ESString *name);

    // --- conversions and comparison ----------------------------------------------------------
    static ESValue boolean(bool b);
    bool toBoolean(const ESValue &v);
    double ToNumber(const ESValue &v)
    {
        if (v.kind == ESValue::Number)
            return v.number;
        ESValue copy = v;
        hardToNumber(copy);
        return copy.number;
    }
    void hardToNumber(ESValue &v);
    QString toString(const ESValue &v, int radix = 10);
    ESString *toEString(const ESValue &v);
    void hardToPrimitive(ESValue &v, int hint);
    ESValue ToPrimitive(const ESValue &v, int hint)
    {
        ESValue copy = v;
        if (copy.kind == ESValue::Object)
            hardToPrimitive(copy, hint);
        return copy;
    }
    void defaultValue(ESObject *object, int hint, ESValue &out);
    ESValue ToObject(const ESValue &v)
    {
        if (v.kind == ESValue::Object)
            return v;
        ESValue copy = v;
        hardToObject(copy);
        return copy;
    }
    void hardToObject(ESValue &v);
    void coerceToObj(ESValue &v);
    ESValue CoerceToObj(const ESValue &v);
    void coerceToVal(ESValue &v);
    ESValue CoerceToVal(const ESValue &v);
    ESObject *newObject(ESObject *function, int argc, const ESValue *args);
    double toInteger(const ESValue &v);
    std::int32_t toInt32(const ESValue &v);
    std::uint32_t toUint32(const ESValue &v);
    std::uint16_t toUint16(const ESValue &v);
    std::uint8_t toUint8(const ESValue &v);
    bool identical(const ESValue &a, const ESValue &b);
    static bool es_isfinite(double d);
    static double es_copysign(double x, double y);

    static bool isundef(const ESValue &v) { return v.kind == ESValue::Undefined; }
    static bool isnull(const ESValue &v) { return v.kind == ESValue::Null; }
    static bool isnum(const ESValue &v) { return v.kind == ESValue::Number; }
    static bool isstr(const ESValue &v) { return v.kind == ESValue::String || v.kind == ESValue::Text; }
    static bool isobj(const ESValue &v) { return v.kind == ESValue::Object; }
    // Whether o is an object of the built-in class cls.
    template <class C> static bool hasClass(const ESObject *o, C *cls)
    {
        return o && o->esClass == static_cast<ESClass *>(cls);
    }
    bool isarray(const ESObject *o) const;
    bool isstrobj(const ESObject *o) const;
    bool isnumobj(const ESObject *o) const;
    bool isboolobj(const ESObject *o) const;
    bool isdateobj(const ESObject *o) const;
    bool iserrorobj(const ESObject *o) const;
    bool isPrototypeOf(const ESObject *object, const ESValue &v) const;

    ESObject *newArray(int count, const ESValue *values);
    ESValue fromWordArray(const std::uint32_t *data, int count);
    ESValue fromUint32Array(const std::uint32_t *data, int count);
    ESValue fromUint16Array(const std::uint16_t *data, int count);
    ESValue fromByteArray(const std::uint8_t *data, int count);
    // Arrays allocated with new[]; the caller delete[]s them. Null (count 0) for an empty array;
    // a value that is not an Array raises the script Error "array argument expected", and one
    // longer than maxHostArrayLength "array too long: <n> elements, at most <limit>" (a sparse
    // array's length would otherwise allocate up to 2^32 elements).
    static constexpr std::uint32_t maxHostArrayLength = 16 * 1024 * 1024;
    std::uint32_t *toWordArray(const ESValue &v, int &count);
    std::uint32_t *toUint32Array(const ESValue &v, int &count);
    std::uint16_t *toUint16Array(const ESValue &v, int &count);
    std::uint8_t *toByteArray(const ESValue &v, int &count);

    // --- calls, construction, exceptions ----------------------------------------------------
    // Calls f with the n arguments on the stack below the accumulator; on return they are gone
    // and the accumulator holds the result.
    void call(ESObject *function, ESObject *thisObject, int n);
    // For host code: calls f with n arguments from an array and stores the result. Outside any
    // evaluation the call is one: a stop answered during it ends it and is cleared afterwards.
    void call(ESObject *function, ESObject *thisObject, int n, const ESValue *args, ESValue &result);
    ESObject *construct(ESObject *constructor, int n, const ESValue *args);
    // Raises a script exception: an object made by constructor with the message
    // "line <currentLine>: <text>".
    [[noreturn]] void throwException(ESObject *constructor, const QString &text);
    [[noreturn]] void throwTypeError(const QString &text);
    [[noreturn]] void throwError(const QString &text);
    // Raises ESFatalError "virtual machine stack too small".
    [[noreturn]] void extendStack();

    // --- running code --------------------------------------------------------------------------
    // Runs code from position 0 until RET or RETU, a stop, or an exception.
    void estmt(ESCode *code);
    // Runs code and returns its result (the accumulator), popping it.
    ESValue exec(ESCode *code);
    // Compiles and runs a source text. A script exception (a syntax error included) gives a
    // Throw completion; ESFatalError passes to the caller, as do HException and exception types
    // not derived from std::exception (the system's own, for the host). Any other std::exception
    // that the compiler, the interpreter or a host method raises gives a Throw completion with
    // an Error "line N: out of memory" for std::bad_alloc and "line N: internal error: <what>"
    // otherwise, so that a host running scripts keeps running.
    // (Defined with the compiler.)
    ESCompletion eval(const QString &text);
    // The guarded part of eval: compile() returns a code object (holding one reference, which
    // this releases) or throws; the code runs with estmt. On a script exception the accumulator,
    // stack depth, scope chain, this object and frame are restored and a Throw completion is
    // returned; ESFatalError passes through (after the same restoring); any other C++
    // exception becomes a Throw completion as eval describes.
    ESCompletion evaluate(const std::function<ESCode *()> &compile);

    // For long loops of built-in methods: asks carryOnExecuting at every 256th call, as the
    // interpreter does between instructions. True once a stop has been requested: the loop
    // ends then, and so does the run once the method returns (its result unused).
    bool pollStop();

    // True when at least 10 ms have passed since the last time it answered true (for hosts
    // whose carryOnExecuting pumps events).
    bool pollIntervalElapsed();

    // How the interpreter goes from one instruction to the next: a jump through a table of
    // handler addresses (Threaded, where the compiler has computed gotos) or a switch. Both run
    // the same instruction bodies; the form is chosen for tests of both. A new context takes
    // defaultDispatchForm(): Threaded where available, Switch when the environment variable
    // DRAVO_SCRIPT_DISPATCH is "switch". Without computed gotos the form is always Switch.
    void setDispatchForm(ESDispatchForm form);
    ESDispatchForm dispatchForm() const { return m_dispatchForm; }
    static ESDispatchForm defaultDispatchForm();

private:
    // A Throw completion with an Error "line N: " and the text, for a C++ exception that is
    // not the engine's; when not even the Error fits in memory, ESFatalError with the text.
    ESCompletion hostFailure(const QString &text);

    // A handler of a running try statement (TRY pushes it, ENDTRY removes it).
    struct TryHandler
    {
        std::int32_t target;
        std::int32_t depth;
        ESValue accumulator;
        ESObject *scope;
    };
    // The instruction loop of estmt, from position pc, in the context's dispatch form. Both
    // forms are compiled from the one list of instruction bodies in ESInstructions.inc.
    void run(ESCode *code, std::int32_t pc, std::vector<TryHandler> &handlers);
    void runSwitched(ESCode *code, std::int32_t pc, std::vector<TryHandler> &handlers);
    void runThreaded(ESCode *code, std::int32_t pc, std::vector<TryHandler> &handlers);
    void push(const ESValue &v)
    {
        if (stackDepth >= stackLimit)
            extendStack();
        stack[stackDepth++] = accumulator;
        accumulator = v;
    }
    void pop() { accumulator = stack[--stackDepth]; }
    void callScript(ESObject *function, ESClosure *closure, ESObject *thisObject, int n, int callerCount,
                    std::int32_t base);
    void callValue(ESValue callee, ESObject *thisObject, int n);
    // Whether a key of an object is an element index that the object keeps by number (arrays
    // and plain objects, whose classes read and write elements the ordinary way): then the
    // access needs no name.
    bool indexedAccess(const ESValue &object, const ESValue &key, std::uint32_t &index) const;
    // The store of the class's put for an index that indexedAccess admitted.
    void putIndexed(ESObject *object, std::uint32_t index, const ESValue &value);
    bool lessThan(ESValue l, ESValue r, bool orEqual);
    bool equal(ESValue l, ESValue r);
    ESValue arithmetic(int op, ESValue l, ESValue r);
    ESObject *mkenumeration(ESObject *object);
    ESObject *mkarguments(ESObject *function, int count, const ESValue *args);
    ESObject *mkfunction(ESCode *code);
    [[noreturn]] void invalidInstruction(const ESCode *code, std::int32_t position);

    // A text of the context: ESValue::text points at its first member.
    struct TextCell
    {
        QString text;
        TextCell *nextFree = nullptr;
        bool allocated = false;
        bool marked = false;
        // The longest text over its buffer: the buffer beyond it is unused, and an append may
        // fill it in place (the others sharing the buffer keep their own length).
        bool tip = false;
    };
    // A text cell for text, whose making took allocatedBytes from the heap for its buffer.
    ESValue mktext(QString &&text, bool tip, std::size_t allocatedBytes);
    static constexpr int ChunkSize = 64;
    void maybeCollect()
    {
        if (!m_noCollection && !m_collecting
            && (m_bytesSinceCollection >= m_byteThreshold || m_objectsSinceCollection >= m_objectThreshold
                || m_textsSinceCollection >= m_textThreshold || m_slotsSinceCollection >= m_slotThreshold))
            collect();
    }
    // What a text buffer of this capacity (in UTF-16 code units) takes from the heap.
    static std::size_t textBufferBytes(qsizetype capacity)
    {
        return TextBufferHeader + std::size_t(capacity) * sizeof(QChar);
    }
    static constexpr std::size_t TextBufferHeader = 32;
    // Property or element slots added to an object.
    void countSlots(std::size_t count, std::size_t bytesEach)
    {
        m_slotsSinceCollection += count;
        m_bytesSinceCollection += count * bytesEach;
    }
    void markValue(const ESValue &v);
    void markObject(ESObject *o);
    void markText(QString *text);
    void markWord(std::uintptr_t word);
    void scanMachineStack();
    void releaseObject(ESObject *o);
    void indexChunk(const void *begin, std::size_t bytes, bool objects);

    ESObject *m_freeList = nullptr;
    int m_objectCount = 0;
    int m_chunkCount = 0;
    std::vector<std::unique_ptr<ESObject[]>> m_chunks;
    std::vector<std::unique_ptr<TextCell[]>> m_textChunks;
    TextCell *m_freeTexts = nullptr;
    // Chunk address ranges, sorted, for the stack scan: {begin, end, holds objects}.
    struct ChunkRange
    {
        std::uintptr_t begin;
        std::uintptr_t end;
        bool objects;
    };
    std::vector<ChunkRange> m_chunkRanges;
    std::vector<ESObject *> m_markStack;
    std::vector<ESValue *> m_valueRoots;
    std::vector<ESObject **> m_objectRoots;
    std::vector<std::pair<const ESValue *, std::size_t>> m_rootedValues;
    std::vector<std::vector<TryHandler> *> m_handlerStacks;
    int m_liveObjects = 0;
    std::size_t m_liveTexts = 0;
    // Collections are paced by the heap bytes allocated since the last one (objects, their
    // slots, text cells and the text buffers made for them, each counted once when made) against
    // a budget from what the last one kept (collectionBudget): the work of marking stays in
    // proportion to the work of allocating, and the garbage waiting for the next collection to
    // the live data.
    std::size_t m_bytesSinceCollection = 0;
    std::size_t m_byteThreshold = MinimumCollectionBytes;
    // Counts for a fixed collection interval (tests); unlimited by default.
    std::size_t m_objectsSinceCollection = 0;
    std::size_t m_textsSinceCollection = 0;
    std::size_t m_slotsSinceCollection = 0;
    std::size_t m_interval = 0;
    std::size_t m_objectThreshold = SIZE_MAX;
    std::size_t m_textThreshold = SIZE_MAX;
    std::size_t m_slotThreshold = SIZE_MAX;
    int m_noCollection = 0;
    int m_collections = 0;
    bool m_collecting = false;
    std::unique_ptr<ESValue[]> m_stackStorage;

    // Stop handling: a stop answered by carryOnExecuting holds until the outermost
    // evaluation ends.
    ESObject *m_activation = nullptr; // activation object of the running function, if any
    unsigned m_pollCounter = 0;
    int m_evalDepth = 0;
    bool m_stopped = false;
    QElapsedTimer m_pollTimer;
    ESDispatchForm m_dispatchForm = defaultDispatchForm();

    friend ESContext *mkexec(ESObject *global, ESContext *context);
};

// Makes a context ready to run scripts: class singletons, stack, global object, prototypes and
// the built-in objects. A null context makes a new ESContext; a null global makes a new one.
ESContext *mkexec(ESObject *global = nullptr, ESContext *context = nullptr);
