/*
 * Supplies the default behaviour that debug interfaces share: interface reset, a timed nSRST
 * pulse, memory verification, single-value reads and the script methods. The helpers rest on
 * virtual transport operations, so a derived class that implements the bulk accesses gets the
 * single ones too. Script calls arrive in call, which finds the row of scriptMethods by id and
 * runs its handler. The flag that scriptSetDebugInterfaceProperty stores takes effect at the next
 * resetDebugInterface.
 */
#include "arm/target/ARMDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "script/ESContext.h"

#include <QElapsedTimer>
#include "script/ESHostCall.h"
#include "script/ESString.h"

#include <algorithm>
#include <cstring>
#include <memory>

// The target is kept as a plain pointer that this class does not delete; the reset and pulse code
// uses it unchecked, so it must be non-null and outlive this object.
ARMDebugInterface::ARMDebugInterface(ARMHardwareTargetInterface *owner) : target(owner) {}

ARMDebugInterface::~ARMDebugInterface() = default;

void ARMDebugInterface::resetDebugInterface()
{
    const PropertyClass *script = BuildSystem::findPropertyClass(QStringLiteral("target_debug_interface_reset_script"));
    // A project script takes precedence over resetDebugInterfaceEnabled: it runs even when the
    // flag is false, and the built-in reset is then skipped.
    if (!target->propertyValue(script, false).isEmpty()) {
        target->executeDebugInterfaceResetScript();
        return;
    }
    if (resetDebugInterfaceEnabled)
        resetDebugInterface2();
}

void ARMDebugInterface::pulseNSRST(unsigned delayMs)
{
    // Busy wait that holds the calling thread. It runs once per line level, so a delayMs of 50
    // blocks for at least 100 ms in all.
    const auto wait = [](unsigned ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < qint64(ms)) {
        }
    };
    target->progressing();
    setNSRST(false);
    wait(delayMs);
    target->progressing();
    setNSRST(true);
    wait(delayMs);
}

bool ARMDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (n == 0)
        return true;
    auto scratch = std::make_unique<unsigned char[]>(std::min(n, kVerifyPiece));
    unsigned done = 0;
    while (done < n) {
        // The last piece may be short: 40000 bytes are compared as 16384, 16384 and 7232.
        const unsigned piece = std::min(n - done, kVerifyPiece);
        uploadBytes(address + done, piece, scratch.get());
        if (std::memcmp(scratch.get(), data + done, piece) != 0)
            return false;
        done += piece;
    }
    return true;
}

unsigned ARMDebugInterface::peekUint32(unsigned address)
{
    unsigned value = 0;
    peekMultUint32(address, 1, &value);
    return value;
}

unsigned short ARMDebugInterface::peekUint16(unsigned address)
{
    unsigned short value = 0;
    peekMultUint16(address, 1, &value);
    return value;
}

unsigned char ARMDebugInterface::peekUint8(unsigned address)
{
    unsigned char value = 0;
    peekBytes(address, 1, &value);
    return value;
}

void ARMDebugInterface::pokeInstruction(unsigned address, unsigned instruction, bool arm)
{
    // A 32-bit Thumb instruction takes two calls, one per halfword, because the upper 16 bits are
    // dropped here.
    if (arm)
        pokeUint32(address, instruction);
    else
        pokeUint16(address, static_cast<unsigned short>(instruction & 0xFFFF));
}

using H = ARMHardwareTargetInterface;

// In install order.
const ESHostMethod<ARMDebugInterface> ARMDebugInterface::scriptMethods[] = {
    {H::ScriptSetNSRST, &ARMDebugInterface::scriptSetNSRST},
    {H::ScriptSetNTRST, &ARMDebugInterface::scriptSetNTRST},
    {H::ScriptResetDebugInterface, &ARMDebugInterface::scriptResetDebugInterface},
    {H::ScriptIdcode, &ARMDebugInterface::scriptIdcode},
    {H::ScriptRunTestIdle, &ARMDebugInterface::scriptRunTestIdle},
    {H::ScriptWaitForDebugState, &ARMDebugInterface::scriptWaitForDebugState},
    {H::ScriptSetDebugInterfaceProperty, &ARMDebugInterface::scriptSetDebugInterfaceProperty},
};

void ARMDebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    for (const ESHostMethod<ARMDebugInterface> &row : scriptMethods)
        H::installScriptObjectMethod(context, hostClass, object, row.id);
}

void ARMDebugInterface::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
    // The result shares args[0] with the first argument, so a handler must read its arguments
    // before it assigns call.result().
    if (const ESHostMethod<ARMDebugInterface> *row = findHostMethod(scriptMethods, function->builtinId))
        (this->*row->run)(ESHostCall{context, argc, args});
}

void ARMDebugInterface::scriptWaitForDebugState(const ESHostCall &call)
{
    if (!waitForDebugState(int(call.u32(0))))
        throw HException("cannot stop CPU");
    call.result() = ESValue();
}

void ARMDebugInterface::scriptSetNSRST(const ESHostCall &call)
{
    setNSRST(call.boolean(0));
    call.result() = ESValue();
}

void ARMDebugInterface::scriptSetNTRST(const ESHostCall &call)
{
    setNTRST(call.boolean(0));
    call.result() = ESValue();
}

void ARMDebugInterface::scriptResetDebugInterface(const ESHostCall &call)
{
    resetDebugInterface();
    call.result() = ESValue();
}

void ARMDebugInterface::scriptIdcode(const ESHostCall &call)
{
    // Cut to 32 bits first, since unsigned long may be wider; a double holds each 32-bit value
    // exactly.
    call.result() = ESValue::fromNumber(double(unsigned(idcode())));
}

void ARMDebugInterface::scriptRunTestIdle(const ESHostCall &call)
{
    runTestIdle();
    call.result() = ESValue();
}

void ARMDebugInterface::scriptSetDebugInterfaceProperty(const ESHostCall &call)
{
    const QString name = call.text(0);
    // An unknown name throws before the flag is touched.
    if (name != QLatin1String("reset_debug_interface_enabled"))
        throw HException(QStringLiteral("cannot set debug interface property : ") + name);
    resetDebugInterfaceEnabled = call.boolean(1);
    call.result() = ESValue();
}
