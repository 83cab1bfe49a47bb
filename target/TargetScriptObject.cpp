// The target as the script object "TargetInterface": reset and run control, memory in bytes,
// 16-bit and 32-bit units and words, blocks between memory and host files, waits, log output
// and the project and target properties. Every memory method uses the data memory.
#include "target/TargetInterface.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "properties/PropertyValueGroups.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "target/TargetMemoryInterface.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Method = TargetInterface::ScriptMethodEntry;

// In install order: stop before go and pokeUint32 before peekUint32 (only enumeration order
// depends on it).
const Method methods[] = {
    {TargetInterface::ScriptReset, "reset", 0,
     "<b>TargetInterface.reset()</b> resets the target, optionally executes the reset script and lets the target run. "},
    {TargetInterface::ScriptIsStopped, "isStopped", 0,
     "<b>TargetInterface.isStopped()</b> returns true if the target is stopped."},
    {TargetInterface::ScriptStop, "stop", 0, "<b>TargetInterface.stop()</b> stops the target."},
    {TargetInterface::ScriptGo, "go", 0, "<b>TargetInterface.go()</b> allows the target to run."},
    {TargetInterface::ScriptPeekByte, "peekByte", 1,
     "<b>TargetInterface.peekByte(address)</b> reads a byte of target memory from address and returns it."},
    {TargetInterface::ScriptPokeByte, "pokeByte", 2,
     "<b>TargetInterface.pokeByte(address, data)</b> writes the byte data to address in target memory."},
    {TargetInterface::ScriptPeekWord, "peekWord", 1,
     "<b>TargetInterface.peekWord(address)</b> reads a word as an unsigned integer from target memory from address "
     "and returns it."},
    {TargetInterface::ScriptPokeWord, "pokeWord", 2,
     "<b>TargetInterface.pokeWord(address, data)</b> writes data as a word value to address in target memory."},
    {TargetInterface::ScriptPeekUint16, "peekUint16", 1,
     "<b>TargetInterface.peekUint16(address)</b> reads a 16-bit unsigned integer from target memory from address and "
     "returns it."},
    {TargetInterface::ScriptPokeUint16, "pokeUint16", 2,
     "<b>TargetInterface.pokeUint16(address, data)</b> writes data as a 16-bit value to address in target memory."},
    {TargetInterface::ScriptPokeUint32, "pokeUint32", 2,
     "<b>TargetInterface.pokeUint32(address, data)</b> writes data as a 32-bit value to address in target memory."},
    {TargetInterface::ScriptPeekUint32, "peekUint32", 1,
     "<b>TargetInterface.peekUint32(address)</b> reads a 32-bit unsigned integer from target memory from address and "
     "returns it."},
    {TargetInterface::ScriptPeekBytes, "peekBytes", 2,
     "<b>TargetInterface.peekBytes(address, length)</b> reads a block of bytes from target memory starting at address "
     "for length bytes and returns the result as an array containing the bytes read."},
    {TargetInterface::ScriptPokeBytes, "pokeBytes", 3,
     "<b>TargetInterface.pokeBytes(address, data)</b> writes the array data containing 8-bit data to target memory at "
     "address."},
    {TargetInterface::ScriptPeekMultUint16, "peekMultUint16", 2,
     "<b>TargetInterface.peekMultUint16(address, length)</b> reads length unsigned 16-bit integers from target memory "
     "starting at address and returns them as an array."},
    {TargetInterface::ScriptPokeMultUint16, "pokeMultUint16", 2,
     "<b>TargetInterface.pokeMultUint16(address, data)</b> writes the array data containing 16-bit data to target "
     "memory at address."},
    {TargetInterface::ScriptPeekMultUint32, "peekMultUint32", 2,
     "<b>TargetInterface.peekMultUint32(address, length)</b> reads length unsigned 32-bit integers from target memory "
     "starting at address and returns them as an array."},
    {TargetInterface::ScriptPokeMultUint32, "pokeMultUint32", 2,
     "<b>TargetInterface.pokeMultUint32(address, data)</b> writes the array data containing 32-bit data to target "
     "memory at address."},
    {TargetInterface::ScriptEraseBytes, "eraseBytes", 2,
     "<b>TargetInterface.eraseBytes(address,length)</b> erases a length block of target memory starting at address."},
    {TargetInterface::ScriptDelay, "delay", 1, "<b>TargetInterface.delay(ms)</b> waits for ms milliseconds"},
    {TargetInterface::ScriptMessage, "message", 1,
     "<b>TargetInterface.message(message)</b> outputs a target interface message to the target log."},
    {TargetInterface::ScriptError, "error", 1,
     "<b>TargetInterface.error(message)</b> terminates execution of the script and outputs a target interface error "
     "message to the target log."},
    {TargetInterface::ScriptReadBinary, "readBinary", 1,
     "<b>TargetInterface.readBinary(filename)</b> reads a block of bytes from filename and returns them in an array."},
    {TargetInterface::ScriptWriteBinary, "writeBinary", 2,
     "<b>TargetInterface.writeBinary(array, filename)</b> write the bytes in array to filename."},
    {TargetInterface::ScriptSetDeviceTypeProperty, "setDeviceTypeProperty", 1,
     "<b>TargetInterface.setDeviceTypeProperty(type)</b> sets the target interface's Device Type property string to "
     "type. This would typically be used by a Connect Script to override the default Device Type property and "
     "provide a custom description of the connected target."},
    {TargetInterface::ScriptGetProjectProperty, "getProjectProperty", 1,
     "<b>TargetInterface.getProjectProperty(savename)</b> returns the value of the savename project property."},
    {TargetInterface::ScriptPeekBinary, "peekBinary", 3,
     "<b>TargetInterface.peekBinary(address, length, filename)</b> reads a block of bytes from target memory starting "
     "at address for length bytes and writes them to filename."},
    {TargetInterface::ScriptPokeBinary, "pokeBinary", 2,
     "<b>TargetInterface.pokeBinary(address, filename)</b> reads a block of bytes from filename and writes them to "
     "target memory starting at address."},
    {TargetInterface::ScriptGetTargetProperty, "getTargetProperty", 1,
     "<b>TargetInterface.getTargetProperty(savename)</b> returns the value of the savename target property."},
    {TargetInterface::ScriptSetTargetProperty, "setTargetProperty", 2,
     "<b>TargetInterface.setTargetProperty(savename)</b> set the value of the savename target property."},
};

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

} // namespace

ESObject *TargetInterface::installScriptObject(ESContext *context)
{
    ESObject *object = context->mkobj(context->objectPrototype, context->objectClass);
    context->valinstant(context->global, DontEnum, ESStringPool::intern(QStringLiteral("TargetInterface")),
                        ESValue::fromObject(object));
    installScriptObjectMethods(context, this, object);
    return object;
}

void TargetInterface::installScriptMethods(ESContext *context, ESClass *hostClass, ESObject *object,
                                           const char *prefix, const ScriptMethodEntry *begin, const ScriptMethodEntry *end)
{
    const QString prototype = QLatin1String(prefix) + QStringLiteral(".prototype.");
    for (const ScriptMethodEntry *m = begin; m != end; ++m) {
        const QString methodName = QLatin1String(m->name);
        biinst(context, object, Builtin(methodName, prototype + methodName, m->argumentCount, false, m->id, m->help),
               object, hostClass);
    }
}

void TargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    installScriptMethods(context, hostClass, object, "TargetInterface", std::begin(methods), std::end(methods));
}

void TargetInterface::call(ESContext *context, ESObject *function, ESObject *, int, ESValue *args)
{
    TargetMemoryInterface *memory = nullptr;
    const auto mem = [&]() -> TargetMemoryInterface & {
        if (!memory)
            memory = dataMemory();
        if (!memory)
            throw HException("The target has no data memory");
        return *memory;
    };
    const auto u32 = [&](int i) { return context->toUint32(args[i]); };
    const auto str = [&](int i) { return context->toString(args[i]); };
    ESValue &result = args[0];

    switch (function->builtinId) {
    case ScriptReset:
        reset(false, false);
        result = ESValue();
        return;
    case ScriptIsStopped:
        result = ESValue::fromBool(isStopped());
        return;
    case ScriptGo:
        go();
        result = ESValue();
        return;
    case ScriptStop:
        stop();
        result = ESValue();
        return;
    case ScriptPeekByte:
        result = ESValue::fromNumber(mem().peekByte(u32(0)));
        return;
    case ScriptPokeByte:
        mem().pokeByte(u32(0), static_cast<unsigned char>(u32(1) & 0xFF));
        result = ESValue();
        return;
    case ScriptPeekWord:
        result = ESValue::fromNumber(double(static_cast<std::uint32_t>(mem().peekWord(u32(0)))));
        return;
    case ScriptPokeWord:
        mem().pokeWord(u32(0), static_cast<unsigned long long>(u32(1)));
        result = ESValue();
        return;
    case ScriptPeekUint16:
        result = ESValue::fromNumber(mem().peekUint16(u32(0)));
        return;
    case ScriptPokeUint16:
        mem().pokeUint16(u32(0), static_cast<unsigned short>(u32(1) & 0xFFFF));
        result = ESValue();
        return;
    case ScriptPokeUint32:
        mem().pokeUint32(u32(0), u32(1));
        result = ESValue();
        return;
    case ScriptPeekUint32:
        result = ESValue::fromNumber(double(mem().peekUint32(u32(0))));
        return;
    case ScriptPeekBytes: {
        const unsigned address = u32(0), length = u32(1);
        checkArrayLength("peekBytes", length);
        std::vector<std::uint8_t> buffer(length);
        mem().peekBytes(address, length, buffer.data());
        result = context->fromByteArray(buffer.data(), int(length));
        return;
    }
    case ScriptPokeBytes: {
        const unsigned address = u32(0);
        int count = 0;
        const auto bytes = owned(context->toByteArray(args[1], count));
        if (count > 0)
            mem().pokeBytes(address, unsigned(count), bytes.get());
        result = ESValue();
        return;
    }
    case ScriptPeekMultUint16: {
        const unsigned address = u32(0), count = u32(1);
        checkArrayLength("peekMultUint16", count);
        std::vector<std::uint16_t> values(count);
        mem().peekMultUint16(address, count, values.data());
        result = context->fromUint16Array(values.data(), int(count));
        return;
    }
    case ScriptPokeMultUint16: {
        const unsigned address = u32(0);
        int count = 0;
        const auto values = owned(context->toUint16Array(args[1], count));
        if (count > 0)
            mem().pokeMultUint16(address, unsigned(count), values.get());
        result = ESValue();
        return;
    }
    case ScriptPeekMultUint32: {
        const unsigned address = u32(0), count = u32(1);
        checkArrayLength("peekMultUint32", count);
        std::vector<std::uint32_t> values(count);
        mem().peekMultUint32(address, count, values.data());
        result = context->fromUint32Array(values.data(), int(count));
        return;
    }
    case ScriptPokeMultUint32: {
        const unsigned address = u32(0);
        int count = 0;
        const auto values = owned(context->toUint32Array(args[1], count));
        if (count > 0)
            mem().pokeMultUint32(address, unsigned(count), values.get());
        result = ESValue();
        return;
    }
    case ScriptEraseBytes: {
        const unsigned address = u32(0), length = u32(1);
        TargetMemoryInterface &m = mem();
        m.eraseBytesBegin();
        try {
            m.eraseBytes(address, length, nullptr, nullptr);
        } catch (...) {
            m.eraseBytesEnd();
            throw;
        }
        m.eraseBytesEnd();
        result = ESValue();
        return;
    }
    case ScriptDelay:
        OS_sleep(u32(0));
        result = ESValue();
        return;
    case ScriptMessage:
        hostCallbacks->message(str(0));
        result = ESValue();
        return;
    case ScriptError: {
        const QString message = str(0);
        hostCallbacks->message(QStringLiteral("error: ") + message);
        throw HException(message);
    }
    case ScriptReadBinary: {
        QFile file(expandFileName(str(0)));
        if (!file.open(QIODevice::ReadOnly)) {
            result = ESValue();
            return;
        }
        const qint64 size = file.size();
        if (size > qint64(kMaxArrayElements))
            checkArrayLength("readBinary", size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : unsigned(size));
        const QByteArray bytes = file.read(size);
        if (bytes.size() != size) {
            result = ESValue();
            return;
        }
        result = context->fromByteArray(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
        return;
    }
    case ScriptWriteBinary: {
        int count = 0;
        const auto bytes = owned(context->toByteArray(args[0], count));
        QSaveFile file(expandFileName(str(1)));
        file.setDirectWriteFallback(true);
        if (file.open(QIODevice::WriteOnly)) {
            if (count > 0)
                file.write(reinterpret_cast<const char *>(bytes.get()), count);
            file.commit();
        }
        result = ESValue();
        return;
    }
    case ScriptSetDeviceTypeProperty:
        setDeviceId(str(0));
        result = ESValue();
        return;
    case ScriptGetProjectProperty: {
        const QString saveName = str(0);
        const PropertyClass *property = BuildSystem::findPropertyClass(saveName);
        if (!property && propertyValueGroups)
            property = propertyValueGroups->getGroupClass(saveName);
        result = property ? text(propertyValue(property, true)) : ESValue();
        return;
    }
    case ScriptPeekBinary: {
        // One buffer of one fragment, whatever length the script asks for; a file that cannot
        // be written completely replaces nothing.
        unsigned address = u32(0);
        unsigned remaining = u32(1);
        QSaveFile file(expandFileName(str(2)));
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly)) {
            result = ESValue();
            return;
        }
        TargetMemoryInterface &m = mem();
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
        result = ESValue();
        return;
    }
    case ScriptPokeBinary: {
        unsigned address = u32(0);
        QFile file(expandFileName(str(1)));
        if (!file.open(QIODevice::ReadOnly)) {
            result = ESValue();
            return;
        }
        TargetMemoryInterface &m = mem();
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
        result = ESValue();
        return;
    }
    case ScriptGetTargetProperty:
    case ScriptSetTargetProperty: {
        const QString saveName = str(0);
        PropertyValueList list;
        getProperties(list);
        PropertyValue *found = nullptr;
        for (PropertyValue *value : std::as_const(list))
            if (value->propertyClass()->saveName() == saveName) {
                found = value;
                break;
            }
        if (function->builtinId == ScriptSetTargetProperty) {
            if (found)
                found->setValue(str(1));
            result = ESValue();
        } else {
            result = found ? text(found->toString()) : ESValue();
        }
        return;
    }
    default:
        return;
    }
}
