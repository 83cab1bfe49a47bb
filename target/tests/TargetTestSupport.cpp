#include "TargetTestSupport.h"

#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <cstring>
#include <memory>

ByteMemory::ByteMemory(unsigned size, Endian::EndianType order, unsigned wordLength, unsigned start)
    : TargetMemoryInterface(order, wordLength, false), bytes(int(size), '\0'), base(start)
{
}

void ByteMemory::check(unsigned address, unsigned length) const
{
    // The sum is formed in 64 bits because a 32-bit one could wrap: 0xFFFFFFFC plus 8 would become
    // 4 and slip under the upper limit.
    const quint64 first = address, end = quint64(address) + length;
    // The end is exclusive: with base 0x100 and 16 bytes, 4 bytes at 0x10C end at 0x110 and pass,
    // while 5 throw.
    if (first < base || end > quint64(base) + quint64(bytes.size()))
        throw HException(QStringLiteral("memory access outside 0x%1-0x%2")
                             .arg(base, 0, 16)
                             .arg(quint64(base) + bytes.size() - 1, 0, 16));
}

void ByteMemory::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    // Logged before the check, so a refused access still shows up in calls.
    calls.append(QStringLiteral("poke %1 %2").arg(address, 0, 16).arg(length));
    check(address, length);
    if (length)
        std::memcpy(bytes.data() + (address - base), data, length);
}

void ByteMemory::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    calls.append(QStringLiteral("peek %1 %2").arg(address, 0, 16).arg(length));
    check(address, length);
    if (length)
        std::memcpy(data, bytes.constData() + (address - base), length);
}

void RecordingHost::progress(int done, int total, const char *operation, const char *unit, bool)
{
    QString line = QStringLiteral("progress %1 %2").arg(done).arg(total);
    // A null operation or unit leaves no placeholder, so a unit alone directly follows the total.
    if (operation)
        line += QLatin1Char(' ') + QString::fromUtf8(operation);
    if (unit)
        line += QLatin1Char(' ') + QString::fromUtf8(unit);
    lines.append(line);
}

bool RecordingHost::executeJavaScript(const QString &source)
{
    lines.append("script " + source);
    // A set runScript decides the answer, and scriptResult is then ignored.
    return runScript ? runScript(source) : scriptResult;
}

QStringList RecordingHost::executeJavaScriptWithResult(const QString &source)
{
    lines.append("script " + source);
    return scriptList;
}

QStringList RecordingHost::linesStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            out.append(line);
    return out;
}

MemoryTarget::MemoryTarget(TargetMemoryInterface *codeMemory, TargetMemoryInterface *dataMemory,
                           RecordingHost *host, int capabilities, TargetMemoryInterface *eeMemory)
    : TargetInterface(capabilities, "Memory Target", host), code(codeMemory), data(dataMemory), ee(eeMemory)
{
}

QString runTargetScript(TargetInterface &target, const QString &source)
{
    std::unique_ptr<ESContext> context(mkexec());
    // Outside the try, so an exception thrown while installing reaches the caller instead of
    // becoming text.
    target.installScriptObject(context.get());
    try {
        const ESCompletion completion = context->eval(source);
        if (completion.type == ESCompletion::Normal)
            return context->toString(completion.value);
        const ESValue &v = completion.value;
        // An error object is reduced to its message property; any other thrown value is converted
        // whole, so throwing 5 gives "throw 5".
        if (v.isObject() && context->iserrorobj(v.object))
            return QStringLiteral("throw ")
                + context->toString(context->get(v.object, ESStringPool::intern(QStringLiteral("message"))));
        return QStringLiteral("throw ") + context->toString(v);
    } catch (const HException &e) {
        return QStringLiteral("HException ") + e.message();
    }
}

void setTargetProperty(TargetInterface &target, const QString &saveName, const QString &value)
{
    PropertyValueList list;
    target.getProperties(list);
    // An unknown name changes nothing and raises no error here.
    for (PropertyValue *v : std::as_const(list))
        if (v->propertyClass()->saveName() == saveName)
            v->setValue(value);
}
