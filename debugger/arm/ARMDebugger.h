// The ARM symbolic debugger: binds a target and the debug I/O server, keeps the loaded
// programs' symbols, starts, runs, stops and polls the program, sets breakpoints (execute, read
// and write, with conditions, counts, chains and trace), rebuilds the call stack through DWARF
// call-frame information and the exception entry conventions of classic and Cortex-M cores,
// and catches exception vectors.
//
// Breakpoint operations throw DebuggerBreakpointFailure; loading symbols passes the ELF
// cache's HException; lookups report absence by false, null, -1, 0xFFFFFFFF or empty lists.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/target/Frames.h"
#include "expr/Endian.h"
#include "foundation/Path.h"
#include "debugger/dwarf/DwarfFrame.h"
#include "debugger/symdbgif.h"

#include <QList>
#include <QPair>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ARMBreakpoint;
class ARMDwarfExpressionEvaluator;
class ARMFrame;
class ARMRegisters;
class ARMSymbolEvaluator;
class ARMTargetInterface;
class DwarfDebuggingInformationEntry;
class ElfDwarfFile;
class ElfDwarfObjectFileInterface;
class ElfFile;
class ElfSection;
class Expression;
class FileMappings;

// Name-to-bit and bit-to-name of the vector-catch register, per exception class: classic ARM,
// ARMv7-M, and the class of targets without vector catch. A bit without a name gives a null
// string.
unsigned getVectorCatchBit(const QString &name);
QString getVectorCatchString(unsigned bit);
unsigned getV7MVectorCatchBit(const QString &name);
QString getV7MVectorCatchString(unsigned bit);
unsigned getDefaultVectorCatchBit(const QString &name);
QString getDefaultVectorCatchString(unsigned bit);

class ARMDebugger : public SymbolicDebuggerInterface
{
public:
    // The breakpoint kinds of createBreakpoint.
    enum breakType { Execute = 0, Write = 1, Read = 2 };
    // Debug I/O transports.
    enum DebugIOTransport { NoDebugIO = 0, BreakpointDebugIO = 1, MemoryPollDebugIO = 2, DCCDebugIO = 3 };
    using ExceptionList = QList<QPair<QString, bool>>;

    explicit ARMDebugger(DebuggerHelperFunctions *callbacks);
    ~ARMDebugger() override;

    // ---- Session and run control --------------------------------------------------------
    void setTargetInterface(TargetInterface *target) override;
    void setTargetIOServer(TargetIOServer *server) override { m_ioServer = server; }
    int getAddressSizeInBytes() override { return 4; }
    void syncSettingsWithProject(ProjectElement *element, const QString &configuration) override;
    // Sets the PC to the start point ("0x..." or a symbol of the newest file; none: 0 on a
    // classic core, the reset vector on Cortex-M) and runs unless told to stop there or a
    // breakpoint is set there. True when the program is reported stopped.
    bool start(const QString &startPoint, bool stopAtStart) override;
    void go() override;
    // With computeStepPaths and a source step in progress, places the step's breakpoints
    // first; their DebuggerBreakpointFailure passes to the caller.
    void go2(bool computeStepPaths);
    void stop() override;
    void attach() override;
    // One poll: true once, when the program has stopped for the user.
    bool isStopped() override;
    // Several while the channel is idle or its requests stop the run themselves; none on a
    // memory-poll channel that served a request in the last few polls (a burst may go on)
    // and none for the DCC, whose word waiting is seen only by a poll. Only on the simulator.
    unsigned pollsToLeaveOut() override;
    bool onStopped();
    void clear() override;
    void setStartupComplete(bool complete) override;
    bool canAccessInterruptsEnables() override;
    void setInterruptsEnabled(bool on) override;
    bool getInterruptsEnabled() override;

    // ---- Stepping ------------------------------------------------------------------------
    // A source step never single-steps the core: the instructions of the line are scanned,
    // temporary breakpoints go where control can leave the line, and the target runs; each
    // stop inside the line plans the next leg. Placing a breakpoint can throw
    // DebuggerBreakpointFailure ("Cannot single step: ...").
    void stepinto(bool byInstruction) override;
    void stepover(bool byInstruction) override;
    void steprange(bool byInstruction, bool into);
    // Runs to the return address of the call the caller frame made.
    void stepout(Frame *callerFrame) override;
    // Plants the breakpoints of one leg of a step: bytes are the program's code from pc on,
    // low..high (inclusive) the range being stepped.
    void setBreakOnPaths(Frame *frame, unsigned pc, unsigned low, unsigned high, const unsigned char *bytes,
                         Endian::EndianType order, bool into);
    // A temporary hardware execute breakpoint at address; always false.
    bool setStepBreakpoint(unsigned address, bool arm);
    static bool isThumbBlSuffix(unsigned halfword) { return (halfword & 0xE800) == 0xE800; }
    // Moves the PC to the first address of the line; false (and nothing changed) when the line
    // has no code.
    bool setNextStatement(Frame *frame, const Path &file, int line) override;
    unsigned stepRangeLow() const { return m_stepRangeLow; }
    unsigned stepRangeHigh() const { return m_stepRangeHigh; }

    // ---- Symbols and source locations ---------------------------------------------------
    void loadSymbols(const Path &file, unsigned loadOffset) override;
    void unloadSymbols(const Path &file) override;
    ElfDwarfFile *getElfDwarfFile(unsigned address) const;
    ElfDwarfFile *getElfDwarfFile(const QString &executable) const;
    QStringList executableNames() override;
    QStringList symbolNames(const QString &executable, bool functionsOnly) override;
    QStringList sourceFileNames(const QString &executable) override;
    void lineNumbers(const QString &executable, const QString &sourceFile, QList<unsigned> &lines) override;
    ObjectFileInterface *getObjectFileInterface(const QString &executable) override;
    bool mapAddress(unsigned address, ElfDwarfFile **file, QString &function, QString &type, Path &source,
                    int &line, unsigned &start, unsigned &end);
    bool mapSourceLine(const QString &executable, const Path &source, int line, std::vector<unsigned long> &addresses);
    // The addresses a line breakpoint goes to: the line's rows that begin a statement; a line
    // with none (no code, or only code moved among other lines') moves on to the next line that
    // has one, as gdb does, and line tells which. False when no later line has code.
    bool mapBreakpointLine(const QString &executable, const Path &source, int &line,
                           std::vector<unsigned long> &addresses);
    bool getAddress(const QString &executable, const Path &source, int line, unsigned &address);
    unsigned getLineAddress(const QString &executable, const Path &file, int line) override;
    bool locate2(unsigned address, bool &thumb, QString &executable, Path &source, QString &function, int &line);
    int getAddressLine(unsigned address, QString &executable, Path &file) override;
    bool locate(Frame *frame, QString &executable, Path &file, QString &function, int &line, unsigned &pc) override;
    QStringList getLocateContext() override;
    void locate() override;
    void locate(unsigned *registerValues) override;
    void locate(unsigned address) override;
    const std::vector<ElfDwarfFile *> &loadedFiles() const { return m_files; }

    // ---- Call stack ---------------------------------------------------------------------
    int numcalls() override { return m_frames.size(); }
    Frame *getFrame(int index) override { return m_frames.getFrame(index); }
    // How many inlined frames the stop at pc hides: at a function breakpoint's own location, the
    // innermost inlined instances that start there (their caller is the stop's frame, at the
    // line of the call, as gdb shows it); 0 at other stops.
    int inlinedFramesHiddenAtStop(unsigned pc);
    void unwindCallStack(Frames &frames);
    Frame *unwindDebugFrameCallStack(Frame *frame);
    unsigned getDwarfFrameReg(Frame *frame, const DwarfFrameRegister &rule, int reg, unsigned cfa);
    Frame *unwindARMException(Frame *frame);
    Frame *unwindCM3Exception(Frame *frame);
    void setRegistersToCaller(Frame *frame);
    // The depth limit: "Environment/Debugger/Maximum Backtrace Calls" (100 without settings).
    int maximumBacktraceCalls() const;

    // ---- Breakpoints, execution counts and trace ------------------------------------------
    // target->addBreakpoint, where a refusal for want of hardware units first takes the unit
    // of the exit catch (catchSWIExit) when it holds one.
    ARMBreakpoint *addTargetBreakpoint(unsigned address, unsigned size, unsigned value, unsigned mask, int count,
                                       unsigned flags, bool hardware);
    // Plants the waiting exit catch where a unit is free; false when it still waits (shortage
    // then holds the target's refusal).
    bool plantSWIExitCatch(QString *shortage = nullptr);
    // Tells the user, once until the catch holds a unit again, that a plain run will not catch
    // the program's exit: the user's breakpoints hold every hardware unit (the target's refusal
    // "no hardware breakpoint left: N in use" gives N).
    void warnExitNotCaught(const QString &shortage);
    DebuggerBreakpoint *createBreakpoint(bool useSymbolType, breakType type, unsigned address, int size,
                                         unsigned value, unsigned valueMask, bool temporary, int count,
                                         bool hardware, const QString &action);
    DebuggerBreakpoint *setBreakpoint(const QString &executable, const Path &file, int line, int count,
                                      bool hardware, bool temporary, const QString &action,
                                      const QString &ignored) override;
    DebuggerBreakpoint *setBreakpoint(const ExpressionContext &context, const QString &expression,
                                      const QString &trigger, int count, bool hardware, bool temporary,
                                      const QString &action, const QString &ignored) override;
    void clearBreakpoint(DebuggerBreakpoint *breakpoint) override;
    void holdUntilHit(DebuggerBreakpoint *breakpoint) override;
    void setBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &condition) override;
    // The first name of the condition that the scope of none of the breakpoint's locations
    // knows (locals, parameters, statics and globals there, registers, enumerators); empty when
    // all are known, or without the program's symbols, or for a data breakpoint.
    QString unknownConditionName(DebuggerBreakpoint *breakpoint, const Expression *condition);
    // The same at the locations given (an address, and whether it is a function breakpoint's
    // own location past its prologue).
    QString unknownConditionName(const std::vector<std::pair<unsigned, bool>> &locations, const Expression *condition);
    QString breakpointConditionError(const QString &executable, const Path &file, int line,
                                     const QString &condition) override;
    QString breakpointConditionError(const BreakpointPlan &plan, const QString &condition) override;
    // What the user is told of a condition (empty when it may be set): its syntax, then a name
    // none of the locations knows. locate fills the locations once the condition is parsed;
    // false leaves the names to each hit.
    QString conditionError(const QString &condition,
                           const std::function<bool(std::vector<std::pair<unsigned, bool>> &)> &locate);
    // The addresses a breakpoint on the source line takes (one per function holding it, past
    // the prologue at a function's entry); false when the line has no code.
    bool lineBreakAddresses(const QString &executable, const Path &file, int line, std::vector<unsigned long> &addresses);
    QString breakpointCondition(DebuggerBreakpoint *breakpoint) const override;
    void setCheckedBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &condition) override;
    BreakpointPlan planBreakpoint(const ExpressionContext &context, const QString &expression,
                                  const QString &trigger) override;
    DebuggerBreakpoint *plantBreakpoint(const BreakpointPlan &plan, int count, bool hardware, bool temporary,
                                        const QString &action) override;
    void setConditionsDecidedElsewhere(bool on) override { m_conditionsElsewhere = on; }
    bool stopAwaitsConditions() const override { return m_conditionStopPending; }
    bool conditionsDeclineStop() override;
    bool settleConditionStop(bool declined) override;
    // Called, when set, on the thread of every evaluation (a stop's conditions, an expression's
    // breakpoint, a condition's check, the views' values): tests check where the evaluator runs.
    static void setEvaluationWatch(void (*watch)());
    bool canBreakAt(const QString &executable, const Path &file, int line, DebuggerBreakpoint *&existing) override;
    std::set<DebuggerBreakpoint *> lastMatchedBreakpoints() override;
    QStringList getBreakTriggers() override;
    QStringList getBreakActions() override;
    QStringList getHardwareBreakPoints(const QString &action) override;
    void iterateExecutionCount() override;
    bool getExecutionCount(unsigned &address, unsigned &count, unsigned &extra, QString &text) override;
    void resetTrace() override {}
    void setTraceEnabled(bool on) override;
    bool getTraceEnabled() override;
    void iterateTrace() override;
    bool getTrace(unsigned &address, unsigned &, QString &text) override;

    // ---- Exception classes and vector catch ---------------------------------------------
    QStringList getExceptionClasses() override;
    ExceptionList &getExceptionTypes(unsigned exceptionClass) override;
    bool targetHasExceptionClass(unsigned exceptionClass) override;
    bool exceptionEnabled(const QString &name);
    void setExceptionEnabled(const QString &name, bool on) override;
    QString lastMatchedException() override;

    // ---- Debug I/O ----------------------------------------------------------------------
    void initDebugIO(ElfFile *file);
    void enableDebugIO(bool enable);
    // argumentWord: the word at argumentAddress when the transport has read it already.
    void handleDebugIO(unsigned long request, unsigned long argumentAddress, const unsigned *argumentWord = nullptr);
    // Reads and serves one request that arrived over the DCC; true when the program goes on
    // (not a break or an exit, no error).
    bool targetCommRXReady();
    // The transports' parts of isStopped: serve the pending requests, a burst of them at most.
    void pollMemoryDebugIO();
    void pollDCCDebugIO();
    // Serves the request in the control word, if any; true when one was served and released.
    // code, when given, receives the request served (0: none).
    bool serveMemoryPollRequest(unsigned *code = nullptr);
    // On the simulator, while a memory-poll program posts requests in quick succession, it
    // stops where it starts to wait for the host (__do_debug_operation_mempoll_wait), so that
    // each request is served at once instead of after the spin of the wait loop until the next
    // poll. The breakpoint goes again when the requests stop: while it is there every
    // simulated instruction is checked against it.
    void plantDebugIOWaitBreakpoint(bool plant);
    // A stop at that breakpoint and at no other: served and resumed by onStopped.
    bool isDebugIOWaitStop(unsigned pc);
    // The breakpoint on a classic core's SWI vector that catches the program's semihosting
    // exit (semihosting::catchSWIByBreakpoint). It never takes a hardware unit another
    // breakpoint needs: where the target has none left, a user's breakpoint, a step's or a
    // temporary one takes the catch's unit, and the catch is planted again at the next plain
    // run that finds a unit free (a step runs without it there). False when the catch cannot
    // be planted at all (not for want of units: then it waits for one).
    bool catchSWIExit();
    // Whether the session catches the exit at the SWI vector (planted now or waiting for a unit).
    bool catchesSWIExit() const { return m_swiExitCatchWanted; }
    // Whether the catch holds its unit now.
    bool swiExitCatchPlanted() const { return m_swiExitCatch != nullptr; }
    // A stop at that breakpoint and at no other, for a SWI of the program's own (not a
    // semihosting call, not a stop the user asked for): it is none of the user's, so onStopped
    // lets the program's handler run on at once, with the temporary breakpoints (a step's, a
    // -break's) still planted.
    bool isSWIExitCatchOnlyStop(unsigned pc);
    // A stop only at breakpoints whose conditions are false in the stopped frame (no step, no
    // stop request, no temporary breakpoint there): onStopped lets the program go on.
    struct BreakpointCondition {
        QString text;
        int countReload = 0;
    };
    bool conditionsDeclineStop(unsigned pc);
    // The user's conditional breakpoints a stop at pc is only at (none: the stop is decided
    // without them).
    std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> conditionalStop(unsigned pc);
    // Whether they let the program go on: each evaluated in the stopped frame, then the ignore
    // counts of those that hold counted.
    bool conditionsDecline(const std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> &conditional);
    // The part of onStopped after the conditions: the stop at pc stands.
    bool finishStop(unsigned pc);
    // The condition kept for the breakpoint's locations (empty: none), nothing checked.
    void keepBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &text);
    // Tells the evaluation watch, if any.
    static void noteEvaluation();
    int debugIOTransport() const { return m_debugIOTransport; }
    unsigned controlWordAddress() const { return m_controlWordAddress; }
    unsigned commWordAddress() const { return m_commWordAddress; }
    unsigned enabledFlagAddress() const { return m_enabledFlagAddress; }

    // ---- Disassembly, values and memory: the least forms ----------------------------------
    // The listing of target memory as ARM or Thumb code with source lines and labels, one
    // cached record per listed range (ARMDebuggerDisassembly.cpp).
    QStringList getDisassemblyModes() override;
    void setDisassemblyMode(const QString &name) override;
    QString getDisassemblyMode() override;
    Endian::EndianType getInstructionEndianType();
    void clearDisassemblyText() override;
    void getDisassemblyText(QStringList &lines) override;
    unsigned moreDisassemblyText(bool before) override;
    int getDisassemblyLineNumber(unsigned address) override;
    unsigned getDisassemblyLineAddress(unsigned line) override;
    void locateDisassembly(unsigned address) override;
    bool getInstruction(unsigned address, bool thumb, unsigned &instruction) override;
    // 1 ARM or 2 Thumb at the address, by the symbols there; the disassembly mode without.
    int instructionSet(unsigned address);
    // The code symbol (in an executable section) that covers the address; outputs untouched
    // when there is none.
    static bool getAssemblyLocation(ElfDwarfFile *file, unsigned address, QString &name, unsigned &value);
    // Code column, spacing and text of the instruction at the bytes; is32 reports a 32-bit
    // Thumb instruction.
    QString disassembleOne(unsigned address, const unsigned char *bytes, int instructionSet,
                           Endian::EndianType order, bool &is32);
    // Appends the listing of [start, end] (wrapping past 0xFFFFFFFF when end < start); the
    // bytes hold end - start + 1 bytes (plus 3 spare for a last instruction's tail).
    void disassemble(ElfDwarfFile *file, ElfSection *section, unsigned start, unsigned end,
                     const unsigned char *bytes, int instructionSet, Endian::EndianType order,
                     const QString &sourcePath, QStringList &lines, FileMappings *mappings,
                     bool showLabels, bool showAddresses, bool showSource);
    unsigned disassemblyStart() const { return m_disassemblyStart; }
    unsigned disassemblyEnd() const { return m_disassemblyEnd; }
    // The covering code symbol's name and the offset from it; an empty name when none.
    void getAssemblyLocation(unsigned address, QString &name, unsigned &offset) override;
    bool setDisassemblyExecution(unsigned address) override;
    // "0x%08x".
    QString formatPC(unsigned pc) override;
    // The variables in the frame's DWARF scope (none: frame 0), each through the builder; a
    // variable whose value cannot be read is left out and the rest still listed.
    void getGlobalVariables(Frame *frame, VariableListBuilder *builder) override;
    void getLocalVariables(Frame *frame, VariableListBuilder *builder) override;
    void getParameters(Frame *frame, VariableListBuilder *builder) override;
    // Registers have their own window: the builder is left untouched.
    void getRegisters(Frame *, VariableListBuilder *) override {}
    unsigned getRegisterNumber(const QString &name) override;
    bool getRegisterValue(Frame *frame, unsigned id, unsigned size, bool isRegister, unsigned long long &value) override;
    bool setRegisterValue(Frame *frame, unsigned id, unsigned size, unsigned long long value, bool isRegister) override;
    // The expression in the context's frame as a variable tree through the builder; false when
    // it does not parse, fails or has no value.
    bool evaluateExpression(const ExpressionContext &context, const QString &name, const QString &expression,
                            VariableListBuilder *builder) override;
    bool evaluateExpression(const ExpressionContext &context, const QString &expression, ExpressionType &value) override;
    QString evaluationError() const override { return m_evaluationError; }
    // Stores the value in the object the expression names in the context's frame (memory or
    // register, converted to the object's type); an expression naming no object (3, a + 1)
    // changes nothing. A parse error or an object that cannot be written (a constant) throws.
    void setExpression(const ExpressionContext &context, const QString &expression,
                       const ExpressionType &value) override;
    QStringList getMemorySpaces() override { return {QStringLiteral("Memory")}; }
    unsigned getMemoryRange(const QString &, unsigned) override { return 0xFFFFFFFF; }
    // length / width elements from start into the dump: by width, one aligned typed read; else
    // one byte read decoded in the target memory's byte order (a failing read adds nothing).
    void dumpMemory(const QString &space, unsigned start, unsigned length, unsigned width, bool byWidth,
                    MemoryDump *dump) override;
    void setMemory(const QString &space, unsigned address, unsigned value, unsigned width, bool byWidth) override;
    // Bytes moved, 0 when the target refuses.
    int getMemory(const QString &space, unsigned address, unsigned length, unsigned char *bytes) override;
    int setMemory(const QString &space, unsigned address, unsigned length, const unsigned char *bytes) override;

    // The ARM side of the target, null when there is none (cast once, when the target is set:
    // run control asks for it many times a step).
    ARMTargetInterface *armTarget() const { return m_armTarget; }
    TargetInterface *target() const { return m_target; }
    ARMSymbolEvaluator *evaluator() const { return m_evaluator.get(); }
    // The evaluator over DWARF, pointed at the frame (none: frame 0), its registers and the
    // loaded file that holds its PC.
    ARMDwarfExpressionEvaluator *prepareEvaluator(Frame *frame);
    // The bytes of the object the expression names in the frame's scope (over DWARF), added to
    // ranges; false when it names no object in memory.
    bool dataObjectRange(Frame *frame, const QString &expression, std::list<BreakpointExpression *> &ranges);
    // The expression in the frame's DWARF scope (locals, parameters, globals) through that
    // evaluation context; false when it does not parse, fails or has no value.
    bool evaluateInFrame(Frame *frame, const QString &expression, ExpressionType &value);
    int disassemblyMode() const { return m_disassemblyMode; }
    int stepMode() const { return m_stepMode; }
    ARM::ARMInstructionSetArchitecture architecture() const { return m_architecture; }
    ARM::ARMCoreType coreType() const { return m_coreType; }

private:
    // 0x020 when the code at address is ARM: the symbol covering it, else the current state.
    bool isARMCodeAt(unsigned address);
    unsigned exceptionBit(unsigned exceptionClass, const QString &name) const;
    QString exceptionName(unsigned exceptionClass, unsigned bit) const;
    // The one instruction at address (bit 0: Thumb) as text, when a loaded file holds it.
    QString instructionText(unsigned address);
    // The ELF symbol at address of one of the code types, or null.
    static bool isCodeSymbolType(unsigned type);

    Frames m_frames;
    int m_disassemblyMode = 1;
    struct DisassemblyInfo;
    DisassemblyInfo *findDisassembly(unsigned address, int instructionSet);
    DisassemblyInfo *findDisassembly(unsigned start, unsigned end, int instructionSet);
    unsigned m_disassemblyStart = 0;
    unsigned m_disassemblyEnd = 0;
    unsigned m_disassemblyLocated = 0;
    // Shared pointers: the record and disassembler types are complete only where they are used.
    QList<std::shared_ptr<DisassemblyInfo>> m_disassemblyCache;
    class MyARMInstructionSetDisassembler;
    std::shared_ptr<MyARMInstructionSetDisassembler> m_disassembler;
    std::unique_ptr<ARMSymbolEvaluator> m_evaluator;
    std::unique_ptr<ARMDwarfExpressionEvaluator> m_dwarfEvaluator;
    QString m_evaluationError; // of the last evaluation that failed
    // The address range of the line that holds address, with the rows that follow it for the
    // same line; false without line information.
    bool stepLineRange(unsigned address, unsigned &low, unsigned &high, Path &file, int &line);
    // After a stop during a step (temporary breakpoints already removed): true when the step
    // goes on, with the target running again.
    bool continueStep(unsigned pc);
    // The function a linker veneer or call stub at pc reaches (its address and whether it is
    // ARM code); false where pc is no such stub's start.
    bool stubDestination(unsigned pc, unsigned &destination, bool &arm);
    // The same for a linker veneer alone, by its symbol's name (no register is read).
    bool veneerDestination(unsigned pc, unsigned &destination, bool &arm);
    // Whether the instruction before the return address is a call that can reach entry (a BL
    // or BLX to it or to a veneer leading to it, a call through a register).
    bool callReaches(unsigned returnAddress, unsigned entry);
    // The canonical frame address of the code at the target's PC (its call-frame information),
    // or the stack pointer where there is none: the same for every instruction of one call of
    // a function, whatever its prologue has pushed, and lower for the calls it makes.
    unsigned currentFrameAddress();
    // Plans the leg from the live registers and runs.
    void planStepLeg();
    // Plants the breakpoints of the previous leg again.
    void replantStepLeg();

    int m_stepMode = 0;
    unsigned m_stepRangeLow = 0;
    unsigned m_stepRangeHigh = 0;
    bool m_stepByInstruction = false;
    Path m_stepFile;
    int m_stepLine = 0;
    unsigned m_stepStackPointer = 0;
    // Inlined functions holding the PC where the step began: a step over runs through the
    // code of functions inlined deeper, as through calls.
    size_t m_stepInlineLevels = 0;
    // A step out of an inlined function: its instance (the step ends outside its ranges).
    DwarfDebuggingInformationEntry *m_stepOutInlined = nullptr;
    // The breakpoints of the last leg (address, ARM).
    std::vector<std::pair<unsigned, bool>> m_stepLeg;
    // A step out in progress: the return address, its type word and the caller's SP.
    unsigned m_stepOutAddress = 0xFFFFFFFF;
    // The pc of the last stop when a function breakpoint's own location (ARMBreakpoint::
    // functionStop) made it, else 0xFFFFFFFF: taken before the temporary breakpoints go.
    unsigned m_functionStopPc = 0xFFFFFFFF;
    unsigned m_stepOutFlags = 0;
    unsigned m_stepOutStackPointer = 0;
    int m_debugIOTransport = BreakpointDebugIO;
    unsigned m_controlWordAddress = 0;
    unsigned m_commWordAddress = 0;
    unsigned m_enabledFlagAddress = 0;
    unsigned m_waitAddress = 0;           // __do_debug_operation_mempoll_wait, 0: none
    bool m_waitThumb = false;
    ARMBreakpoint *m_waitBreakpoint = nullptr; // owned by the target's set while it is there
    DebuggerBreakpoint *m_swiExitCatch = nullptr; // owned by the target's set while it is there
    // The conditions of code breakpoints, by each of their target breakpoints (an inlined
    // function's several locations share one). A conditional breakpoint's ignore count is kept
    // here (its reload) and counted by the debugger over the hits where the condition holds;
    // the target breakpoint's own reload is 0 meanwhile and its running count is the debugger's.
    std::map<const DebuggerBreakpoint *, BreakpointCondition> m_conditions;
    std::atomic<bool> m_conditionsElsewhere{false};
    // Where the user's code breakpoints taken out since the program last ran were: a stop the
    // core made at one of them before it went out is found by a later poll at none.
    std::set<unsigned> m_removedSinceGo;
    // A stop left for another thread's decision of its conditions, at m_conditionStopPc.
    bool m_conditionStopPending = false;
    unsigned m_conditionStopPc = 0;
    bool m_swiExitCatchWanted = false;            // the session catches the exit at the SWI vector
    bool m_exitCatchWarned = false; // warnExitNotCaught said so since the catch last held a unit
    unsigned m_pollsSinceRequest = ~0u;        // memory polls since the last request (saturating)
    unsigned m_pollsLeftOut = 0; // promised by pollsToLeaveOut since the last memory poll
    bool m_simulatorTarget = false; // m_target is the simulator, whose run loop polls by instructions
    std::vector<ElfDwarfFile *> m_files; // newest first; one cache reference each
    std::vector<std::pair<ElfDwarfFile *, ElfDwarfObjectFileInterface *>> m_objectFileInterfaces;
    ExceptionList m_armExceptions;
    ExceptionList m_v7mExceptions;
    ExceptionList m_noExceptions;
    bool m_stopRequested = false;
    ARM::ARMInstructionSetArchitecture m_architecture = ARM::ARMInstructionSetArchitecture(0);
    ARM::ARMCoreType m_coreType = ARM::ARMCoreType(0);
    TargetInterface *m_target = nullptr;
    ARMTargetInterface *m_armTarget = nullptr; // m_target as an ARM target, or null
    TargetIOServer *m_ioServer = nullptr;
    std::set<DebuggerBreakpoint *> m_lastMatched;
};
