#include "arm/target/ARMDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <algorithm>
#include <cstring>
#include <memory>

ARMDebugInterface::ARMDebugInterface(ARMHardwareTargetInterface *owner) : target(owner) {}

ARMDebugInterface::~ARMDebugInterface() = default;

void ARMDebugInterface::resetDebugInterface()
{
    const PropertyClass *script = BuildSystem::findPropertyClass(QStringLiteral("target_debug_interface_reset_script"));
    if (!target->propertyValue(script, false).isEmpty()) {
        target->executeDebugInterfaceResetScript();
        return;
    }
    if (resetDebugInterfaceEnabled)
        resetDebugInterface2();
}

bool ARMDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (n == 0)
        return true;
    auto scratch = std::make_unique<unsigned char[]>(std::min(n, kVerifyPiece));
    unsigned done = 0;
    while (done < n) {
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
    if (arm)
        pokeUint32(address, instruction);
    else
        pokeUint16(address, static_cast<unsigned short>(instruction & 0xFFFF));
}

void ARMDebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    using H = ARMHardwareTargetInterface;
    for (int id : {H::ScriptSetNSRST, H::ScriptSetNTRST, H::ScriptResetDebugInterface, H::ScriptIdcode,
                   H::ScriptRunTestIdle, H::ScriptWaitForDebugState, H::ScriptSetDebugInterfaceProperty})
        H::installScriptObjectMethod(context, hostClass, object, id);
}

void ARMDebugInterface::call(ESContext *context, ESObject *function, ESObject *, int, ESValue *args)
{
    using H = ARMHardwareTargetInterface;
    ESValue &result = args[0];
    switch (function->builtinId) {
    case H::ScriptWaitForDebugState:
        if (!waitForDebugState(int(context->toUint32(args[0]))))
            throw HException("cannot stop CPU");
        result = ESValue();
        return;
    case H::ScriptSetNSRST:
        setNSRST(context->toBoolean(args[0]));
        result = ESValue();
        return;
    case H::ScriptSetNTRST:
        setNTRST(context->toBoolean(args[0]));
        result = ESValue();
        return;
    case H::ScriptResetDebugInterface:
        resetDebugInterface();
        result = ESValue();
        return;
    case H::ScriptIdcode:
        result = ESValue::fromNumber(double(unsigned(idcode())));
        return;
    case H::ScriptRunTestIdle:
        runTestIdle();
        result = ESValue();
        return;
    case H::ScriptSetDebugInterfaceProperty: {
        const QString name = context->toString(args[0]);
        if (name != QLatin1String("reset_debug_interface_enabled"))
            throw HException(QStringLiteral("cannot set debug interface property : ") + name);
        resetDebugInterfaceEnabled = context->toBoolean(args[1]);
        result = ESValue();
        return;
    }
    default:
        return;
    }
}
