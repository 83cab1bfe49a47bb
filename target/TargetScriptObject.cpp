// The target as the script object "TargetInterface": reset and run control, memory in bytes,
// 16-bit and 32-bit units and words, blocks between memory and host files, waits, log output
// and the project and target properties. Every memory method uses the data memory.
#include "target/TargetInterface.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/SaveDevice.h"
#include "properties/PropertyValueGroups.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "script/ESString.h"
#include "target/TargetMemoryInterface.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The largest host buffer of the file transfers. A memory without a preferred fragment size
// answers 0xFFFFFFFF; the transfers still go in pieces of at most this many bytes, so a length
// given by a script never becomes an allocation of that size.
constexpr unsigned kMaxFileFragment = 64 * 1024;

// The most elements the array-returning methods make: every element is a script value, so a
// count near 2^32 would exhaust memory before the target is even read.
constexpr unsigned kMaxArrayElements = 16 * 1024 * 1024;

unsigned filePiece(unsigned remaining, unsigned optimum)
{
    return std::min({remaining, std::max(optimum, 1u), kMaxFileFragment});
}

void checkArrayLength(const char *method, unsigned count)
{
    if (count > kMaxArrayElements)
        throw HException(QStringLiteral("TargetInterface.%1: length %2 exceeds the limit of %3 elements")
                             .arg(QLatin1String(method))
                             .arg(count)
                             .arg(kMaxArrayElements));
}

// File names may hold $(Name) macros of the global and system tables.
QString expandFileName(const QString &name)
{
    return macroSystem ? macroSystem->replaceMacros({}, name, true, true) : name;
}

ESValue text(const QString &value)
{
    return ESValue::fromString(ESStringPool::intern(value));
}

// Releases what the engine's array conversions allocate with new[].
template <typename T>
std::unique_ptr<T[]> owned(T *array)
{
    return std::unique_ptr<T[]>(array);
}

// The 16- and 32-bit array transfers differ only in the width's memory calls and script arrays.
template <typename T>
struct MultipleTransfer;

template <>
struct MultipleTransfer<unsigned short> {
    static constexpr const char *peekName = "peekMultUint16";
    static void peek(TargetMemoryInterface &m, unsigned a, unsigned n, unsigned short *v) { m.peekMultUint16(a, n, v); }
    static void poke(TargetMemoryInterface &m, unsigned a, unsigned n, const unsigned short *v) { m.pokeMultUint16(a, n, v); }
    static ESValue toScript(ESContext &c, const unsigned short *v, int n) { return c.fromUint16Array(v, n); }
    static unsigned short *fromScript(ESContext &c, const ESValue &v, int &n) { return c.toUint16Array(v, n); }
};

template <>
struct MultipleTransfer<unsigned> {
    static constexpr const char *peekName = "peekMultUint32";
    static void peek(TargetMemoryInterface &m, unsigned a, unsigned n, unsigned *v) { m.peekMultUint32(a, n, v); }
    static void poke(TargetMemoryInterface &m, unsigned a, unsigned n, const unsigned *v) { m.pokeMultUint32(a, n, v); }
    static ESValue toScript(ESContext &c, const unsigned *v, int n) { return c.fromUint32Array(v, n); }
    static unsigned *fromScript(ESContext &c, const ESValue &v, int &n) { return c.toUint32Array(v, n); }
};

template <typename T>
void peekMultiple(TargetMemoryInterface &memory, const ESHostCall &call)
{
    using W = MultipleTransfer<T>;
    const unsigned address = call.u32(0), count = call.u32(1);
    checkArrayLength(W::peekName, count);
    std::vector<T> values(count);
    W::peek(memory, address, count, values.data());
    call.result() = W::toScript(*call.context, values.data(), int(count));
}

template <typename T>
void pokeMultiple(TargetMemoryInterface &memory, const ESHostCall &call)
{
    using W = MultipleTransfer<T>;
    const unsigned address = call.u32(0);
    int count = 0;
    const auto values = owned(W::fromScript(*call.context, call.args[1], count));
    if (count > 0)
        W::poke(memory, address, unsigned(count), values.get());
    call.result() = ESValue();
}

} // namespace

ESObject *TargetInterface::installScriptObject(ESContext *context)
{
    ESObject *object = context->mkobj(context->objectPrototype, context->objectClass);
    context->valinstant(context->global, DontEnum, ESStringPool::intern(QStringLiteral("TargetInterface")),
                        ESValue::fromObject(object));
    installScriptObjectMethods(context, this, object);
    return object;
}

void TargetInterface::installScriptMethod(ESContext *context, ESClass *hostClass, ESObject *object, const char *prefix,
                                          int id, const char *name, int argumentCount, const char *help)
{
    const QString methodName = QLatin1String(name);
    biinst(context, object,
           Builtin(methodName, QLatin1String(prefix) + QStringLiteral(".prototype.") + methodName, argumentCount, false,
                   id, help),
           object, hostClass);
}

// In install order: stop before go and pokeUint32 before peekUint32 (only enumeration order
// depends on it).
const TargetInterface::ScriptMethodRow<TargetInterface> TargetInterface::scriptMethods[] = {
    {ScriptReset, "reset", 0,
     "<b>TargetInterface.reset()</b> resets the target, optionally executes the reset script and lets the target run. ",
     &TargetInterface::scriptReset},
    {ScriptIsStopped, "isStopped", 0,
     "<b>TargetInterface.isStopped()</b> returns true if the target is stopped.",
     &TargetInterface::scriptIsStopped},
    {ScriptStop, "stop", 0, "<b>TargetInterface.stop()</b> stops the target.",
     &TargetInterface::scriptStop},
    {ScriptGo, "go", 0, "<b>TargetInterface.go()</b> allows the target to run.",
     &TargetInterface::scriptGo},
    {ScriptPeekByte, "peekByte", 1,
     "<b>TargetInterface.peekByte(address)</b> reads a byte of target memory from address and returns it.",
     &TargetInterface::scriptPeekByte},
    {ScriptPokeByte, "pokeByte", 2,
     "<b>TargetInterface.pokeByte(address, data)</b> writes the byte data to address in target memory.",
     &TargetInterface::scriptPokeByte},
    {ScriptPeekWord, "peekWord", 1,
     "<b>TargetInterface.peekWord(address)</b> reads a word as an unsigned integer from target memory from address "
     "and returns it.",
     &TargetInterface::scriptPeekWord},
    {ScriptPokeWord, "pokeWord", 2,
     "<b>TargetInterface.pokeWord(address, data)</b> writes data as a word value to address in target memory.",
     &TargetInterface::scriptPokeWord},
    {ScriptPeekUint16, "peekUint16", 1,
     "<b>TargetInterface.peekUint16(address)</b> reads a 16-bit unsigned integer from target memory from address and "
     "returns it.",
     &TargetInterface::scriptPeekUint16},
    {ScriptPokeUint16, "pokeUint16", 2,
     "<b>TargetInterface.pokeUint16(address, data)</b> writes data as a 16-bit value to address in target memory.",
     &TargetInterface::scriptPokeUint16},
    {ScriptPokeUint32, "pokeUint32", 2,
     "<b>TargetInterface.pokeUint32(address, data)</b> writes data as a 32-bit value to address in target memory.",
     &TargetInterface::scriptPokeUint32},
    {ScriptPeekUint32, "peekUint32", 1,
     "<b>TargetInterface.peekUint32(address)</b> reads a 32-bit unsigned integer from target memory from address and "
     "returns it.",
     &TargetInterface::scriptPeekUint32},
    {ScriptPeekBytes, "peekBytes", 2,
     "<b>TargetInterface.peekBytes(address, length)</b> reads a block of bytes from target memory starting at address "
     "for length bytes and returns the result as an array containing the bytes read.",
     &TargetInterface::scriptPeekBytes},
    {ScriptPokeBytes, "pokeBytes", 3,
     "<b>TargetInterface.pokeBytes(address, data)</b> writes the array data containing 8-bit data to target memory at "
     "address.",
     &TargetInterface::scriptPokeBytes},
    {ScriptPeekMultUint16, "peekMultUint16", 2,
     "<b>TargetInterface.peekMultUint16(address, length)</b> reads length unsigned 16-bit integers from target memory "
     "starting at address and returns them as an array.",
     &TargetInterface::scriptPeekMultUint16},
    {ScriptPokeMultUint16, "pokeMultUint16", 2,
     "<b>TargetInterface.pokeMultUint16(address, data)</b> writes the array data containing 16-bit data to target "
     "memory at address.",
     &TargetInterface::scriptPokeMultUint16},
    {ScriptPeekMultUint32, "peekMultUint32", 2,
     "<b>TargetInterface.peekMultUint32(address, length)</b> reads length unsigned 32-bit integers from target memory "
     "starting at address and returns them as an array.",
     &TargetInterface::scriptPeekMultUint32},
    {ScriptPokeMultUint32, "pokeMultUint32", 2,
     "<b>TargetInterface.pokeMultUint32(address, data)</b> writes the array data containing 32-bit data to target "
     "memory at address.",
     &TargetInterface::scriptPokeMultUint32},
    {ScriptEraseBytes, "eraseBytes", 2,
     "<b>TargetInterface.eraseBytes(address,length)</b> erases a length block of target memory starting at address.",
     &TargetInterface::scriptEraseBytes},
    {ScriptDelay, "delay", 1, "<b>TargetInterface.delay(ms)</b> waits for ms milliseconds",
     &TargetInterface::scriptDelay},
    {ScriptMessage, "message", 1,
     "<b>TargetInterface.message(message)</b> outputs a target interface message to the target log.",
     &TargetInterface::scriptMessage},
    {ScriptError, "error", 1,
     "<b>TargetInterface.error(message)</b> terminates execution of the script and outputs a target interface error "
     "message to the target log.",
     &TargetInterface::scriptError},
    {ScriptReadBinary, "readBinary", 1,
     "<b>TargetInterface.readBinary(filename)</b> reads a block of bytes from filename and returns them in an array.",
     &TargetInterface::scriptReadBinary},
    {ScriptWriteBinary, "writeBinary", 2,
     "<b>TargetInterface.writeBinary(array, filename)</b> write the bytes in array to filename.",
     &TargetInterface::scriptWriteBinary},
    {ScriptSetDeviceTypeProperty, "setDeviceTypeProperty", 1,
     "<b>TargetInterface.setDeviceTypeProperty(type)</b> sets the target interface's Device Type property string to "
     "type. This would typically be used by a Connect Script to override the default Device Type property and "
     "provide a custom description of the connected target.",
     &TargetInterface::scriptSetDeviceTypeProperty},
    {ScriptGetProjectProperty, "getProjectProperty", 1,
     "<b>TargetInterface.getProjectProperty(savename)</b> returns the value of the savename project property.",
     &TargetInterface::scriptGetProjectProperty},
    {ScriptPeekBinary, "peekBinary", 3,
     "<b>TargetInterface.peekBinary(address, length, filename)</b> reads a block of bytes from target memory starting "
     "at address for length bytes and writes them to filename.",
     &TargetInterface::scriptPeekBinary},
    {ScriptPokeBinary, "pokeBinary", 2,
     "<b>TargetInterface.pokeBinary(address, filename)</b> reads a block of bytes from filename and writes them to "
     "target memory starting at address.",
     &TargetInterface::scriptPokeBinary},
    {ScriptGetTargetProperty, "getTargetProperty", 1,
     "<b>TargetInterface.getTargetProperty(savename)</b> returns the value of the savename target property.",
     &TargetInterface::scriptGetTargetProperty},
    {ScriptSetTargetProperty, "setTargetProperty", 2,
     "<b>TargetInterface.setTargetProperty(savename)</b> set the value of the savename target property.",
     &TargetInterface::scriptSetTargetProperty},
};

void TargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    installScriptMethods(context, hostClass, object, "TargetInterface", scriptMethods);
}

void TargetInterface::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
    const int id = function->builtinId;
    const ESHostCall call{context, argc, args};
    if (id == ScriptGetProjectProperty || id == ScriptGetTargetProperty || id == ScriptSetTargetProperty ||
        id == ScriptSetDeviceTypeProperty) {
        // The properties are the windows' too (the properties and targets windows show them):
        // they are read and set on their own thread, the script waiting. The arguments are
        // made texts here first (a conversion may run script code, which belongs on the
        // script's thread), the results are interned names, made nowhere in the script's
        // context, and nothing is collected meanwhile.
        for (int i = 0; i < argc; ++i)
            args[i] = ESValue::fromString(ESStringPool::intern(context->toString(args[i])));
        const ESContext::NoCollection held(context);
        std::exception_ptr failure;
        const bool ran = hostCallbacks->onPropertiesThread([&] {
            try {
                callScriptMethod(*this, scriptMethods, id, call);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
        if (!ran)
            throw HException(QStringLiteral("TargetInterface: the properties cannot be reached while the IDE closes"));
        return;
    }
    // A script reads the target itself, as it always has (the user's console, a macro), also
    // while the window's views read only what the target worker read for them.
    TargetReadCache::DirectReads direct;
    callScriptMethod(*this, scriptMethods, id, call);
}

TargetMemoryInterface &TargetInterface::scriptMemory()
{
    TargetMemoryInterface *memory = dataMemory();
    if (!memory)
        throw HException("The target has no data memory");
    return *memory;
}

// ---- Run control ------------------------------------------------------------------------------

void TargetInterface::scriptReset(const ESHostCall &call)
{
    reset(false, false);
    call.result() = ESValue();
}

void TargetInterface::scriptIsStopped(const ESHostCall &call)
{
    call.result() = ESValue::fromBool(isStopped());
}

void TargetInterface::scriptGo(const ESHostCall &call)
{
    go();
    call.result() = ESValue();
}

void TargetInterface::scriptStop(const ESHostCall &call)
{
    stop();
    call.result() = ESValue();
}

// ---- Memory in units --------------------------------------------------------------------------

void TargetInterface::scriptPeekByte(const ESHostCall &call)
{
    call.result() = ESValue::fromNumber(scriptMemory().peekByte(call.u32(0)));
}

void TargetInterface::scriptPokeByte(const ESHostCall &call)
{
    scriptMemory().pokeByte(call.u32(0), static_cast<unsigned char>(call.u32(1) & 0xFF));
    call.result() = ESValue();
}

void TargetInterface::scriptPeekWord(const ESHostCall &call)
{
    call.result() = ESValue::fromNumber(double(static_cast<std::uint32_t>(scriptMemory().peekWord(call.u32(0)))));
}

void TargetInterface::scriptPokeWord(const ESHostCall &call)
{
    scriptMemory().pokeWord(call.u32(0), static_cast<unsigned long long>(call.u32(1)));
    call.result() = ESValue();
}

void TargetInterface::scriptPeekUint16(const ESHostCall &call)
{
    call.result() = ESValue::fromNumber(scriptMemory().peekUint16(call.u32(0)));
}

void TargetInterface::scriptPokeUint16(const ESHostCall &call)
{
    scriptMemory().pokeUint16(call.u32(0), static_cast<unsigned short>(call.u32(1) & 0xFFFF));
    call.result() = ESValue();
}

void TargetInterface::scriptPokeUint32(const ESHostCall &call)
{
    scriptMemory().pokeUint32(call.u32(0), call.u32(1));
    call.result() = ESValue();
}

void TargetInterface::scriptPeekUint32(const ESHostCall &call)
{
    call.result() = ESValue::fromNumber(double(scriptMemory().peekUint32(call.u32(0))));
}

// ---- Memory in arrays -------------------------------------------------------------------------

void TargetInterface::scriptPeekBytes(const ESHostCall &call)
{
    const unsigned address = call.u32(0), length = call.u32(1);
    checkArrayLength("peekBytes", length);
    std::vector<std::uint8_t> buffer(length);
    scriptMemory().peekBytes(address, length, buffer.data());
    call.result() = call.context->fromByteArray(buffer.data(), int(length));
}

void TargetInterface::scriptPokeBytes(const ESHostCall &call)
{
    const unsigned address = call.u32(0);
    int count = 0;
    const auto bytes = owned(call.context->toByteArray(call.args[1], count));
    if (count > 0)
        scriptMemory().pokeBytes(address, unsigned(count), bytes.get());
    call.result() = ESValue();
}

void TargetInterface::scriptPeekMultUint16(const ESHostCall &call)
{
    peekMultiple<unsigned short>(scriptMemory(), call);
}

void TargetInterface::scriptPokeMultUint16(const ESHostCall &call)
{
    pokeMultiple<unsigned short>(scriptMemory(), call);
}

void TargetInterface::scriptPeekMultUint32(const ESHostCall &call)
{
    peekMultiple<unsigned>(scriptMemory(), call);
}

void TargetInterface::scriptPokeMultUint32(const ESHostCall &call)
{
    pokeMultiple<unsigned>(scriptMemory(), call);
}

void TargetInterface::scriptEraseBytes(const ESHostCall &call)
{
    const unsigned address = call.u32(0), length = call.u32(1);
    TargetMemoryInterface &m = scriptMemory();
    m.eraseBytesBegin();
    try {
        m.eraseBytes(address, length, nullptr, nullptr);
    } catch (...) {
        m.eraseBytesEnd();
        throw;
    }
    m.eraseBytesEnd();
    call.result() = ESValue();
}

// ---- Waits and the log ------------------------------------------------------------------------

void TargetInterface::scriptDelay(const ESHostCall &call)
{
    // In short steps, so that a run asked to stop (a target script on the target worker that
    // the user stopped) ends its wait at once, and the engine then ends the run.
    const unsigned milliseconds = call.u32(0);
    call.result() = ESValue(); // over the argument, read first
    QElapsedTimer clock;
    clock.start();
    while (quint64(clock.elapsed()) < milliseconds) {
        if (call.context->stopAsked()) {
            // The engine asks its stop poll only every 256 polls: make it ask now.
            for (int i = 0; i < 256 && !call.context->pollStop(); ++i) {
            }
            return;
        }
        OS_sleep(unsigned(std::min<quint64>(10, milliseconds - quint64(clock.elapsed()))));
    }
}

void TargetInterface::scriptMessage(const ESHostCall &call)
{
    hostCallbacks->message(call.text(0));
    call.result() = ESValue();
}

void TargetInterface::scriptError(const ESHostCall &call)
{
    const QString message = call.text(0);
    hostCallbacks->message(QStringLiteral("error: ") + message);
    throw HException(message);
}

// ---- Host files -------------------------------------------------------------------------------

void TargetInterface::scriptReadBinary(const ESHostCall &call)
{
    QFile file(expandFileName(call.text(0)));
    call.result() = ESValue();
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    if (size > qint64(kMaxArrayElements))
        checkArrayLength("readBinary", size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : unsigned(size));
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return;
    call.result() =
        call.context->fromByteArray(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
}

void TargetInterface::scriptWriteBinary(const ESHostCall &call)
{
    int count = 0;
    const auto bytes = owned(call.context->toByteArray(call.args[0], count));
    QTx::SaveDevice file(expandFileName(call.text(1)));
    if (file.open(QIODevice::WriteOnly)) {
        if (count > 0)
            file.write(reinterpret_cast<const char *>(bytes.get()), count);
        file.commit();
    }
    call.result() = ESValue();
}

void TargetInterface::scriptPeekBinary(const ESHostCall &call)
{
    // One buffer of one fragment, whatever length the script asks for; a file that cannot
    // be written completely replaces nothing.
    unsigned address = call.u32(0);
    unsigned remaining = call.u32(1);
    QTx::SaveDevice file(expandFileName(call.text(2)));
    call.result() = ESValue();
    if (!file.open(QIODevice::WriteOnly))
        return;
    TargetMemoryInterface &m = scriptMemory();
    std::vector<unsigned char> buffer(filePiece(remaining, m.optimumUploadBytesFragment()));
    while (remaining > 0) {
        const unsigned piece = filePiece(remaining, m.optimumUploadBytesFragment());
        m.uploadBytes(address, piece, buffer.data());
        if (file.write(reinterpret_cast<const char *>(buffer.data()), piece) != piece)
            break;
        address += piece;
        remaining -= piece;
    }
    file.commit();
}

void TargetInterface::scriptPokeBinary(const ESHostCall &call)
{
    unsigned address = call.u32(0);
    QFile file(expandFileName(call.text(1)));
    call.result() = ESValue();
    if (!file.open(QIODevice::ReadOnly))
        return;
    TargetMemoryInterface &m = scriptMemory();
    qint64 remaining = file.size();
    const unsigned optimum = m.optimumDownloadBytesFragment();
    std::vector<unsigned char> buffer(filePiece(unsigned(std::min<qint64>(remaining, 0xFFFFFFFFLL)), optimum));
    while (remaining > 0) {
        const unsigned piece = filePiece(unsigned(std::min<qint64>(remaining, 0xFFFFFFFFLL)), optimum);
        if (file.read(reinterpret_cast<char *>(buffer.data()), piece) != piece)
            break;
        m.downloadBytes(address, piece, buffer.data());
        address += piece;
        remaining -= piece;
    }
}

// ---- Properties -------------------------------------------------------------------------------

void TargetInterface::scriptSetDeviceTypeProperty(const ESHostCall &call)
{
    setDeviceId(call.text(0));
    call.result() = ESValue();
}

void TargetInterface::scriptGetProjectProperty(const ESHostCall &call)
{
    const QString saveName = call.text(0);
    const PropertyClass *property = BuildSystem::findPropertyClass(saveName);
    if (!property && propertyValueGroups)
        property = propertyValueGroups->getGroupClass(saveName);
    call.result() = property ? text(propertyValue(property, true)) : ESValue();
}

PropertyValue *TargetInterface::listedProperty(const QString &saveName)
{
    PropertyValueList list;
    getProperties(list);
    for (PropertyValue *value : std::as_const(list))
        if (value->propertyClass()->saveName() == saveName)
            return value;
    return nullptr;
}

void TargetInterface::scriptGetTargetProperty(const ESHostCall &call)
{
    const PropertyValue *found = listedProperty(call.text(0));
    call.result() = found ? text(found->toString()) : ESValue();
}

void TargetInterface::scriptSetTargetProperty(const ESHostCall &call)
{
    if (PropertyValue *found = listedProperty(call.text(0)))
        found->setValue(call.text(1));
    call.result() = ESValue();
}
