// The methods of the script object "Debug" as the loader carries them out on the debugger.
#include "loader/Loader.h"

#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/ExpressionContext.h"
#include "debugger/JavaScriptVariableView.h"
#include "debugger/TextVariableView.h"
#include "expr/ExpressionType.h"
#include "expr/ParserException.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "script/ESObject.h"
#include "target/DebuggerBreakpoint.h"
#include "target/TargetInterface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

enum Signature {
    BreakExpr = 0, BreakLine = 1, BreakNow = 3, DeleteBreak = 4, ShowBreak = 5, ShowExceptions = 6,
    EnableException = 7, StepInto = 8, StepOver = 9, Go = 10, StepOut = 11, Evaluate = 12, Print = 14,
    PrintLocals = 16, PrintGlobals = 17, Wait = 18, Stopped = 19, Quit = 20, Where = 21, Locate = 22,
    LocatePC = 23, LocateRegisters = 24, Disassembly = 25, Source = 26, GetFileName = 27, GetLineNumber = 28,
    SetPrintRadix = 29, SetPrintArray = 30, SetPrintString = 31, Echo = 32
};

// The radix code, float format and string flag of a print format letter.
struct PrintFormat {
    char letter;
    int radix; // 0: unchanged
    const char *floatFormat;
    int strings; // -1 unchanged, 0 off, 1 on
};
constexpr PrintFormat printFormats[] = {
    {'b', 2, nullptr, -1},  {'c', 1, nullptr, -1},  {'d', 10, nullptr, -1}, {'i', 10, nullptr, -1},
    {'e', 10, "%e", -1},    {'f', 10, "%f", -1},    {'g', 10, "%g", -1},    {'o', 8, nullptr, -1},
    {'p', 16, nullptr, 0},  {'s', 0, nullptr, 1},   {'u', 11, nullptr, -1}, {'x', 16, nullptr, -1},
};

// The expression in the frame's DWARF scope through the ARM debugger's evaluation context;
// false when there is none or the expression fails.
bool evaluateInFrame(SymbolicDebuggerInterface *debugger, Frame *frame, const QString &expression,
                     ExpressionType &value)
{
    auto *arm = dynamic_cast<ARMDebugger *>(debugger);
    return arm && arm->evaluateInFrame(frame, expression, value);
}

// Renders the expression into view; a debugger that renders no variable view still gives the
// plain value, added as one row. An expression without a value throws the debugger's reason
// (gdb's `No symbol "x" in current context.`), which the method reports on the console.
void evaluateIntoView(SymbolicDebuggerInterface *debugger, const ExpressionContext &where, const QString &expression,
                      VariableListBuilder &view)
{
    if (debugger->evaluateExpression(where, expression, expression, &view))
        return;
    const QString reason = debugger->evaluationError();
    ExpressionType value;
    if (!evaluateInFrame(debugger, where.frame, expression, value) && !debugger->evaluateExpression(where, expression, value)) {
        if (expression.trimmed().isEmpty())
            throw HException("Argument required (expression to compute).");
        const QString why = reason.isEmpty() ? debugger->evaluationError() : reason;
        throw HException(why.isEmpty() ? QStringLiteral("Cannot evaluate \"%1\".").arg(expression) : why);
    }
    view.addPrimitive(QString(), expression, value, QString(), nullptr);
}

} // namespace

// id, what the method needs of the target, handler. The ids are the Debug object's (its table
// gives the names); breaknow needs a running target, the stepping, evaluating and locating
// methods a stopped one.
const Loader::DebugMethodRow Loader::debugMethods[] = {
    {BreakExpr, DebugNeeds::Nothing, &Loader::debugBreakExpr},
    {BreakLine, DebugNeeds::Nothing, &Loader::debugBreakLine},
    {BreakNow, DebugNeeds::Running, &Loader::debugBreakNow},
    {DeleteBreak, DebugNeeds::Nothing, &Loader::debugDeleteBreak},
    {ShowBreak, DebugNeeds::Nothing, &Loader::debugShowBreak},
    {ShowExceptions, DebugNeeds::Nothing, &Loader::debugShowExceptions},
    {EnableException, DebugNeeds::Nothing, &Loader::debugEnableException},
    {StepInto, DebugNeeds::Stopped, &Loader::debugStepInto},
    {StepOver, DebugNeeds::Stopped, &Loader::debugStepOver},
    {Go, DebugNeeds::Stopped, &Loader::debugGo},
    {StepOut, DebugNeeds::Stopped, &Loader::debugStepOut},
    {Evaluate, DebugNeeds::Stopped, &Loader::debugEvaluate},
    {Print, DebugNeeds::Stopped, &Loader::debugPrint},
    {PrintLocals, DebugNeeds::Nothing, &Loader::debugPrintLocals},
    {PrintGlobals, DebugNeeds::Nothing, &Loader::debugPrintGlobals},
    {Wait, DebugNeeds::Nothing, &Loader::debugWait},
    {Stopped, DebugNeeds::Nothing, &Loader::debugStopped},
    {Quit, DebugNeeds::Nothing, &Loader::debugQuit},
    {Where, DebugNeeds::Stopped, &Loader::debugWhere},
    {Locate, DebugNeeds::Stopped, &Loader::debugLocate},
    {LocatePC, DebugNeeds::Stopped, &Loader::debugLocatePC},
    {LocateRegisters, DebugNeeds::Stopped, &Loader::debugLocateRegisters},
    {Disassembly, DebugNeeds::Stopped, &Loader::debugDisassembly},
    {Source, DebugNeeds::Stopped, &Loader::debugSource},
    {GetFileName, DebugNeeds::Stopped, &Loader::debugGetFileName},
    {GetLineNumber, DebugNeeds::Stopped, &Loader::debugGetLineNumber},
    {SetPrintRadix, DebugNeeds::Nothing, &Loader::debugSetPrintRadix},
    {SetPrintArray, DebugNeeds::Nothing, &Loader::debugSetPrintArray},
    {SetPrintString, DebugNeeds::Nothing, &Loader::debugSetPrintString},
    {Echo, DebugNeeds::Nothing, &Loader::debugEcho},
};

void Loader::startReturning(const std::function<void()> &operation)
{
    if (host)
        host->startReturning(operation);
    else
        operation();
}

void Loader::checkStateForCommand(int signature)
{
    const DebugMethodRow *row = findHostMethod(debugMethods, signature);
    const DebugNeeds needs = row ? row->needs : DebugNeeds::Nothing;
    if (needs == DebugNeeds::Stopped && !stopped)
        throw HException("not stopped");
    if (needs == DebugNeeds::Running && stopped)
        throw HException("already stopped");
}

ESObject *Loader::installScriptObject(ESContext *context)
{
    return DebugScriptObject::install2(context, this);
}

QString Loader::printVariables(int what)
{
    TextVariableView view(unsigned(printRadix), unsigned(printArrayElements), false, true, true, printStringPointers,
                          printFloatFormat.constData(), true, false, true);
    SymbolicDebuggerInterface *d = dbg();
    if (what == PrintLocals)
        d->getLocalVariables(currentFrame, &view);
    else
        d->getGlobalVariables(currentFrame, &view);
    return view.text;
}

struct Loader::DebugCall : ESHostCall
{
    SymbolicDebuggerInterface *debugger;
};

ExpressionContext Loader::here() const
{
    ExpressionContext where;
    where.frame = currentFrame;
    where.file = locatedFile;
    where.line = locatedLine;
    return where;
}

bool Loader::targetGone()
{
    if (!hasTargetInterface())
        return false;
    try {
        TargetInterface *target = targetInterface();
        return !target->isConnected() || target->hasBeenExternallyDisconnected();
    } catch (const HException &) {
        return true;
    }
}

void Loader::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
    const int signature = function->builtinId;
    try {
        checkStateForCommand(signature);
    } catch (const HException &e) {
        context->throwError(e.message()); // a script error of the calling script
    }
    const DebugCall call{{context, argc, args}, dbg()};
    const DebugMethodRow *row = findHostMethod(debugMethods, signature);
    if (!row) {
        DebugScriptObjectClass::call(context, function, nullptr, argc, args);
        return;
    }
    ESValue result;
    try {
        result = (this->*row->run)(call);
    } catch (ParserException &e) {
        show({e.getCause()});
        result = ESValue();
    } catch (const HException &e) {
        // A failed debugger operation is reported on the console and the method ends; one that
        // failed because the probe went away is told once, as the lost connection it is.
        if (!targetGone())
            show({e.message()});
        result = ESValue();
    } catch (const QString &message) {
        show({message});
        result = ESValue();
    }
    args[0] = result;
}

// ---- Breakpoints and exceptions ---------------------------------------------------------------

Path Loader::sourceFile(SymbolicDebuggerInterface *d, const QString &text) const
{
    const QString given = QDir::cleanPath(QDir::fromNativeSeparators(text));
    const Path here(QFileInfo(text).absoluteFilePath());
    if (!d || QFileInfo(given).isAbsolute() || given.isEmpty() || given.startsWith(QLatin1String("../")))
        return here;
    const QStringList names = d->sourceFileNames(QString());
    QStringList matches;
    for (const QString &name : names) {
        const QString path = QDir::cleanPath(QDir::fromNativeSeparators(name));
        if (Path(path) == here)
            return here;
        if ((path == given || path.endsWith(QLatin1Char('/') + given)) && !matches.contains(path))
            matches << path;
    }
    if (matches.size() == 1)
        return Path(matches.front());
    if (matches.size() > 1) {
        matches.sort();
        throw HException(QStringLiteral("\"%1\" names %2 source files of the program: %3; give more of its path")
                             .arg(text)
                             .arg(matches.size())
                             .arg(matches.join(QStringLiteral(", "))));
    }
    return here;
}

ESValue Loader::setBreak(const DebugCall &c, bool line)
{
    SymbolicDebuggerInterface *d = c.debugger;
    const int o = line ? 2 : 1; // first optional argument
    const bool temporary = line && c.has(2) && c.boolean(2);
    const int count = c.has(o + (line ? 1 : 0)) ? c.i32(o + (line ? 1 : 0)) : 0;
    const bool hardware = c.has(o + (line ? 2 : 1)) && c.boolean(o + (line ? 2 : 1));
    DebuggerBreakpoint *bp;
    QString refused;
    if (line) {
        const Path file = sourceFile(d, c.text(0));
        try {
            bp = d->setBreakpoint(QString(), file, c.i32(1), count, hardware, temporary, QString(), QString());
        } catch (const DebuggerBreakpointFailure &failure) {
            // The hardware has no unit left: the breakpoint is listed as not planted and the
            // session goes on (any other refusal is the script's error).
            if (temporary || !failure.message().startsWith(QLatin1String("no hardware breakpoint left")))
                throw;
            bp = nullptr;
            refused = failure.message();
        }
    } else {
        // As the command line's -break plants it first: a function (a C++ template instance's
        // or an inlined function's name too) past its prologue, every inlined instance of it;
        // failing that, the expression in the current frame's scope.
        try {
            bp = d->setBreakpoint(ExpressionContext{}, c.text(0), QString(), count, hardware, false, QString(), QString());
        } catch (const HException &) {
            bp = nullptr;
        } catch (const ParserException &) {
            bp = nullptr;
        }
        if (!bp) {
            try {
                bp = d->setBreakpoint(here(), c.text(0), QString(), count, hardware, false, QString(), QString());
            } catch (const DebuggerBreakpointFailure &failure) {
                if (!failure.message().startsWith(QLatin1String("no hardware breakpoint left")))
                    throw;
                bp = nullptr;
                refused = failure.message();
            }
        }
    }
    if ((!bp && refused.isEmpty()) || temporary)
        return ESValue::fromNumber(0);
    bpInfo *info = addBreakpoint(bp);
    info->isExpression = !line;
    info->text = line ? sourceFile(d, c.text(0)).osPathQString() : c.text(0);
    info->line = line ? c.i32(1) : 0;
    info->refused = refused;
    if (!refused.isEmpty())
        show({QStringLiteral("%1) %2 not planted: %3").arg(info->number).arg(info->text + (line ? QStringLiteral(":%1").arg(info->line) : QString()), refused)});
    return ESValue::fromNumber(info->number);
}

ESValue Loader::debugBreakExpr(const DebugCall &c)
{
    return setBreak(c, false);
}

ESValue Loader::debugBreakLine(const DebugCall &c)
{
    return setBreak(c, true);
}

ESValue Loader::debugBreakNow(const DebugCall &c)
{
    c.debugger->stop();
    if (host)
        host->breakRequested();
    return ESValue();
}

ESValue Loader::debugDeleteBreak(const DebugCall &c)
{
    const unsigned n = unsigned(c.i32(0));
    for (qsizetype i = breakpoints.size() - 1; i >= 0; --i) {
        if (n == 0 || breakpoints[i]->number == n) {
            if (breakpoints[i]->breakpoint)
                c.debugger->clearBreakpoint(breakpoints[i]->breakpoint);
            delete breakpoints.takeAt(i);
        }
    }
    return ESValue();
}

ESValue Loader::debugShowBreak(const DebugCall &c)
{
    const unsigned n = c.has(0) ? unsigned(c.i32(0)) : 0;
    QStringList lines;
    for (bpInfo *info : std::as_const(breakpoints)) {
        if (n != 0 && info->number != n)
            continue;
        QString line = QStringLiteral("%1) %2").arg(info->number).arg(info->text);
        if (!info->isExpression)
            line += QStringLiteral(":%1").arg(info->line);
        lines << line + QLatin1Char(' ')
                     + (info->breakpoint ? info->breakpoint->getDescription()
                                         : QStringLiteral("not planted: ") + info->refused);
    }
    show(lines);
    return ESValue();
}

ESValue Loader::debugShowExceptions(const DebugCall &c)
{
    // The target's class by its number (the list of class names holds only that one), each
    // exception with the state the target's vector catch has now.
    SymbolicDebuggerInterface *d = c.debugger;
    QStringList lines;
    auto *arm = dynamic_cast<ARMDebugger *>(d);
    for (unsigned k = 0; k < 8; ++k) {
        if (!d->targetHasExceptionClass(k))
            continue;
        for (const auto &type : d->getExceptionTypes(k)) {
            const bool on = arm ? arm->exceptionEnabled(type.first) : type.second;
            lines << type.first + (on ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
        }
    }
    show(lines);
    return ESValue();
}

ESValue Loader::debugEnableException(const DebugCall &c)
{
    c.debugger->setExceptionEnabled(c.text(0), c.has(1) && c.boolean(1));
    return ESValue();
}

// ---- Running ----------------------------------------------------------------------------------
// Each returns once the program runs, not when it stops again: a script or the prompt goes on
// meanwhile (wait, breaknow).

ESValue Loader::debugStepInto(const DebugCall &c)
{
    SymbolicDebuggerInterface *d = c.debugger;
    stopped = false;
    startReturning([&] { d->stepinto(!sourceMode); });
    return ESValue();
}

ESValue Loader::debugStepOver(const DebugCall &c)
{
    SymbolicDebuggerInterface *d = c.debugger;
    stopped = false;
    startReturning([&] { d->stepover(!sourceMode); });
    return ESValue();
}

ESValue Loader::debugGo(const DebugCall &c)
{
    SymbolicDebuggerInterface *d = c.debugger;
    stopped = false;
    startReturning([&] { d->go(); });
    return ESValue();
}

ESValue Loader::debugStepOut(const DebugCall &c)
{
    SymbolicDebuggerInterface *d = c.debugger;
    stopped = false;
    startReturning([&, frame = d->getFrame(1)] { d->stepout(frame); });
    return ESValue();
}

ESValue Loader::debugWait(const DebugCall &c)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 ms = c.has(0) ? c.i32(0) : 0;
    if (host)
        host->pauseAfter(ms);
    while (!stopped && timer.elapsed() < ms && host)
        host->poll();
    if (host)
        host->pauseAfter(-1);
    unsigned n = 0;
    if (stopped) {
        const auto matched = c.debugger->lastMatchedBreakpoints();
        if (!matched.empty())
            if (bpInfo *info = findBreakpoint(*matched.begin()))
                n = info->number;
    }
    return ESValue::fromNumber(n);
}

ESValue Loader::debugStopped(const DebugCall &)
{
    return ESValue::fromBool(stopped);
}

ESValue Loader::debugQuit(const DebugCall &)
{
    if (host)
        host->quit();
    return ESValue();
}

// ---- Values -----------------------------------------------------------------------------------

ESValue Loader::debugEvaluate(const DebugCall &c)
{
    // Numbers, booleans and strings as such, structures as objects, arrays as arrays.
    JavaScriptVariableView view;
    view.init(c.context);
    evaluateIntoView(c.debugger, here(), c.text(0), view);
    return view.getESValue();
}

ESValue Loader::debugPrint(const DebugCall &c)
{
    int radix = printRadix;
    bool strings = printStringPointers;
    QByteArray floatFormat = printFloatFormat;
    if (c.has(1)) {
        const QString fmt = c.text(1);
        for (const PrintFormat &f : printFormats) {
            if (fmt.size() == 1 && fmt.at(0) == QLatin1Char(f.letter)) {
                if (f.radix)
                    radix = f.radix;
                if (f.floatFormat)
                    floatFormat = f.floatFormat;
                if (f.strings >= 0)
                    strings = f.strings == 1;
            }
        }
    }
    TextVariableView view(unsigned(radix), unsigned(printArrayElements), false, false, true, strings,
                          floatFormat.constData(), true, false, false);
    evaluateIntoView(c.debugger, here(), c.text(0), view);
    show({view.text});
    return ESValue();
}

ESValue Loader::debugPrintLocals(const DebugCall &)
{
    show(printVariables(PrintLocals).split(QLatin1Char('\n')));
    return ESValue();
}

ESValue Loader::debugPrintGlobals(const DebugCall &)
{
    show(printVariables(PrintGlobals).split(QLatin1Char('\n')));
    return ESValue();
}

ESValue Loader::debugSetPrintRadix(const DebugCall &c)
{
    printRadix = c.i32(0);
    return ESValue();
}

ESValue Loader::debugSetPrintArray(const DebugCall &c)
{
    printArrayElements = c.i32(0);
    return ESValue();
}

ESValue Loader::debugSetPrintString(const DebugCall &c)
{
    printStringPointers = c.boolean(0);
    return ESValue();
}

ESValue Loader::debugEcho(const DebugCall &c)
{
    show({c.text(0)});
    return ESValue();
}

// ---- Where the program is ---------------------------------------------------------------------

ESValue Loader::debugWhere(const DebugCall &c)
{
    SymbolicDebuggerInterface *d = c.debugger;
    QStringList lines;
    for (int i = 0; i < d->numcalls(); ++i) {
        Frame *frame = d->getFrame(i);
        QString executable, functionName;
        Path file;
        int line = 0;
        unsigned pc = 0;
        d->locate(frame, executable, file, functionName, line, pc);
        QString entry = QStringLiteral("%1) ").arg(i);
        if (!functionName.isEmpty()) {
            TextVariableView params(unsigned(printRadix), unsigned(printArrayElements), false, true, true,
                                    printStringPointers, printFloatFormat.constData(), true, false, false);
            d->getParameters(frame, &params);
            entry += functionName + QLatin1Char('(') + params.text + QLatin1Char(')');
        } else {
            entry += QStringLiteral("???");
        }
        if (!file.isEmpty())
            entry += QLatin1Char('\t') + file.osPathQString() + QStringLiteral(":%1").arg(line);
        lines << entry;
    }
    show(lines);
    return ESValue();
}

ESValue Loader::debugLocate(const DebugCall &c)
{
    if (c.has(0)) {
        locate(unsigned(c.i32(0)));
    } else {
        c.debugger->locate();
        locate(0);
    }
    return ESValue();
}

ESValue Loader::debugLocatePC(const DebugCall &c)
{
    c.debugger->locate(unsigned(c.u32(0)));
    locate(0);
    return ESValue();
}

ESValue Loader::debugLocateRegisters(const DebugCall &c)
{
    int count = 0;
    std::uint32_t *words = c.context->toUint32Array(c.args[0], count);
    std::vector<unsigned> registers(words, words + count);
    registers.resize(std::max<size_t>(registers.size(), 100));
    c.debugger->locate(registers.data());
    locate(0);
    return ESValue();
}

ESValue Loader::debugDisassembly(const DebugCall &c)
{
    sourceMode = false;
    if (c.has(0))
        disassemblyShowSource = c.boolean(0);
    if (c.has(1))
        disassemblyShowLabels = c.boolean(1);
    if (c.has(2))
        disassemblyBytesBefore = unsigned(c.i32(2));
    if (c.has(3))
        disassemblyBytesAfter = unsigned(c.i32(3));
    locate(0);
    return ESValue();
}

ESValue Loader::debugSource(const DebugCall &c)
{
    sourceMode = true;
    if (c.has(0))
        sourceLinesBefore = c.i32(0);
    if (c.has(1))
        sourceLinesAfter = c.i32(1);
    locate(0);
    return ESValue();
}

ESValue Loader::debugGetFileName(const DebugCall &c)
{
    return c.context->mktext(locatedFile.osPathQString());
}

ESValue Loader::debugGetLineNumber(const DebugCall &)
{
    return ESValue::fromNumber(locatedLine);
}
