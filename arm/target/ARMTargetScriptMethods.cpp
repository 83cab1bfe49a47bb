// The ARM base's script methods (ids 40 to 48) on the target's script object.
#include "arm/target/ARMTargetInterface.h"

#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "script/ESString.h"

namespace {

#define DRAVO_REGISTER_NAMES                                                                                         \
    "r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, sp, lr, pc, cpsr, r8_fiq, r9_fiq, "      \
    "r10_fiq, r11_fiq, r12_fiq, r13_fiq, r14_fiq, spsr_fiq, r13_svc, r14_svc, spsr_svc, r13_abt, r14_abt, "          \
    "spsr_abt, r13_irq, r14_irq, spsr_irq, r13_und, r14_und, spsr_und."

ESValue number(unsigned value)
{
    return ESValue::fromNumber(double(value));
}

} // namespace

// In install order.
const TargetInterface::ScriptMethodRow<ARMTargetInterface> ARMTargetInterface::armScriptMethods[] = {
    {ScriptCommReadWord, "commReadWord", 0,
     "<b>TargetInterface.commReadWord()</b> returns a word from the ARM7/ARM9 debug comms channel.",
     &ARMTargetInterface::scriptCommReadWord},
    {ScriptCommWriteWord, "commWriteWord", 1,
     "<b>TargetInterface.commWriteWord(word)</b> writes a word to the ARM7/ARM9 debug comms channel.",
     &ARMTargetInterface::scriptCommWriteWord},
    {ScriptExecuteFunction, "executeFunction", 3,
     "<b>TargetInterface.executeFunction(address, parameter, timeout)</b> calls a function at address with the "
     "parameter and returns the function result. The timeout is in milliseconds.",
     &ARMTargetInterface::scriptExecuteFunction},
    {ScriptSetRegister, "setRegister", 2,
     "<b>TargetInterface.setRegister(registername, value)</b> sets the register to the value, register is a string "
     "specifying the register to get and must be one of " DRAVO_REGISTER_NAMES,
     &ARMTargetInterface::scriptSetRegister},
    {ScriptGetRegister, "getRegister", 1,
     "<b>TargetInterface.getRegister(registername)</b> returns the value of the register, register is a string "
     "specifying the register to get and must be one of " DRAVO_REGISTER_NAMES,
     &ARMTargetInterface::scriptGetRegister},
    {ScriptRunToAddress, "runToAddress", 2,
     "<b>TargetInterface.runToAddress(address, timeout)</b> sets a breakpoint at address, starts the target "
     "executing and waits for the breakpoint to be hit. The timeout is in milliseconds.",
     &ARMTargetInterface::scriptRunToAddress},
    {ScriptRunFromAddress, "runFromAddress", 2,
     "<b>TargetInterface.runFromAddress(address, timeout)</b> start the target executing at address and waits for a "
     "breakpoint to be hit. The timeout is in milliseconds.",
     &ARMTargetInterface::scriptRunFromAddress},
    {ScriptImplementation, "implementation", 0,
     "<b>TargetInterface.implementation()</b> returns a string defining the target interface implementation.",
     &ARMTargetInterface::scriptImplementation},
    {ScriptType, "type", 0,
     "<b>TargetInterface.type()</b> returns a string defining the target interface type.",
     &ARMTargetInterface::scriptType},
};

#undef DRAVO_REGISTER_NAMES

void ARMTargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    installScriptMethods(context, hostClass, object, "ARMTargetInterface", armScriptMethods);
    TargetInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    if (!callScriptMethod(*this, armScriptMethods, function->builtinId, ESHostCall{context, argc, args}))
        TargetInterface::call(context, function, thisObject, argc, args);
}

unsigned ARMTargetInterface::scriptRegister(const ESHostCall &call, int i)
{
    const QByteArray name = call.text(i).toLower().toLatin1();
    return ARMRegisters::getRegisterIdentifier(name.constData());
}

void ARMTargetInterface::scriptCommReadWord(const ESHostCall &call)
{
    unsigned long word = 0;
    commReadWords(1, &word, 0);
    call.result() = number(unsigned(word));
}

void ARMTargetInterface::scriptCommWriteWord(const ESHostCall &call)
{
    const unsigned long word = call.u32(0);
    commWriteWords(1, &word, 0, false);
    call.result() = ESValue();
}

void ARMTargetInterface::scriptExecuteFunction(const ESHostCall &call)
{
    const unsigned address = call.u32(0);
    const unsigned r0 = call.u32(1);
    const int timeout = int(call.i32(2));
    call.result() = number(executeFunction(address, r0, 0, 0, 0, 0xFFFFFFFFu, timeout, nullptr));
}

void ARMTargetInterface::scriptSetRegister(const ESHostCall &call)
{
    const unsigned r = scriptRegister(call, 0);
    const unsigned value = call.u32(1);
    // A name without a mode (r0-r15, sp, lr, pc, cpsr) is the current mode's register.
    if (r <= ARMRegisters::cpsr)
        registerSets[0].setCurrentModeRegister(ARMRegisters::CurrentModeRegister(r), value);
    else if (r < ARMRegisters::numberOfRegisterSlots)
        registerSets[0].setRegister(ARMRegisters::Register(r), value);
    call.result() = ESValue();
}

void ARMTargetInterface::scriptGetRegister(const ESHostCall &call)
{
    const unsigned r = scriptRegister(call, 0);
    if (r <= ARMRegisters::cpsr)
        call.result() = number(registerSets[0].getCurrentModeRegister(ARMRegisters::CurrentModeRegister(r)));
    else
        call.result() = r < ARMRegisters::numberOfRegisterSlots
                            ? number(registerSets[0].getRegister(ARMRegisters::Register(r)))
                            : ESValue();
}

void ARMTargetInterface::scriptRunToAddress(const ESHostCall &call)
{
    const unsigned address = call.u32(0);
    if (!runToAddress(address, call.u32(1)))
        throw HException("TargetInterface.runToAddress() timed out");
    call.result() = ESValue();
}

void ARMTargetInterface::scriptRunFromAddress(const ESHostCall &call)
{
    const unsigned address = call.u32(0);
    runFromAddress(address, call.u32(1));
    call.result() = ESValue();
}

void ARMTargetInterface::scriptImplementation(const ESHostCall &call)
{
    call.result() = ESValue::fromString(ESStringPool::intern(targetInterfaceImplementation()));
}

void ARMTargetInterface::scriptType(const ESHostCall &call)
{
    call.result() = ESValue::fromString(ESStringPool::intern(targetInterfaceType()));
}
