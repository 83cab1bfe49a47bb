/*
 * Makes the hardware target's operations callable from scripts and carries out those it handles
 * itself. A constant table gives each method id its script name, argument count and help text, and
 * the install methods turn rows of it into functions on a script object. When a script calls such
 * a function, the call goes to the debug interface first, then to a switch on the function's id,
 * and ids without a case go on to the two base classes. The id is the link between the halves: the
 * one a function is installed with is the one the switch looks at.
 */
#include "arm/target/ARMHardwareTargetInterface.h"

#include "arm/target/ARMDebugInterface.h"
#include "script/ESClass.h"
#include "script/ESHostCall.h"
#include "script/ESObject.h"

#include <QString>

namespace {

using Row = ARMHardwareTargetInterface::ScriptMethodRow;
using H = ARMHardwareTargetInterface;

// Adjacent string literals are joined by the compiler, so DRAVO_JTAG("idcode") becomes
// "ARM7JTAGTargetInterface.prototype.idcode". The two debug register rows at the end spell out
// their full names because they use another prefix.
#define DRAVO_JTAG(name) "ARM7JTAGTargetInterface.prototype." name

// In id order: rows[id - 49].
const Row rows[] = {
    {H::ScriptSetICEBreakerBreakpoint, "setICEBreakerBreakpoint", DRAVO_JTAG("setICEBreakerBreakpoint"), 7,
     "<b>TargetInterface.setICEBreakerBreakpoint(n, address, addressMask, data, dataMask, control, controlMask)</b> "
     "sets the ARM7/ARM9 watchpoint n registers."},
    {H::ScriptSetICEBreakerRegister, "setICEBreakerRegister", DRAVO_JTAG("setICEBreakerRegister"), 2,
     "<b>TargetInterface.setICEBreakerRegister(r, value)</b> set the value of the ARM7/ARM9/ARM11/CortexA/CortexR "
     "debug register r."},
    {H::ScriptGetICEBreakerRegister, "getICEBreakerRegister", DRAVO_JTAG("getICEBreakerRegister"), 1,
     "<b>TargetInterface.getICEBreakerRegister(r)</b> returns the value of the ARM7/ARM9/ARM11/CortexA/CortexR debug "
     "register r."},
    {H::ScriptWaitForDebugState, "waitForDebugState", DRAVO_JTAG("waitForDebugState"), 1,
     "<b>TargetInterface.waitForDebugState(timeout)</b> waits for the target to stop or the timeout in "
     "milliseconds."},
    {H::ScriptSetNSRST, "setNSRST", DRAVO_JTAG("setNSRST"), 1,
     "<b>TargetInterface.setNSRST(v)</b> sets/clears the NSRST signal."},
    {H::ScriptSetNTRST, "setNTRST", DRAVO_JTAG("setNTRST"), 1,
     "<b>TargetInterface.setNTRST(v)</b> sets/clears the NTRST signal."},
    {H::ScriptBeginDebugAccess, "beginDebugAccess", DRAVO_JTAG("beginDebugAccess"), 0,
     "<b>TargetInterface.beginDebugAccess()</b> puts the target into debug state if it is not already in order to "
     "carry out a number of debug operations. The idea behind beginDebugAccess and endDebugAccess is to minimize the "
     "number of times the target enters and exits debug state when carrying out a number of debug operations. "
     "Target interface functions that require the target to be in debug state (such as peek and poke) also use "
     "beginDebugAccess and endDebugAccess to get the target into the correct state. A nesting count is maintained, "
     "incremented by beginDebugAccess and decremented by endDebugAccess. The initial processor state is recorded on "
     "the first nested call to beginDebugAccess and this state is restored when the final endDebugAccess is called "
     "causing the count to return to it initial state."},
    {H::ScriptEndDebugAccess, "endDebugAccess", DRAVO_JTAG("endDebugAccess"), 1,
     "<b>TargetInterface.endDebugAccess(alwaysRun)</b> restores the target run state recorded at the first nested "
     "call to beginDebugAccess. See beginDebugAccess for more information. If alwaysRun is non-zero the processor "
     "will exit debug state on the last nested call to endDebugAccess."},
    {H::ScriptResetDebugInterface, "resetDebugInterface", DRAVO_JTAG("resetDebugInterface"), 1,
     "<b>TargetInterface.resetDebugInterface()</b> resets the target interface (not the target)."},
    {H::ScriptIdcode, "idcode", DRAVO_JTAG("idcode"), 0,
     "<b>TargetInterface.idcode()</b> returns the JTAG idcode of the target."},
    {H::ScriptSetDBGRQ, "setDBGRQ", DRAVO_JTAG("setDBGRQ"), 1,
     "<b>TargetInterface.setDBGRQ(v)</b> sets/clears the DBGRQ bit of the ARM7/ARM9 debug control register."},
    {H::ScriptRunTestIdle, "runTestIdle", DRAVO_JTAG("runTestIdle"), 0,
     "<b>TargetInterface.runTestIdle()</b> moves the target JTAG state machine into Run-Test/Idle state"},
    {H::ScriptStopAndReset, "stopAndReset", DRAVO_JTAG("stopAndReset"), 1,
     "<b>TargetInterface.stopAndReset(delay)</b> sets a breakpoint on any instruction execution, resets the target "
     "by cycling nSRST and waits for the breakpoint to be hit. delay is the number of milliseconds to hold the "
     "device in reset."},
    {H::ScriptResetAndStop, "resetAndStop", DRAVO_JTAG("resetAndStop"), 1,
     "<b>TargetInterface.resetAndStop(delay)</b> resets the target by cycling nSRST and then stops the target. delay "
     "is the number of milliseconds to hold the target in reset."},
    {H::ScriptResetAndStopAtZero, "resetAndStopAtZero", DRAVO_JTAG("resetAndStopAtZero"), 1,
     "<b>TargetInterface.resetAndStopAtZero(delay)</b> sets a breakpoint on the instruction at address zero "
     "execution, resets the target by cycling nSRST and waits for the breakpoint to be hit. delay is the number of "
     "milliseconds to hold the target in reset."},
    {H::ScriptDownloadDebugHandler, "downloadDebugHandler", DRAVO_JTAG("downloadDebugHandler"), 0,
     "<b>TargetInterface.downloadDebugHandler()</b> downloads the debug handler as specified by the Debug Handler "
     "File Path/Load Address project properties and uses the debug handler for the target connection."},
    {H::ScriptSetMaximumJTAGFrequency, "setMaximumJTAGFrequency", DRAVO_JTAG("setMaximumJTAGFrequency"), 1,
     "<b>TargetInterface.setMaximumJTAGFrequency(hz)</b> allows the maximum TCK frequency of the currently connected "
     "JTAG interface to be set dynamically. The speed setting will only apply for the current connection session, "
     "if you reconnect the setting will revert to the speed specfied by the target interface properties. Calls to "
     "this function will be ignored if adaptive clocking is being used."},
    {H::ScriptSetDebugInterfaceProperty, "setDebugInterfaceProperty", DRAVO_JTAG("setDebugInterfaceProperty"), 2,
     "<b>TargetInterface.setDebugInterfaceProperty</b>(\"reset_delay\", N) set the XScale reset delay property to "
     "N.<br/><b>TargetInterface.setDebugInterfaceProperty</b>(\"post_reset_delay\", N) set the XScale post reset "
     "delay property to N.<br/><b>TargetInterface.setDebugInterfaceProperty</b>(\"post_reset_cycles\", N) set the "
     "XScale post reset cycles property to N.<br/><b>TargetInterface.setDebugInterfaceProperty</b>"
     "(\"post_ldic_cycles\", N) set the XScale ldic cycles property to N.<br/><b>TargetInterface."
     "setDebugInterfaceProperty</b>(\"sync_exception_vectors\", bool) turn on/off the XScale sync exception vectors "
     "property.<br/><b>TargetInterface.setDebugInterfaceProperty</b>(\"peek_flash_workaround\", bool) turn on/off "
     "the ARMv6M/ARMv7M peek flash memory workaround debug property.<br/><b>TargetInterface."
     "setDebugInterfaceProperty</b>(\"adiv5_fast_delay_cycles\", N) set the ADIv5 fast delay cycles property to N "
     "(FTDI2232 target interfaces only).<br/><b>TargetInterface.setDebugInterfaceProperty</b>(\"use_adiv5_AHB\", "
     "bool) set the ARMv7A/ARMv7R debug property to turn on/off usage of the ADIv5 AHB MEM-AP.<br/><b>"
     "TargetInterface.setDebugInterfaceProperty</b>(\"max_ap_num\", N) set the ADIv5 debug property to limit the "
     "number of AP's to detect to N.<br/><b>TargetInterface.setDebugInterfaceProperty</b>(\"component_base\", N) "
     "set the ARMv7A/ARMv7R debug property that specifies the base address N of the CoreSight debug component."},
    {H::ScriptExecuteMCR, "executeMCR", DRAVO_JTAG("executeMCR"), 2,
     "<b>TargetInterface.executeMCR(opcode, value)</b> interprets/executes the opcode assuming it to be an MCR "
     "instruction that writes value to the specified coprocessor register."},
    {H::ScriptExecuteMRC, "executeMRC", DRAVO_JTAG("executeMRC"), 1,
     "<b>TargetInterface.executeMCR(opcode)</b> interprets/executes the opcode assuming it to be an MRC instruction "
     "and returns the value of the specified coprocessor register."},
    {H::ScriptGetDebugRegister, "getDebugRegister", "TargetInterface.prototype.getDebugRegister", 1,
     "<b>TargetInterface.getDebugRegister(address)</b> returns the value of the ADIv5 debug register denoted by "
     "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
     "bottom byte."},
    {H::ScriptSetDebugRegister, "setDebugRegister", "TargetInterface.prototype.setDebugRegister", 2,
     "<b>TargetInterface.setDebugRegister(address, value)</b> set the value of the ADIv5 debug register denoted by "
     "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
     "bottom byte."},
};

#undef DRAVO_JTAG

// Guards the number of rows only, not their order. Two rows swapped by mistake would still
// compile, and scriptMethodRow() would then return the wrong one for either id, so a new id and
// its row have to go in at the same position.
static_assert(sizeof rows / sizeof rows[0] == H::LastHardwareScriptMethod - H::FirstHardwareScriptMethod + 1);

} // namespace

// Gives null for an id outside the table, which callers must check. The row has static storage, so
// the pointer stays valid and is not to be freed.
const ARMHardwareTargetInterface::ScriptMethodRow *ARMHardwareTargetInterface::scriptMethodRow(int id)
{
    if (id < FirstHardwareScriptMethod || id > LastHardwareScriptMethod)
        return nullptr;
    // The ids do not start at zero, so the first one is taken off. With the first id at 49, id 51
    // gives rows[2], the row of getICEBreakerRegister.
    return &rows[id - FirstHardwareScriptMethod];
}

void ARMHardwareTargetInterface::installScriptObjectMethod(ESContext *context, ESClass *hostClass, ESObject *object,
                                                           int id)
{
    const ScriptMethodRow *row = scriptMethodRow(id);
    // An id without a row is passed over silently, so nothing is added to the object.
    if (!row)
        return;
    // The row's id goes into the builtin along with its names and argument count, and call() later
    // finds its case by it.
    biinst(context, object, Builtin(row->name, row->fullName, row->argumentCount, false, row->id, row->help), object,
           hostClass);
}

void ARMHardwareTargetInterface::installAllScriptObjectMethods(ESContext *context, ESClass *hostClass,
                                                               ESObject *object)
{
    // The last id is included, matching the + 1 in the table's size check.
    for (int id = FirstHardwareScriptMethod; id <= LastHardwareScriptMethod; ++id)
        installScriptObjectMethod(context, hostClass, object, id);
}

// ---- the hardware target's own rows ------------------------------------------------------------

void ARMHardwareTargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    // The interface adds its own methods first. Without one this step is left out, and the object
    // still gets the five methods below and those of the base classes.
    if (debugInterface)
        debugInterface->installScriptObjectMethods(context, hostClass, object);
    // These five are exactly the ids with a case in call(). A method added to this list needs a
    // case there too, or its calls fall through to the base classes. The other rows are not
    // installed by this loop.
    for (int id : {ScriptBeginDebugAccess, ScriptEndDebugAccess, ScriptSetMaximumJTAGFrequency, ScriptExecuteMRC,
                   ScriptExecuteMCR})
        installScriptObjectMethod(context, hostClass, object, id);
    // Both base classes are called by qualified name, since each has its own set to add and an
    // unqualified call would come back to this method.
    ARMTargetInterface::installScriptObjectMethods(context, hostClass, object);
    TargetJTAGInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMHardwareTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                      ESValue *args)
{
    // The interface is offered every call, and its return does not end the dispatch: the switch
    // below runs regardless. For an id with a case here, the result is therefore written after the
    // interface has had its turn.
    if (debugInterface)
        debugInterface->call(context, function, thisObject, argc, args);
    const ESHostCall call{context, argc, args};
    // An MCR/MRC opcode's fields: coprocessor [11:8], opcode 1 [23:21], opcode 2 [7:5], CRn
    // [19:16], CRm [3:0].
    const auto field = [](unsigned opcode, unsigned high, unsigned low) {
        // Shifts the field down and masks it to high - low + 1 bits. For opcode 0xEE110F10, bits
        // 11 to 8 give 15 and bits 19 to 16 give 1. The field must be narrower than 32 bits, or
        // the shift that builds the mask would be undefined.
        return (opcode >> low) & ((1u << (high - low + 1)) - 1);
    };
    // Each case sets the result and returns, so the base classes do not see a call that was
    // handled here.
    switch (function->builtinId) {
    case ScriptBeginDebugAccess:
        beginDebugAccess();
        call.result() = ESValue();
        return;
    case ScriptEndDebugAccess:
        // A true argument becomes flag 1, which lets the core run when the outermost access ends;
        // false restores the state recorded by beginDebugAccess(). The flag that keeps the core
        // stopped cannot be given from a script.
        endDebugAccess(call.boolean(0) ? 1 : 0);
        call.result() = ESValue();
        return;
    case ScriptSetMaximumJTAGFrequency:
        setMaximumJTAGFrequency(call.u32(0));
        call.result() = ESValue();
        return;
    case ScriptExecuteMCR: {
        const unsigned opcode = call.u32(0), value = call.u32(1);
        // Only the coprocessor fields are taken from the opcode. Its register field and its
        // read/write bit are ignored, because the value comes from the second argument and
        // setCPRegister() forms any instruction it needs afresh, with r0. Opcode 2 is passed
        // before CRn, as the method's parameters require.
        setCPRegister(field(opcode, 11, 8), field(opcode, 23, 21), field(opcode, 7, 5), field(opcode, 19, 16),
                      field(opcode, 3, 0), value);
        call.result() = ESValue();
        return;
    }
    case ScriptExecuteMRC: {
        const unsigned opcode = call.u32(0);
        // getCPRegister() leaves its output alone on failure, so a register that cannot be read
        // comes back to the script as 0.
        unsigned value = 0;
        getCPRegister(field(opcode, 11, 8), field(opcode, 23, 21), field(opcode, 7, 5), field(opcode, 19, 16),
                      field(opcode, 3, 0), value);
        // A double holds each 32-bit value exactly, so 0xFFFFFFFF reaches the script as 4294967295
        // and not as -1.
        call.result() = ESValue::fromNumber(double(value));
        return;
    }
    default:
        break;
    }
    // Reached only for ids without a case above; both base classes are then offered the call in
    // turn.
    ARMTargetInterface::call(context, function, thisObject, argc, args);
    TargetJTAGInterface::call(context, thisObject, function, argc, args);
}
