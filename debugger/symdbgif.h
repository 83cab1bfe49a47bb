// The source-level debugger as its clients see it (SymbolicDebuggerInterface), the call-backs it
// is constructed with (DebuggerHelperFunctions), and the few concrete services every debugger
// shares: breakpoint conditions from expressions, the source position of an address and
// saturating address arithmetic.
#pragma once

#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/ExpressionContext.h"
#include "expr/ExpressionType.h"
#include "foundation/Path.h"
#include "target/DebuggerBreakpoint.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <list>
#include <set>
#include <vector>

class Expression;
class Frame;
class MemoryDump;
class ObjectFileInterface;
class ProjectElement;
class TargetIOServer;
class TargetInterface;
class VariableListBuilder;

// What the debugger asks of its client: display choices, source text and the reporting of
// errors and warnings. The IDE pops its messages up; a command-line client prints them.
class DebuggerHelperFunctions
{
public:
    virtual bool debuggerDisassemblyShowAddresses() { return false; }
    virtual bool debuggerDisassemblyShowLabels() = 0;
    virtual bool debuggerDisassemblyShowSource() = 0;
    virtual int debuggerGetNumDisassemblyBytesBefore() { return 256; }
    virtual int debuggerGetNumDisassemblyBytesAfter() { return 256; }
    virtual bool debuggerUseHardwareStep() { return false; }
    // An error the debugger caught while serving the target.
    virtual void displayError(const QString &text) = 0;
    virtual Path getDebugSourcePath(const Path &file) = 0;
    // One source line (1-based); a null string past the end of the file.
    virtual QString getDebugSourceText(const Path &file, int line) = 0;
    // A warning box: icon (2 a warning), caption, heading and text. The default prints
    // "<heading>: <text>" on standard error, which is what a command line wants.
    virtual void debuggerMessageBox(int icon, const QString &caption, const QString &heading, const QString &text);

protected:
    ~DebuggerHelperFunctions() = default;
};

class SymbolicDebuggerInterface
{
public:
    // One condition of a breakpoint. comparison: 0 in range (the object's own address range),
    // 1 not in range, 2 ==, 3 !=, 4 >=, 5 <=, 6 >, 7 <.
    struct BreakpointExpression {
        int comparison = 0;
        bool isRegister = false;
        unsigned address = 0; // or the register number
        unsigned size = 1;
        unsigned value = 0;
        unsigned mask = 0xFFFFFFFF;
    };

    explicit SymbolicDebuggerInterface(DebuggerHelperFunctions *callbacks) : helperFunctions(callbacks) {}
    SymbolicDebuggerInterface(const SymbolicDebuggerInterface &) = delete;
    SymbolicDebuggerInterface &operator=(const SymbolicDebuggerInterface &) = delete;
    virtual ~SymbolicDebuggerInterface() = default;

    virtual void setTargetInterface(TargetInterface *target) = 0;
    virtual void setTargetIOServer(TargetIOServer *server) = 0;
    virtual int numcalls() = 0;
    virtual Frame *getFrame(int index) = 0;
    virtual QStringList getDisassemblyModes() { return {}; }
    virtual void setDisassemblyMode(const QString &) {}
    virtual QString getDisassemblyMode() { return {}; }
    virtual void clearDisassemblyText() = 0;
    virtual void getDisassemblyText(QStringList &lines) = 0;
    virtual unsigned moreDisassemblyText(bool backwards) = 0;
    virtual int getDisassemblyLineNumber(unsigned address) = 0;
    virtual unsigned getDisassemblyLineAddress(unsigned line) = 0;
    // False (line 0xFFFFFFFF, lineAddress untouched) when the address has no source row.
    virtual bool getSourceLocation(unsigned address, Path &file, unsigned &line, unsigned &lineAddress);
    virtual void getAssemblyLocation(unsigned address, QString &name, unsigned &offset) = 0;
    virtual void locateDisassembly(unsigned address) = 0;
    virtual bool setDisassemblyExecution(unsigned address) = 0;
    virtual bool locate(Frame *frame, QString &executable, Path &file, QString &function, int &line,
                        unsigned &pc) = 0;
    virtual bool setNextStatement(Frame *frame, const Path &file, int line) = 0;
    virtual QStringList executableNames() = 0;
    virtual QStringList sourceFileNames(const QString &executable) = 0;
    virtual void lineNumbers(const QString &executable, const QString &sourceFile, QList<unsigned> &lines) = 0;
    virtual QStringList symbolNames(const QString &executable, bool functionsOnly) = 0;
    virtual ObjectFileInterface *getObjectFileInterface(const QString &executable) = 0;
    virtual void clear() = 0;
    virtual QStringList getBreakTriggers() { return {}; }
    virtual QStringList getBreakActions() { return {}; }
    virtual QStringList getHardwareBreakPoints(const QString &) { return {}; }
    virtual DebuggerBreakpoint *setBreakpoint(const QString &executable, const Path &file, int line, int count,
                                              bool hardware, bool temporary, const QString &action,
                                              const QString &ignored) = 0;
    virtual DebuggerBreakpoint *setBreakpoint(const ExpressionContext &context, const QString &expression,
                                              const QString &trigger, int count, bool hardware, bool temporary,
                                              const QString &action, const QString &ignored) = 0;
    virtual void clearBreakpoint(DebuggerBreakpoint *breakpoint) = 0;
    // A temporary breakpoint (with every location of its request) kept over the stops elsewhere
    // until the program stops at it, as gdb's tbreak: the stops of a step, at another
    // breakpoint or at the start-up completion point leave it. A debugger without it takes it
    // out at the next stop as any temporary breakpoint.
    virtual void holdUntilHit(DebuggerBreakpoint *) {}
    // A code breakpoint's condition, as gdb's "break ... if": the program stops there only while
    // the expression is true (not zero) in the stopped frame; one that cannot be evaluated there
    // stops it and says why. Empty: it always stops. A text that does not parse is refused with
    // DebuggerBreakpointFailure (the parser's reason), the breakpoint left as it was; so is one
    // naming what the breakpoint's place does not know, where the program's symbols are
    // loaded (without them, names are looked up at each hit). With a
    // condition the ignore count counts only the hits where it holds. The default debugger has
    // none.
    virtual void setBreakpointCondition(DebuggerBreakpoint *, const QString &) {}
    virtual QString breakpointCondition(DebuggerBreakpoint *) const { return QString(); }
    // Why setBreakpointCondition would refuse the condition for a breakpoint on the source line
    // (the same message); empty when it would take it, or cannot tell before the breakpoint is
    // made.
    virtual QString breakpointConditionError(const QString &, const Path &, int, const QString &) { return QString(); }
    // The same for a breakpoint on an expression, at the places planBreakpoint worked out (a
    // data breakpoint's names are the stopped frame's, looked up at each hit).
    struct BreakpointPlan;
    virtual QString breakpointConditionError(const BreakpointPlan &, const QString &) { return QString(); }
    // setBreakpointCondition for a condition already checked by breakpointConditionError on
    // the thread that evaluates: only kept, nothing parsed (the thread that makes the target's
    // breakpoints need not be the one that evaluates).
    virtual void setCheckedBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &condition)
    {
        setBreakpointCondition(breakpoint, condition);
    }

    // Where a breakpoint on an expression goes, worked out by the evaluator (it throws as
    // setBreakpoint does), and the planting of it on the target, which reads and evaluates
    // nothing: the halves of setBreakpoint on an expression, for a target whose transfers are
    // made on another thread than the evaluation. An empty plan plants nothing (null).
    struct BreakpointPlace {
        bool useSymbolType = false;
        int type = 0;
        unsigned address = 0;
        int size = 1;
        unsigned value = 0;
        unsigned mask = 0xFFFFFFFF;
        bool functionStop = false;
    };
    struct BreakpointPlan {
        // One place, or an inlined function's several locations of one breakpoint.
        std::vector<BreakpointPlace> places;
    };
    virtual BreakpointPlan planBreakpoint(const ExpressionContext &, const QString &, const QString &)
    {
        throw DebuggerBreakpointFailure("Invalid expression");
    }
    virtual DebuggerBreakpoint *plantBreakpoint(const BreakpointPlan &, int, bool, bool, const QString &)
    {
        return nullptr;
    }

    // A stop's conditions decided on another thread than the one that polls. While on, a stop
    // only at conditional breakpoints is left undecided: isStopped says stopped and
    // stopAwaitsConditions true. The evaluating thread then asks conditionsDeclineStop (in the
    // stopped frame; what reading the target throws, such as a read not made yet, leaves
    // nothing counted, and it may be asked again), and the polling thread ends the stop with
    // settleConditionStop: false, the program goes on (a stop asked meanwhile stands); true,
    // the stop is finished as any other.
    virtual void setConditionsDecidedElsewhere(bool) {}
    virtual bool stopAwaitsConditions() const { return false; }
    virtual bool conditionsDeclineStop() { return false; }
    virtual bool settleConditionStop(bool) { return true; }
    virtual bool canBreakAt(const QString &executable, const Path &file, int line, DebuggerBreakpoint *&existing) = 0;
    virtual int getAddressSizeInBytes() = 0;
    virtual int getWordSizeInBytes() { return getAddressSizeInBytes(); }
    virtual QString formatPC(unsigned pc) = 0;
    virtual unsigned getLineAddress(const QString &executable, const Path &file, int line) = 0;
    virtual int getAddressLine(unsigned address, QString &executable, Path &file) = 0;
    virtual std::set<DebuggerBreakpoint *> lastMatchedBreakpoints() = 0;
    virtual QString lastMatchedException() = 0;
    virtual void resetExecutionCount() {}
    virtual void setExecutionCountEnabled(bool) {}
    virtual bool getExecutionCountEnabled() { return false; }
    virtual void iterateExecutionCount() {}
    virtual bool getExecutionCount(unsigned &, unsigned &, unsigned &, QString &) { return false; }
    virtual void resetTrace() {}
    virtual void setTraceEnabled(bool) {}
    virtual bool getTraceEnabled() { return false; }
    virtual void iterateTrace() {}
    virtual bool getTrace(unsigned &, unsigned &, QString &) { return false; }
    virtual bool canAccessInterruptsEnables() { return true; }
    virtual void setInterruptsEnabled(bool on) = 0;
    virtual bool getInterruptsEnabled() = 0;
    virtual void syncSettingsWithProject(ProjectElement *, const QString &) {}
    virtual bool start(const QString &startPoint, bool stopAtStart) = 0;
    virtual void attach() {}
    virtual void go() = 0;
    virtual void stop() = 0;
    virtual void stepinto(bool byInstruction) = 0;
    virtual void stepover(bool byInstruction) = 0;
    virtual void stepout(Frame *callerFrame) = 0;
    virtual bool isStopped() = 0;
    // For a run loop that polls isStopped by simulated instructions (the simulator's, a poll
    // every few hundred instructions): how many of the coming polls may be left out, what the
    // debugger serves there (the program's debug I/O channel) being able to wait that long.
    // 0: every poll counts. Asked again after each poll made.
    virtual unsigned pollsToLeaveOut() { return 0; }
    virtual void getGlobalVariables(Frame *frame, VariableListBuilder *builder) = 0;
    virtual void getLocalVariables(Frame *frame, VariableListBuilder *builder) = 0;
    virtual void getParameters(Frame *frame, VariableListBuilder *builder) = 0;
    virtual void getRegisters(Frame *frame, VariableListBuilder *builder) = 0;
    virtual unsigned getRegisterNumber(const QString &name) = 0;
    virtual bool getRegisterValue(Frame *frame, unsigned id, unsigned size, bool isRegister,
                                  unsigned long long &value) = 0;
    virtual bool setRegisterValue(Frame *frame, unsigned id, unsigned size, unsigned long long value,
                                  bool isRegister) = 0;
    virtual bool evaluateExpression(const ExpressionContext &context, const QString &name,
                                    const QString &expression, VariableListBuilder *builder) = 0;
    virtual bool evaluateExpression(const ExpressionContext &context, const QString &expression,
                                    ExpressionType &value) = 0;
    virtual void setExpression(const ExpressionContext &context, const QString &expression,
                               const ExpressionType &value) = 0;
    // Why the last evaluateExpression that failed gave no value, in gdb's words (`No symbol
    // "x" in current context.`, a syntax error, "<optimized out>"); empty when it is not known.
    virtual QString evaluationError() const { return QString(); }
    virtual QStringList getMemorySpaces() = 0;
    virtual unsigned getMemoryRange(const QString &space, unsigned address) = 0;
    virtual void dumpMemory(const QString &space, unsigned start, unsigned length, unsigned width, bool byWidth,
                            MemoryDump *dump) = 0;
    virtual void setMemory(const QString &space, unsigned address, unsigned value, unsigned width, bool byWidth) = 0;
    virtual int getMemory(const QString &space, unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual int setMemory(const QString &space, unsigned address, unsigned length, const unsigned char *bytes) = 0;
    virtual void loadSymbols(const Path &file, unsigned loadOffset) = 0;
    virtual void unloadSymbols(const Path &file) = 0;
    virtual QStringList getExceptionClasses() = 0;
    virtual QList<QPair<QString, bool>> &getExceptionTypes(unsigned exceptionClass) = 0;
    virtual bool targetHasExceptionClass(unsigned exceptionClass) = 0;
    virtual void setExceptionEnabled(const QString &name, bool on) = 0;
    virtual QStringList getLocateContext() = 0;
    virtual void locate() = 0;
    virtual void locate(unsigned *registerValues) = 0;
    virtual void locate(unsigned address) = 0;
    virtual void setStartupComplete(bool complete) { startupComplete = complete; }
    virtual bool getInstruction(unsigned, bool, unsigned &) { return false; }
    // a - b, 0 when b > a; a + b, 0xFFFFFFFF when the sum wraps.
    virtual unsigned addressSubtract(unsigned a, unsigned b) { return b > a ? 0 : a - b; }
    virtual unsigned addressAdd(unsigned a, unsigned b) { return a + b < a ? 0xFFFFFFFF : a + b; }

    // The condition of an expression, new and owned by the caller. Throws
    // DebuggerBreakpointFailure with a fixed text; what evaluating an operand throws (a
    // ParserException) passes through.
    BreakpointExpression *evaluateBreakpointExpression(const Expression *e);
    // The source line a breakpoint's address maps to (gdb's "info line *address"), and its
    // file; -1 when none does.
    int breakpointLine(DebuggerBreakpoint *breakpoint, Path &file);
    // Appends the conditions of a && / || chain, left to right; conditions appended before a
    // failure stay in the list and belong to the caller.
    void evaluateBreakpointExpression(const Expression *e, std::list<BreakpointExpression *> &list);

    bool isStartupComplete() const { return startupComplete; }
    DebuggerHelperFunctions *callbacks() const { return helperFunctions; }

protected:
    DebuggerHelperFunctions *helperFunctions;
    bool startupComplete = false;
};
