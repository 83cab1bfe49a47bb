// The ARM base's script methods (ids 40 to 48) on the target's script object.
#include "arm/target/ARMTargetInterface.h"

#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <iterator>

namespace {

using Method = TargetInterface::ScriptMethodEntry;

#define DRAVO_REGISTER_NAMES                                                                                         \
    "r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, sp, lr, pc, cpsr, r8_fiq, r9_fiq, "      \
    "r10_fiq, r11_fiq, r12_fiq, r13_fiq, r14_fiq, spsr_fiq, r13_svc, r14_svc, spsr_svc, r13_abt, r14_abt, "          \
    "spsr_abt, r13_irq, r14_irq, spsr_irq, r13_und, r14_und, spsr_und."

// In install order.
const Method methods[] = {
    {ARMTargetInterface::ScriptCommReadWord, "commReadWord", 0,
     "<b>TargetInterface.commReadWord()</b> returns a word from the ARM7/ARM9 debug comms channel."},
    {ARMTargetInterface::ScriptCommWriteWord, "commWriteWord", 1,
     "<b>TargetInterface.commWriteWord(word)</b> writes a word to the ARM7/ARM9 debug comms channel."},
    {ARMTargetInterface::ScriptExecuteFunction, "executeFunction", 3,
     "<b>TargetInterface.executeFunction(address, parameter, timeout)</b> calls a function at address with the "
     "parameter and returns the function result. The timeout is in milliseconds."},
    {ARMTargetInterface::ScriptSetRegister, "setRegister", 2,
     "<b>TargetInterface.setRegister(registername, value)</b> sets the register to the value, register is a string "
     "specifying the register to get and must be one of " DRAVO_REGISTER_NAMES},
    {ARMTargetInterface::ScriptGetRegister, "getRegister", 1,
     "<b>TargetInterface.getRegister(registername)</b> returns the value of the register, register is a string "
     "specifying the register to get and must be one of " DRAVO_REGISTER_NAMES},
    {ARMTargetInterface::ScriptRunToAddress, "runToAddress", 2,
     "<b>TargetInterface.runToAddress(address, timeout)</b> sets a breakpoint at address, starts the target "
     "executing and waits for the breakpoint to be hit. The timeout is in milliseconds."},
    {ARMTargetInterface::ScriptRunFromAddress, "runFromAddress", 2,
     "<b>TargetInterface.runFromAddress(address, timeout)</b> start the target executing at address and waits for a "
     "breakpoint to be hit. The timeout is in milliseconds."},
    {ARMTargetInterface::ScriptImplementation, "implementation", 0,
     "<b>TargetInterface.implementation()</b> returns a string defining the target interface implementation."},
    {ARMTargetInterface::ScriptType, "type", 0,
     "<b>TargetInterface.type()</b> returns a string defining the target interface type."},
};

#undef DRAVO_REGISTER_NAMES

ESValue number(unsigned value)
{
    return ESValue::fromNumber(double(value));
}

} // namespace

void ARMTargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    installScriptMethods(context, hostClass, object, "ARMTargetInterface", std::begin(methods), std::end(methods));
    TargetInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    const auto u32 = [&](int i) { return unsigned(context->toUint32(args[i])); };
    // The register named by argument i (any case), or numberOfRegisterSlots for no register.
    const auto registerOf = [&](int i) {
        const QByteArray name = context->toString(args[i]).toLower().toLatin1();
        return ARMRegisters::getRegisterIdentifier(name.constData());
    };
    ESValue &result = args[0];
    switch (function->builtinId) {
    case ScriptCommReadWord: {
        unsigned long word = 0;
        commReadWords(1, &word, 0);
        result = number(unsigned(word));
        return;
    }
    case ScriptCommWriteWord: {
        const unsigned long word = u32(0);
        commWriteWords(1, &word, 0, false);
        result = ESValue();
        return;
    }
    case ScriptExecuteFunction: {
        const unsigned address = u32(0);
        const unsigned r0 = u32(1);
        const int timeout = int(context->toInt32(args[2]));
        result = number(executeFunction(address, r0, 0, 0, 0, 0xFFFFFFFFu, timeout, nullptr));
        return;
    }
    case ScriptSetRegister: {
        const unsigned r = registerOf(0);
        const unsigned value = u32(1);
        if (r < ARMRegisters::numberOfRegisterSlots)
            registerSets[0].setRegister(ARMRegisters::Register(r), value);
        result = ESValue();
        return;
    }
    case ScriptGetRegister: {
        const unsigned r = registerOf(0);
        result = r < ARMRegisters::numberOfRegisterSlots ? number(registerSets[0].getRegister(ARMRegisters::Register(r)))
                                                         : ESValue();
        return;
    }
    case ScriptRunToAddress: {
        const unsigned address = u32(0);
        if (!runToAddress(address, u32(1)))
            throw HException("TargetInterface.runToAddress() timed out");
        result = ESValue();
        return;
    }
    case ScriptRunFromAddress: {
        const unsigned address = u32(0);
        runFromAddress(address, u32(1));
        result = ESValue();
        return;
    }
    case ScriptImplementation:
        result = ESValue::fromString(ESStringPool::intern(targetInterfaceImplementation()));
        return;
    case ScriptType:
        result = ESValue::fromString(ESStringPool::intern(targetInterfaceType()));
        return;
    default:
        TargetInterface::call(context, function, thisObject, argc, args);
    }
}
