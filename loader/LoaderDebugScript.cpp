// The methods of the script object "Debug" as the loader carries them out on the debugger.
#include "loader/Loader.h"

#include "debugger/ARMDebugger.h"
#include "debugger/JavaScriptVariableView.h"
#include "debugger/TextVariableView.h"
#include "expr/ExpressionType.h"
#include "expr/ParserException.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESObject.h"
#include "target/DebuggerBreakpoint.h"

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

// Methods that need a stopped target, and the one that needs it running.
bool needsStopped(int s)
{
    switch (s) {
    case StepInto: case StepOver: case Go: case StepOut: case Evaluate: case Print: case Where: case Locate:
    case LocatePC: case LocateRegisters: case Disassembly: case Source: case GetFileName: case GetLineNumber:
        return true;
    default:
        return false;
    }
}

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
// plain value, added as one row. False when the expression has no value.
bool evaluateIntoView(SymbolicDebuggerInterface *debugger, const ExpressionContext &where, const QString &expression,
                      VariableListBuilder &view)
{
    if (debugger->evaluateExpression(where, expression, expression, &view))
        return true;
    ExpressionType value;
    if (!evaluateInFrame(debugger, where.frame, expression, value) && !debugger->evaluateExpression(where, expression, value))
        return false;
    view.addPrimitive(QString(), expression, value, QString(), nullptr);
    return true;
}

} // namespace

void Loader::startReturning(const std::function<void()> &operation)
{
    if (host)
        host->startReturning(operation);
    else
        operation();
}

void Loader::checkStateForCommand(int signature)
{
    if (needsStopped(signature) && !stopped)
        throw HException("not stopped");
    if (signature == BreakNow && stopped)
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

void Loader::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
    const int signature = function->builtinId;
    try {
        checkStateForCommand(signature);
    } catch (const HException &e) {
        context->throwError(e.message()); // a script error of the calling script
    }
    SymbolicDebuggerInterface *d = dbg();
    auto has = [&](int i) { return argc > i && !args[i].isUndefined(); };
    auto text = [&](int i) { return context->toString(args[i]); };
    auto number = [&](int i) { return context->toInt32(args[i]); };
    // Where the expressions of the commands are evaluated: the current frame and source line.
    auto here = [&] {
        ExpressionContext where;
        where.frame = currentFrame;
        where.file = locatedFile;
        where.line = locatedLine;
        return where;
    };
    ESValue result;
    try {
        switch (signature) {
        case BreakExpr:
        case BreakLine: {
            const bool line = signature == BreakLine;
            const int o = line ? 2 : 1; // first optional argument
            const bool temporary = line && has(2) && context->toBoolean(args[2]);
            const int count = has(o + (line ? 1 : 0)) ? number(o + (line ? 1 : 0)) : 0;
            const bool hardware = has(o + (line ? 2 : 1)) && context->toBoolean(args[o + (line ? 2 : 1)]);
            DebuggerBreakpoint *bp;
            if (line) {
                // A relative name is the file in the current directory, as the user sees it.
                const Path file(QFileInfo(text(0)).absoluteFilePath());
                bp = d->setBreakpoint(QString(), file, number(1), count, hardware, temporary, QString(), QString());
            } else {
                bp = d->setBreakpoint(here(), text(0), QString(), count, hardware, false, QString(), QString());
            }
            if (!bp || temporary) {
                result = ESValue::fromNumber(0);
                break;
            }
            bpInfo *info = addBreakpoint(bp);
            info->isExpression = !line;
            info->text = line ? Path(QFileInfo(text(0)).absoluteFilePath()).osPathQString() : text(0);
            info->line = line ? number(1) : 0;
            result = ESValue::fromNumber(info->number);
            break;
        }
        case BreakNow:
            d->stop();
            if (host)
                host->breakRequested();
            break;
        case DeleteBreak: {
            const unsigned n = unsigned(number(0));
            for (qsizetype i = breakpoints.size() - 1; i >= 0; --i) {
                if (n == 0 || breakpoints[i]->number == n) {
                    d->clearBreakpoint(breakpoints[i]->breakpoint);
                    delete breakpoints.takeAt(i);
                }
            }
            break;
        }
        case ShowBreak: {
            const unsigned n = has(0) ? unsigned(number(0)) : 0;
            QStringList lines;
            for (bpInfo *info : std::as_const(breakpoints)) {
                if (n != 0 && info->number != n)
                    continue;
                QString line = QStringLiteral("%1) %2").arg(info->number).arg(info->text);
                if (!info->isExpression)
                    line += QStringLiteral(":%1").arg(info->line);
                lines << line + QLatin1Char(' ') + info->breakpoint->getDescription();
            }
            show(lines);
            break;
        }
        case ShowExceptions: {
            // The target's class by its number (the list of class names holds only that one),
            // each exception with the state the target's vector catch has now.
            QStringList lines;
            auto *arm = dynamic_cast<ARMDebugger *>(d);
            for (unsigned c = 0; c < 8; ++c) {
                if (!d->targetHasExceptionClass(c))
                    continue;
                for (const auto &type : d->getExceptionTypes(c)) {
                    const bool on = arm ? arm->exceptionEnabled(type.first) : type.second;
                    lines << type.first + (on ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
                }
            }
            show(lines);
            break;
        }
        case EnableException:
            d->setExceptionEnabled(text(0), has(1) && context->toBoolean(args[1]));
            break;
        // Each returns once the program runs, not when it stops again: a script or the prompt
        // goes on meanwhile (wait, breaknow).
        case StepInto:
            stopped = false;
            startReturning([&] { d->stepinto(!sourceMode); });
            break;
        case StepOver:
            stopped = false;
            startReturning([&] { d->stepover(!sourceMode); });
            break;
        case Go:
            stopped = false;
            startReturning([&] { d->go(); });
            break;
        case StepOut:
            stopped = false;
            startReturning([&, frame = d->getFrame(1)] { d->stepout(frame); });
            break;
        case Evaluate: {
            // Numbers, booleans and strings as such, structures as objects, arrays as arrays.
            JavaScriptVariableView view;
            view.init(context);
            if (!evaluateIntoView(d, here(), text(0), view))
                break;
            result = view.getESValue();
            break;
        }
        case Print: {
            int radix = printRadix;
            bool strings = printStringPointers;
            QByteArray floatFormat = printFloatFormat;
            if (has(1)) {
                const QString fmt = text(1);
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
            if (!evaluateIntoView(d, here(), text(0), view))
                break;
            show({view.text});
            break;
        }
        case PrintLocals:
        case PrintGlobals:
            show(printVariables(signature).split(QLatin1Char('\n')));
            break;
        case Wait: {
            QElapsedTimer timer;
            timer.start();
            const qint64 ms = has(0) ? number(0) : 0;
            if (host)
                host->pauseAfter(ms);
            while (!stopped && timer.elapsed() < ms && host)
                host->poll();
            if (host)
                host->pauseAfter(-1);
            unsigned n = 0;
            if (stopped) {
                const auto matched = d->lastMatchedBreakpoints();
                if (!matched.empty())
                    if (bpInfo *info = findBreakpoint(*matched.begin()))
                        n = info->number;
            }
            result = ESValue::fromNumber(n);
            break;
        }
        case Stopped:
            result = ESValue::fromBool(stopped);
            break;
        case Quit:
            if (host)
                host->quit();
            break;
        case Where: {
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
            break;
        }
        case Locate:
            if (has(0)) {
                locate(unsigned(number(0)));
            } else {
                d->locate();
                locate(0);
            }
            break;
        case LocatePC:
            d->locate(unsigned(context->toUint32(args[0])));
            locate(0);
            break;
        case LocateRegisters: {
            int count = 0;
            std::uint32_t *words = context->toUint32Array(args[0], count);
            std::vector<unsigned> registers(words, words + count);
            registers.resize(std::max<size_t>(registers.size(), 100));
            d->locate(registers.data());
            locate(0);
            break;
        }
        case Disassembly:
            sourceMode = false;
            if (has(0)) disassemblyShowSource = context->toBoolean(args[0]);
            if (has(1)) disassemblyShowLabels = context->toBoolean(args[1]);
            if (has(2)) disassemblyBytesBefore = unsigned(number(2));
            if (has(3)) disassemblyBytesAfter = unsigned(number(3));
            locate(0);
            break;
        case Source:
            sourceMode = true;
            if (has(0)) sourceLinesBefore = number(0);
            if (has(1)) sourceLinesAfter = number(1);
            locate(0);
            break;
        case GetFileName:
            result = context->mktext(locatedFile.osPathQString());
            break;
        case GetLineNumber:
            result = ESValue::fromNumber(locatedLine);
            break;
        case SetPrintRadix:
            printRadix = number(0);
            break;
        case SetPrintArray:
            printArrayElements = number(0);
            break;
        case SetPrintString:
            printStringPointers = context->toBoolean(args[0]);
            break;
        case Echo:
            show({text(0)});
            break;
        default:
            DebugScriptObjectClass::call(context, function, nullptr, argc, args);
            return;
        }
    } catch (ParserException &e) {
        show({e.getCause()});
        result = ESValue();
    } catch (const HException &e) {
        // A failed debugger operation is reported on the console and the method ends.
        show({e.message()});
        result = ESValue();
    } catch (const QString &message) {
        show({message});
        result = ESValue();
    }
    args[0] = result;
}
