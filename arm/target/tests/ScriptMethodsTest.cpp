// The script methods of the ARM targets, ids 40 to 70: a script reads every method's help text
// and argument count off the target's script object and calls it; the table below is the
// expected one, and each method's internal name and dispatch id are read from its function
// object.
#include "ARMTargetTestSupport.h"
#include "SimulatorTargetSupport.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One expected script method. The first test compares each field with what a script or the
// function object reports, so a changed text, count or id in the target shows up here as a failure
// under the method's name.
struct Row {
    // Compared with the function object's builtinId. From 49 up the id must also be found by
    // ARMHardwareTargetInterface::scriptMethodRow.
    int id;
    const char *name;
    // The prototype path that the function object's value holds as text; a script's typeof, help
    // and length checks do not touch it.
    const char *fullName;
    // The script-visible length property, compared as decimal text.
    int arguments;
    // Compared character for character, markup included, so a rewording or a changed space in the
    // target's help needs the same edit here.
    const char *help;
};

// Shared by the help of setRegister and getRegister. It carries the closing full stop itself, so
// it has to stand last in the text that uses it.
#define REGISTERS                                                                                                    \
    "r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, sp, lr, pc, cpsr, r8_fiq, r9_fiq, "      \
    "r10_fiq, r11_fiq, r12_fiq, r13_fiq, r14_fiq, spsr_fiq, r13_svc, r14_svc, spsr_svc, r13_abt, r14_abt, "          \
    "spsr_abt, r13_irq, r14_irq, spsr_irq, r13_und, r14_und, spsr_und."
// Pasted to the literal after it: ARM "type" becomes "ARMTargetInterface.prototype.type".
#define ARM "ARMTargetInterface.prototype."
// The prefix of rows 49 to 68. Rows 69 and 70 are dispatched through the same hardware range but
// sit on another prototype, so they spell their path out.
#define JTAG "ARM7JTAGTargetInterface.prototype."

// One row for each id from 40 to 70, in order and without gaps. The test walks these rows, not the
// target's methods, so a method added to the target stays unchecked until it gets a row.
const Row rows[] = {
    {40, "commReadWord", ARM "commReadWord", 0,
     "<b>TargetInterface.commReadWord()</b> returns a word from the ARM7/ARM9 debug comms channel."},
    {41, "commWriteWord", ARM "commWriteWord", 1,
     "<b>TargetInterface.commWriteWord(word)</b> writes a word to the ARM7/ARM9 debug comms channel."},
    {42, "executeFunction", ARM "executeFunction", 3,
     "<b>TargetInterface.executeFunction(address, parameter, timeout)</b> calls a function at address with the "
     "parameter and returns the function result. The timeout is in milliseconds."},
    {43, "setRegister", ARM "setRegister", 2,
     "<b>TargetInterface.setRegister(registername, value)</b> sets the register to the value, register is a string "
     "specifying the register to get and must be one of " REGISTERS},
    {44, "getRegister", ARM "getRegister", 1,
     "<b>TargetInterface.getRegister(registername)</b> returns the value of the register, register is a string "
     "specifying the register to get and must be one of " REGISTERS},
    {45, "runToAddress", ARM "runToAddress", 2,
     "<b>TargetInterface.runToAddress(address, timeout)</b> sets a breakpoint at address, starts the target "
     "executing and waits for the breakpoint to be hit. The timeout is in milliseconds."},
    {46, "runFromAddress", ARM "runFromAddress", 2,
     "<b>TargetInterface.runFromAddress(address, timeout)</b> start the target executing at address and waits for a "
     "breakpoint to be hit. The timeout is in milliseconds."},
    {47, "implementation", ARM "implementation", 0,
     "<b>TargetInterface.implementation()</b> returns a string defining the target interface implementation."},
    {48, "type", ARM "type", 0, "<b>TargetInterface.type()</b> returns a string defining the target interface type."},
    {49, "setICEBreakerBreakpoint", JTAG "setICEBreakerBreakpoint", 7,
     "<b>TargetInterface.setICEBreakerBreakpoint(n, address, addressMask, data, dataMask, control, controlMask)</b> "
     "sets the ARM7/ARM9 watchpoint n registers."},
    {50, "setICEBreakerRegister", JTAG "setICEBreakerRegister", 2,
     "<b>TargetInterface.setICEBreakerRegister(r, value)</b> set the value of the ARM7/ARM9/ARM11/CortexA/CortexR "
     "debug register r."},
    {51, "getICEBreakerRegister", JTAG "getICEBreakerRegister", 1,
     "<b>TargetInterface.getICEBreakerRegister(r)</b> returns the value of the ARM7/ARM9/ARM11/CortexA/CortexR debug "
     "register r."},
    {52, "waitForDebugState", JTAG "waitForDebugState", 1,
     "<b>TargetInterface.waitForDebugState(timeout)</b> waits for the target to stop or the timeout in "
     "milliseconds."},
    {53, "setNSRST", JTAG "setNSRST", 1, "<b>TargetInterface.setNSRST(v)</b> sets/clears the NSRST signal."},
    {54, "setNTRST", JTAG "setNTRST", 1, "<b>TargetInterface.setNTRST(v)</b> sets/clears the NTRST signal."},
    {55, "beginDebugAccess", JTAG "beginDebugAccess", 0,
     "<b>TargetInterface.beginDebugAccess()</b> puts the target into debug state if it is not already in order to "
     "carry out a number of debug operations. The idea behind beginDebugAccess and endDebugAccess is to minimize the "
     "number of times the target enters and exits debug state when carrying out a number of debug operations. "
     "Target interface functions that require the target to be in debug state (such as peek and poke) also use "
     "beginDebugAccess and endDebugAccess to get the target into the correct state. A nesting count is maintained, "
     "incremented by beginDebugAccess and decremented by endDebugAccess. The initial processor state is recorded on "
     "the first nested call to beginDebugAccess and this state is restored when the final endDebugAccess is called "
     "causing the count to return to it initial state."},
    {56, "endDebugAccess", JTAG "endDebugAccess", 1,
     "<b>TargetInterface.endDebugAccess(alwaysRun)</b> restores the target run state recorded at the first nested "
     "call to beginDebugAccess. See beginDebugAccess for more information. If alwaysRun is non-zero the processor "
     "will exit debug state on the last nested call to endDebugAccess."},
    {57, "resetDebugInterface", JTAG "resetDebugInterface", 1,
     "<b>TargetInterface.resetDebugInterface()</b> resets the target interface (not the target)."},
    {58, "idcode", JTAG "idcode", 0, "<b>TargetInterface.idcode()</b> returns the JTAG idcode of the target."},
    {59, "setDBGRQ", JTAG "setDBGRQ", 1,
     "<b>TargetInterface.setDBGRQ(v)</b> sets/clears the DBGRQ bit of the ARM7/ARM9 debug control register."},
    {60, "runTestIdle", JTAG "runTestIdle", 0,
     "<b>TargetInterface.runTestIdle()</b> moves the target JTAG state machine into Run-Test/Idle state"},
    {61, "stopAndReset", JTAG "stopAndReset", 1,
     "<b>TargetInterface.stopAndReset(delay)</b> sets a breakpoint on any instruction execution, resets the target "
     "by cycling nSRST and waits for the breakpoint to be hit. delay is the number of milliseconds to hold the "
     "device in reset."},
    {62, "resetAndStop", JTAG "resetAndStop", 1,
     "<b>TargetInterface.resetAndStop(delay)</b> resets the target by cycling nSRST and then stops the target. delay "
     "is the number of milliseconds to hold the target in reset."},
    {63, "resetAndStopAtZero", JTAG "resetAndStopAtZero", 1,
     "<b>TargetInterface.resetAndStopAtZero(delay)</b> sets a breakpoint on the instruction at address zero "
     "execution, resets the target by cycling nSRST and waits for the breakpoint to be hit. delay is the number of "
     "milliseconds to hold the target in reset."},
    {64, "downloadDebugHandler", JTAG "downloadDebugHandler", 0,
     "<b>TargetInterface.downloadDebugHandler()</b> downloads the debug handler as specified by the Debug Handler "
     "File Path/Load Address project properties and uses the debug handler for the target connection."},
    {65, "setMaximumJTAGFrequency", JTAG "setMaximumJTAGFrequency", 1,
     "<b>TargetInterface.setMaximumJTAGFrequency(hz)</b> allows the maximum TCK frequency of the currently connected "
     "JTAG interface to be set dynamically. The speed setting will only apply for the current connection session, "
     "if you reconnect the setting will revert to the speed specfied by the target interface properties. Calls to "
     "this function will be ignored if adaptive clocking is being used."},
    {66, "setDebugInterfaceProperty", JTAG "setDebugInterfaceProperty", 2,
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
    {67, "executeMCR", JTAG "executeMCR", 2,
     "<b>TargetInterface.executeMCR(opcode, value)</b> interprets/executes the opcode assuming it to be an MCR "
     "instruction that writes value to the specified coprocessor register."},
    {68, "executeMRC", JTAG "executeMRC", 1,
     "<b>TargetInterface.executeMCR(opcode)</b> interprets/executes the opcode assuming it to be an MRC instruction "
     "and returns the value of the specified coprocessor register."},
    {69, "getDebugRegister", "TargetInterface.prototype.getDebugRegister", 1,
     "<b>TargetInterface.getDebugRegister(address)</b> returns the value of the ADIv5 debug register denoted by "
     "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
     "bottom byte."},
    {70, "setDebugRegister", "TargetInterface.prototype.setDebugRegister", 2,
     "<b>TargetInterface.setDebugRegister(address, value)</b> set the value of the ADIv5 debug register denoted by "
     "address. Address has the nibble sized access point number starting at bit 24 and the register number in the "
     "bottom byte."},
};

#undef REGISTERS
#undef ARM
#undef JTAG

// The test target's script object in a fresh engine.
struct Engine {
    // The context is created first because the target installs its object into it. Scripts then
    // reach that object by the global name TargetInterface. The tests declare the target before
    // the engine, so the engine is destroyed first.
    explicit Engine(TargetInterface &target) : context(mkexec()) { object = target.installScriptObject(context.get()); }
    // Runs a script and gives its completion value as text, so that numbers, undefined and errors
    // can all be compared with a plain string. An HException becomes "HException " and its
    // message; an exception of another type passes through to the test.
    QString eval(const QString &source)
    {
        // The conversion to text is inside the try as well, so an HException thrown while
        // converting the value is reported the same way as one thrown by the script.
        try {
            const ESCompletion completion = context->eval(source);
            return context->toString(completion.value);
        } catch (const HException &e) {
            return QStringLiteral("HException ") + e.message();
        }
    }
    // Fetches the function object itself, for the fields a script cannot read, such as builtinId.
    // Gives null if the property is missing or not an object, so callers check before they
    // dereference.
    ESObject *method(const char *name)
    {
        // Properties are looked up by interned string, hence the detour through the pool for a
        // plain C name.
        const ESValue v = context->get(object, ESStringPool::intern(QLatin1String(name)));
        return v.isObject() ? v.object : nullptr;
    }
    // Owns the engine that object lives in; object is meaningful only as long as this is.
    std::unique_ptr<ESContext> context;
    // Not deleted here; set once by the constructor and used by method() for its lookups.
    ESObject *object = nullptr;
};

} // namespace

// Checks each row from two sides: through evaluated scripts for what a user sees, and through the
// function object for the id and path used in dispatch. Afterwards it probes the ends of the
// hardware range and makes two real calls.
TEST(ScriptMethods, TableOfIds40To70)
{
    // Declared before the target, which is given its address, and so destroyed after it.
    RecordingHost host;
    TestARMTarget target(&host);
    Engine engine(target);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QLatin1String(row.name);
        // What a script sees: a function with the help text and the argument count.
        EXPECT_EQ(engine.eval("typeof TargetInterface." + name), "function");
        EXPECT_EQ(engine.eval("TargetInterface." + name + ".help"), QString::fromUtf8(row.help));
        EXPECT_EQ(engine.eval("TargetInterface." + name + ".length"), QString::number(row.arguments));
        ESObject *function = engine.method(row.name);
        // An ASSERT, since the next checks dereference the pointer; a missing method therefore
        // ends the test and leaves the later rows unchecked.
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->builtinId, row.id);
        EXPECT_EQ(engine.context->toString(function->value), QLatin1String(row.fullName));
        // 49 is the first id of the hardware layer; 40 to 48 belong to the ARM base and have no
        // row there.
        if (row.id >= 49) {
            const ARMHardwareTargetInterface::ScriptMethodRow *own = ARMHardwareTargetInterface::scriptMethodRow(row.id);
            ASSERT_NE(own, nullptr);
            // A non-null row is not enough: a lookup that is off by one would still return a
            // neighbour, and its id gives that away.
            EXPECT_EQ(own->id, row.id);
        }
    }
    // The ids just outside the range on both sides: 48 is type(), a method of the ARM base, and 71
    // is one past the last row.
    EXPECT_EQ(ARMHardwareTargetInterface::scriptMethodRow(48), nullptr);
    EXPECT_EQ(ARMHardwareTargetInterface::scriptMethodRow(71), nullptr);
    // The hardware rows reach the most derived class's call with their id; the target layer's
    // own methods are still there.
    target.events.clear();
    // The expected 119 is 49 + 70, so each call's result has to come back to the script as well as
    // reach the target. Swapping or losing an id changes the sum or the events.
    EXPECT_EQ(engine.eval("TargetInterface.setICEBreakerBreakpoint(1, 2, 3, 4, 5, 6, 7) + "
                          "TargetInterface.setDebugRegister(1, 2)"),
              "119");
    // The recorded texts hold the id and then the number of arguments passed: 7 for the first call
    // and 2 for the second.
    EXPECT_EQ(target.events, (QStringList{"script 49 7", "script 70 2"}));
    EXPECT_EQ(engine.eval("typeof TargetInterface.peekUint32"), "function");
}

// Runs each script on a target of its own and compares the result, the exact sequence of target
// operations and the state left behind.
TEST(ScriptMethods, CallsOfTheARMBase)
{
    struct Case {
        // May hold several statements; the value of the last one is the result that is compared.
        const char *script;
        const char *result;
        // Compared whole and in order, so an empty list also demands that the script caused no
        // recorded operation.
        QStringList events; // beyond the bracket and register checks below
    };
    // The low five bits of cpsr pick the mode: 0xD3 ends in 0x13, Supervisor, and 0xD1 in 0x11,
    // FIQ. FIQ has its own r8, so a 9 written to r8_fiq is read back as r8 under 0xD1, but under
    // 0xD3 r8 is the ordinary register, still 0. Names match in either case: 'PC' is written and
    // 'pc' read. An unknown name reads as undefined, and writing it changes nothing in r0. The run
    // cases fix the order: the breakpoint is set and removed inside the debug access bracket.
    const Case cases[] = {
        {"TargetInterface.commReadWord()", "3735928559", {"commReadWords 1 0"}},
        {"TargetInterface.commWriteWord(-1)", "undefined", {"commWriteWords 1 0 0"}},
        {"TargetInterface.implementation() + '/' + TargetInterface.type()", "test implementation/test type", {}},
        {"TargetInterface.setRegister('PC', 0x100); TargetInterface.getRegister('pc')", "256", {}},
        {"TargetInterface.setRegister('R13_SVC', 0x4000); TargetInterface.getRegister('r13_svc')", "16384", {}},
        // A name without a mode is the current mode's register: SVC's r13 and r14, FIQ's r8.
        {"TargetInterface.setRegister('cpsr', 0xD3); TargetInterface.setRegister('r13_svc', 0x8000); "
         "TargetInterface.getRegister('sp') + ',' + TargetInterface.getRegister('r13')",
         "32768,32768", {}},
        {"TargetInterface.setRegister('cpsr', 0xD3); TargetInterface.setRegister('lr', 0x1234); "
         "TargetInterface.setRegister('sp', 0x4000); TargetInterface.getRegister('r14_svc') + ',' + "
         "TargetInterface.getRegister('r13_svc')",
         "4660,16384", {}},
        {"TargetInterface.setRegister('cpsr', 0xD1); TargetInterface.setRegister('r8', 9); "
         "TargetInterface.getRegister('r8_fiq') + ',' + TargetInterface.getRegister('r8')",
         "9,9", {}},
        {"TargetInterface.setRegister('cpsr', 0xD1); TargetInterface.setRegister('r8_fiq', 9); "
         "TargetInterface.setRegister('cpsr', 0xD3); TargetInterface.getRegister('r8')",
         "0", {}},
        {"typeof TargetInterface.getRegister('bogus')", "undefined", {}},
        {"TargetInterface.setRegister('bogus', 1); TargetInterface.getRegister('r0')", "0", {}},
        {"TargetInterface.runToAddress(0x200, 100)", "undefined",
         {"beginDebugAccess", "addBreakpoint 200 4 hw", "gowait 100", "removeBreakpoint", "endDebugAccess 0"}},
        {"TargetInterface.runFromAddress(0x300, 50); TargetInterface.getRegister('pc')", "768",
         {"beginDebugAccess", "gowait 50", "endDebugAccess 0"}},
        // The function runs in a pushed register file: r0 doubled by the "core".
        {"TargetInterface.executeFunction(0x1001, 21, 500)", "42",
         {"beginDebugAccess", "addBreakpoint 0 4 hw", "gowait 500", "removeBreakpoint", "endDebugAccess 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // Host, target and engine are new for each case, so registers, breakpoints and events of
        // one script cannot help or disturb the next.
        RecordingHost host;
        TestARMTarget target(&host);
        // The word commReadWord hands out. The script sees it unsigned, as 3735928559, not as a
        // negative number.
        target.replies = {0xDEADBEEF};
        // Set before the script runs, while register set 0 is the current one. executeFunction
        // must hand this same stack pointer on to the function it calls.
        target.registerSet(0)->setCurrentModeRegister(ARMRegisters::CurrentSP, 0x40001000);
        // The starting values all differ from the ones expected below (LR starts at 1 because 0 is
        // expected), so the checks fail if the hook never runs.
        unsigned seenSP = 0, seenLR = 1, seenPC = 0;
        bool seenThumb = false;
        // Plays the core's part during gowait: it notes the registers the run starts with, then
        // changes r0 as a called function would. It captures locals by reference and so must not
        // be called after this loop pass.
        target.onGowait = [&](ARMRegisters &file) {
            seenSP = file.getCurrentModeRegister(ARMRegisters::CurrentSP);
            seenLR = file.getCurrentModeRegister(ARMRegisters::CurrentLR);
            seenPC = file.getCurrentModeRegister(ARMRegisters::CurrentPC);
            seenThumb = file.inThumbState();
            // The parameter arrives in r0 and the result is taken from r0: 21 goes in and 42 comes
            // out as the script's value.
            file.setCurrentModeRegister(ARMRegisters::CurrentR0, 2 * file.getCurrentModeRegister(ARMRegisters::CurrentR0));
        };
        Engine engine(target);
        EXPECT_EQ(engine.eval(QString::fromLatin1(c.script)), QLatin1String(c.result));
        EXPECT_EQ(target.events, c.events);
        // Index 0 means that a register file pushed for executeFunction has been popped again.
        EXPECT_EQ(target.registerSetIndex(), 0);
        // Zero means each beginDebugAccess was paired with an endDebugAccess; a leftover count
        // would keep the target in debug state for later operations.
        EXPECT_EQ(target.debugAccessDepth, 0);
        // Only this case sets up a call, so only here do the noted registers have fixed expected
        // values.
        if (QByteArray(c.script).contains("executeFunction")) {
            EXPECT_EQ(seenSP, 0x40001000u) << "the current stack";
            // The return address is 0, the same address at which the case's events show the
            // hardware breakpoint. The function's return therefore hits it and ends the wait.
            EXPECT_EQ(seenLR, 0u);
            // Bit 0 of the address selects Thumb state and is not part of the PC: 0x1001 starts at
            // 0x1000 with the Thumb state set.
            EXPECT_EQ(seenPC, 0x1000u);
            EXPECT_TRUE(seenThumb);
            // Both the parameter 21 and the result 42 were written to the pushed file, so r0 of
            // set 0 still has its initial 0.
            EXPECT_EQ(target.registerSet(0)->getCurrentModeRegister(ARMRegisters::CurrentR0), 0u)
                << "the caller's registers are untouched";
        }
        // Covers the temporary breakpoints of runToAddress and executeFunction, which must not
        // outlive the call.
        EXPECT_TRUE(target.allBreakpoints().empty());
    }
}

// Covers the two ways a run can fail, a wait that times out and a text thrown during the wait, and
// checks after both that registers, debug access and breakpoints are back as they were.
TEST(ScriptMethods, TimeOutsOfRunAndExecute)
{
    RecordingHost host;
    TestARMTarget target(&host);
    // Makes each gowait report that the target did not stop in time.
    target.gowaitResult = false;
    Engine engine(target);
    // runToAddress and executeFunction report a time-out as an error, since the caller relies on
    // the address being reached or on a result. runFromAddress below returns normally instead.
    EXPECT_EQ(engine.eval("TargetInterface.runToAddress(0x200, 100)"), "HException TargetInterface.runToAddress() timed out");
    EXPECT_EQ(engine.eval("TargetInterface.executeFunction(0x200, 1, 100)"), "HException execute function timed out");
    // Drops the events of the two failed calls, so that the list below is that of runFromAddress
    // alone.
    target.events.clear();
    EXPECT_EQ(engine.eval("TargetInterface.runFromAddress(0x200, 100)"), "undefined");
    // The stop has to come before endDebugAccess, while the bracket is still open.
    EXPECT_EQ(target.events, (QStringList{"beginDebugAccess", "gowait 100", "stop", "endDebugAccess 0"}))
        << "a run that times out is stopped";
    // Checked after three timed-out calls in a row, two of which left by an exception: the
    // clean-up must run on that path too.
    EXPECT_EQ(target.registerSetIndex(), 0);
    EXPECT_EQ(target.debugAccessDepth, 0);
    EXPECT_TRUE(target.allBreakpoints().empty());

    // A text thrown on the way becomes the operation's error; the register file and the bracket
    // are restored first.
    target.onGowait = [](ARMRegisters &) { throw QStringLiteral("core lost"); };
    // The operation puts its own prefix before the thrown text, which tells this failure apart
    // from the time-out message above.
    EXPECT_EQ(engine.eval("TargetInterface.executeFunction(0x200, 1, 100)"),
              "HException cannot execute function: core lost");
    try {
        // Called directly instead of through a script, which shows that the text is already turned
        // into an HException in the C++ method and not by the script layer.
        target.runToAddress(0x200, 100);
        // Reached only if nothing was thrown; without it a call that returned normally would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot run to address: core lost");
    }
    // The same three checks again, now for the path where the exception starts inside the wait,
    // with the breakpoint set and the bracket open.
    EXPECT_EQ(target.registerSetIndex(), 0);
    EXPECT_EQ(target.debugAccessDepth, 0);
    EXPECT_TRUE(target.allBreakpoints().empty());
}

// The simulator target offers scripts the probe targets' methods too (hardware ids 49-70 and
// the JTAG methods), doing nothing; its own texts and the memory methods work.
TEST(ScriptMethods, SimulatorTargetOffersTheHardwareMethodsAsNoOps)
{
    // No program is downloaded; the calls below need only a connected session.
    SimSession session(simCore("ARM7TDMI"));
    session.connect();
    Engine engine(*session.target);
    EXPECT_EQ(engine.eval("TargetInterface.implementation() + ' ' + TargetInterface.type()"),
              "dravoworks_simulator simulator");
    // The first two calls have ids from the table above, 49 and 70; the last two are JTAG methods
    // outside it. Each text serves both as the call and as the source of the method's name.
    for (const char *call : {"TargetInterface.setICEBreakerBreakpoint(1, 2, 3, 4, 5, 6, 7)",
                             "TargetInterface.setDebugRegister(1, 2)", "TargetInterface.scanIR(4, 5)",
                             "TargetInterface.selectDevice(0, 0, 0, 0)"}) {
        SCOPED_TRACE(call);
        // section keeps what stands before the first parenthesis, so "TargetInterface.scanIR(4,
        // 5)" is tested as typeof TargetInterface.scanIR, without calling it.
        EXPECT_EQ(engine.eval(QStringLiteral("typeof ") + QString::fromLatin1(call).section('(', 0, 0)), "function");
        // Only the absence of an error is required; the value a no-op returns is left open.
        EXPECT_FALSE(engine.eval(QLatin1String(call)).startsWith("HException"));
    }
    // A write followed by a read of the same address, so a memory method that did nothing, like
    // the calls above, would fail here.
    EXPECT_EQ(engine.eval("TargetInterface.pokeUint32(0x100, 0x12345678); TargetInterface.peekUint32(0x100)"),
              QString::number(0x12345678));
}
