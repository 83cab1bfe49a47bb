// The ARM debugger's breakpoints: requests by source line and by expression turned into target
// breakpoints with their type word, links between the breakpoints of one request, the matched
// set, the lists the breakpoint dialogs show, and the execution counts and trace.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMBreakpoints.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMDwarfExpressionEvaluator.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/arm/ARMSymbolEvaluator.h"
#include "debugger/arm/SemihostingExit.h"
#include "debugger/dwarf/Dwarf.h"
#include "foundation/Release.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/gcclib.h"
#include "expr/DebugMarkerType.h"
#include "expr/Expression.h"
#include "foundation/HException.h"
#include "target/TargetReadCache.h"

#include <QRegularExpression>

#include <algorithm>
#include <list>
#include <memory>

namespace {

// The copies of the target's lists that the iterations walk: one iteration at a time in the
// whole program.
ARMTargetInterface::ExecutionCounts s_counts;
size_t s_countPosition = 0;
std::vector<unsigned> s_trace;
size_t s_tracePosition = 0;

ARMTargetInterface *requireTarget(ARMTargetInterface *target)
{
    if (!target)
        throw DebuggerBreakpointFailure("No target for breakpoint");
    return target;
}

// The entry addresses of the inlined instances of the named function, lowest first: where
// gdb plants them, the start of the instance's code (of its first non-empty range as listed;
// DW_AT_entry_pc can name an address where the instance has no code of its own).
std::vector<unsigned> inlinedEntries(DwarfFile *dwarf, const QString &name)
{
    std::vector<unsigned> out;
    if (!dwarf || name.isEmpty())
        return out;
    // As gdb takes a function's name: its scopes as written or a trailing part of them
    // ("Ring<int, 4>::push", "push"), spaces aside, any parameter list left out.
    auto squeeze = [](QString text) {
        text.remove(QLatin1Char(' '));
        return text;
    };
    const QString key = squeeze(gcclib::withoutParameters(name));
    auto named = [&](DwarfDebuggingInformationEntry *origin) {
        const QString qualified = squeeze(origin->qualifiedName());
        return qualified == key
               || (qualified.endsWith(key) && qualified.size() > key.size() + 2
                   && qualified.mid(qualified.size() - key.size() - 2, 2) == QLatin1String("::"));
    };
    constexpr int inlinedSubroutineTag = 0x1d;
    for (DwarfCompilationUnit *unit : dwarf->units) {
        if (!unit->getfirst())
            continue;
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            if (e->tag != inlinedSubroutineTag)
                continue;
            DwarfDebuggingInformationEntry *origin = e->getAbstractOrigin();
            if (!origin || origin == e || !named(origin))
                continue;
            std::vector<std::pair<unsigned, unsigned>> ranges;
            unsigned address = 0;
            if (dwarfRanges(e, ranges) && !ranges.empty())
                address = ranges.front().first;
            if (address)
                out.push_back(address + dwarf->loadOffset);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

bool ARMDebugger::isARMCodeAt(unsigned address)
{
    if (!ARMRegisters::m_ARMnotCM3)
        return false;
    if (ElfDwarfFile *file = getElfDwarfFile(address); file && file->elfFile) {
        std::vector<ElfSymbol *> symbols;
        file->elfFile->findSymbols(address, symbols);
        for (ElfSymbol *symbol : symbols)
            if (auto *arm = dynamic_cast<ARMElfSymbol *>(symbol); arm && arm->kind != ARMElfSymbol::Other)
                return arm->kind == ARMElfSymbol::ARMCode;
    }
    return m_disassemblyMode == 1;
}

DebuggerBreakpoint *ARMDebugger::createBreakpoint(bool useSymbolType, breakType type, unsigned address, int size,
                                                  unsigned value, unsigned valueMask, bool temporary, int count,
                                                  bool hardware, const QString &action)
{
    ARMTargetInterface *target = requireTarget(armTarget());
    if (useSymbolType) {
        if (ElfDwarfFile *file = getElfDwarfFile(address); file && file->elfFile) {
            std::vector<ElfSymbol *> symbols;
            file->elfFile->findSymbols(address, symbols);
            for (ElfSymbol *symbol : symbols) {
                if (symbol->value() != address)
                    continue;
                const unsigned symbolType = symbol->entry->st_info & 0xF;
                if (symbolType == Elf::STT_FUNC || symbolType == 13) {
                    type = Execute;
                    size = 1;
                    break;
                }
                if (symbolType == Elf::STT_OBJECT) {
                    type = Write;
                    break;
                }
            }
        }
    }
    unsigned flags = temporary ? unsigned(ARMTargetInterface::BreakTemporary) : 0u;
    switch (type) {
    case Execute: {
        bool permanent = false;
        if (!hardware && size <= 1)
            hardware = target->hardwareBreakpointTypeRequired(address, true, permanent);
        else
            hardware = true;
        if (isARMCodeAt(address))
            flags |= ARMTargetInterface::BreakARMInstruction;
        if (permanent)
            flags |= ARMTargetInterface::BreakPermanent;
        flags |= ARMTargetInterface::BreakExecution;
        break;
    }
    case Write:
        flags |= ARMTargetInterface::BreakDataWrite;
        hardware = true;
        break;
    case Read:
        flags |= ARMTargetInterface::BreakDataRead;
        hardware = true;
        break;
    default:
        throw DebuggerBreakpointFailure("Unsupported breakpoint type");
    }
    if (action == QLatin1String("Set Chain"))
        flags |= 0x080;
    else if (action == QLatin1String("Stop (When Chain Set)"))
        flags |= 0x100;
    else if (action == QLatin1String("Trace"))
        flags |= 0x200;
    return addTargetBreakpoint(address, unsigned(size), value, valueMask, count, flags, hardware);
}

namespace {

bool shortOfUnits(const DebuggerBreakpointFailure &failure)
{
    return failure.message().startsWith(QLatin1String("no hardware breakpoint left"));
}

} // namespace

ARMBreakpoint *ARMDebugger::addTargetBreakpoint(unsigned address, unsigned size, unsigned value, unsigned mask,
                                                int count, unsigned flags, bool hardware)
{
    ARMTargetInterface *target = requireTarget(armTarget());
    QString shortage;
    try {
        ARMBreakpoint *made = target->addBreakpoint(address, size, value, mask, count, flags, hardware);
        // The catch waiting since a step lent its unit: planted now where a unit is left, else
        // the user's breakpoints hold them all and the next run will not catch the exit.
        if (!(flags & ARMTargetInterface::BreakTemporary) && m_swiExitCatchWanted && !m_swiExitCatch) {
            try {
                if (!plantSWIExitCatch(&shortage) && !shortage.isEmpty())
                    warnExitNotCaught(shortage);
            } catch (const HException &) {
            }
        }
        return made;
    } catch (const DebuggerBreakpointFailure &failure) {
        if (!shortOfUnits(failure) || !m_swiExitCatch)
            throw;
        shortage = failure.message();
    }
    // The exit catch gives its unit up; it waits for a free one (plantSWIExitCatch).
    DebuggerBreakpoint *lent = m_swiExitCatch;
    m_swiExitCatch = nullptr;
    target->removeBreakpoint(static_cast<ARMBreakpoint *>(lent));
    ARMBreakpoint *made = target->addBreakpoint(address, size, value, mask, count, flags, hardware);
    // A step's breakpoints lend the unit for the step alone; the user's keep it.
    if (!(flags & ARMTargetInterface::BreakTemporary))
        warnExitNotCaught(shortage);
    return made;
}

void ARMDebugger::warnExitNotCaught(const QString &shortage)
{
    if (m_exitCatchWarned || !m_swiExitCatchWanted)
        return;
    m_exitCatchWarned = true;
    const QRegularExpressionMatch inUse = QRegularExpression(QStringLiteral("(\\d+) in use")).match(shortage);
    const int units = inUse.hasMatch() ? inUse.captured(1).toInt() : 0;
    const QString taken = units == 2   ? QStringLiteral("both hardware breakpoints")
                          : units > 0 ? QStringLiteral("all %1 hardware breakpoints").arg(units)
                                      : QStringLiteral("every hardware breakpoint");
    helperFunctions->debuggerMessageBox(
        2, QString::fromUtf8(Get_OMBREL_BRANDING()), QStringLiteral("Debugger warning"),
        QStringLiteral("The program's exit will not be caught while breakpoints take %1: remove one to catch it")
            .arg(taken));
}

bool ARMDebugger::catchSWIExit()
{
    m_swiExitCatchWanted = true;
    m_exitCatchWarned = false;
    try {
        plantSWIExitCatch();
    } catch (const HException &) {
        m_swiExitCatchWanted = false;
        throw;
    }
    return true;
}

bool ARMDebugger::plantSWIExitCatch(QString *shortage)
{
    if (!m_swiExitCatchWanted || m_swiExitCatch)
        return m_swiExitCatch != nullptr;
    ARMTargetInterface *target = requireTarget(armTarget());
    // A software breakpoint where the vector lies in RAM (the memory map's choice), else a
    // hardware unit; never one another breakpoint holds.
    bool permanent = false;
    const bool hardware = target->hardwareBreakpointTypeRequired(semihosting::kSWIVector, true, permanent) || permanent;
    unsigned flags = ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction;
    ARMBreakpoint *made = nullptr;
    try {
        made = target->addBreakpoint(semihosting::kSWIVector, 1, 0, 0xFFFFFFFF, 0, flags, hardware);
    } catch (const DebuggerBreakpointFailure &failure) {
        if (!shortOfUnits(failure))
            throw;
        if (shortage)
            *shortage = failure.message();
        return false;
    }
    made->visible = false;
    m_swiExitCatch = made;
    m_exitCatchWarned = false;
    return true;
}

bool ARMDebugger::lineBreakAddresses(const QString &executable, const Path &file, int line,
                                     std::vector<unsigned long> &addresses)
{
    // Rows that begin no statement (is_stmt clear: code of the line moved among other lines')
    // take no breakpoint; a line without a statement row moves on to the next line that has
    // one (gdb's rule).
    std::vector<unsigned long> rows;
    if (!mapBreakpointLine(executable, file, line, rows))
        return false;
    // One location per function holding the line, at its lowest address (gdb's rule): a line's
    // other rows (a loop's test, the code after a call) would stop it again inside the line.
    std::sort(rows.begin(), rows.end());
    // At a function's entry (its opening line, or a line before it moved there) the breakpoint
    // goes past the prologue, as a function breakpoint does (gdb's rule).
    {
        for (unsigned long &address : rows) {
            ElfDwarfFile *elf = getElfDwarfFile(unsigned(address));
            unsigned start = 0, end = 0;
            if (elf && elf->dwarfFile && elf->dwarfFile->getFunctionRange(unsigned(address), start, end)
                && start + elf->dwarfFile->loadOffset == unsigned(address))
                address = elf->dwarfFile->functionBreakAddress(unsigned(address));
        }
    }
    // A function is each inlined instance on its own (a template member inlined for two
    // instantiations, an inline function called twice), as gdb plants a location in each.
    addresses.clear();
    std::vector<std::pair<std::pair<unsigned, unsigned>, DwarfDebuggingInformationEntry *>> functions;
    for (unsigned long address : rows) {
        ElfDwarfFile *elf = getElfDwarfFile(unsigned(address));
        DwarfFile *dwarf = elf ? elf->dwarfFile : nullptr;
        unsigned start = 0, end = 0;
        if (!dwarf || !dwarf->getFunctionRange(unsigned(address), start, end)) {
            addresses.push_back(address);
            continue;
        }
        DwarfLocator locator(dwarf);
        DwarfDebuggingInformationEntry *instance =
            locator.locate(unsigned(address)) ? locator.function : nullptr;
        const auto key = std::make_pair(std::make_pair(start, end), instance);
        if (std::find(functions.begin(), functions.end(), key) != functions.end())
            continue;
        functions.push_back(key);
        addresses.push_back(address);
    }
    return true;
}

DebuggerBreakpoint *ARMDebugger::setBreakpoint(const QString &executable, const Path &file, int line, int count,
                                               bool hardware, bool temporary, const QString &action, const QString &)
{
    std::vector<unsigned long> addresses;
    if (!lineBreakAddresses(executable, file, line, addresses))
        throw DebuggerBreakpointFailure("No code for breakpoint");
    ARMBreakpoint *last = nullptr;
    try {
        for (unsigned long address : addresses) {
            auto *made = static_cast<ARMBreakpoint *>(createBreakpoint(false, Execute, unsigned(address), 1, 0,
                                                                       0xFFFFFFFF, temporary, count, hardware, action));
            made->older = last;
            if (last)
                last->newer = made;
            last = made;
        }
    } catch (const DebuggerBreakpointFailure &) {
        // Only the locations made for this request go: a null breakpoint would clear them
        // all, the user's among them.
        if (last)
            clearBreakpoint(last);
        throw;
    }
    return last;
}

DebuggerBreakpoint *ARMDebugger::setBreakpoint(const ExpressionContext &context, const QString &expression,
                                               const QString &trigger, int count, bool hardware, bool temporary,
                                               const QString &action, const QString &)
{
    return plantBreakpoint(planBreakpoint(context, expression, trigger), count, hardware, temporary, action);
}

SymbolicDebuggerInterface::BreakpointPlan ARMDebugger::planBreakpoint(const ExpressionContext &context,
                                                                      const QString &expression,
                                                                      const QString &trigger)
{
    noteEvaluation();
    BreakpointPlan plan;
    std::list<BreakpointExpression *> conditions;
    struct Discard {
        std::list<BreakpointExpression *> &list;
        ~Discard()
        {
            for (BreakpointExpression *c : list)
                delete c;
        }
    } discard{conditions};

    // A symbol's own name is its range, unless a frame and a source position scope the names.
    bool function = false; // a function's own code, where its breakpoint goes past the prologue
    unsigned functionStop = 0;
    if (!(context.frame && !context.file.isEmpty()) && !m_files.empty()) {
        ElfDwarfFile *file = getElfDwarfFile(context.executable);
        if (file && file->elfFile) {
            ElfSymbol *symbol = file->elfFile->findSymbol(expression.toUtf8().constData());
            // C++ scopes as written, or a C++ function by its bare name (its symbol is mangled:
            // gdb's "break scale" finds "scale(int&, int)").
            if (!symbol)
                symbol = file->elfFile->findQualifiedFunction(expression);
            if (symbol) {
                auto *condition = new BreakpointExpression;
                condition->address = symbol->value();
                // An assembler's label has no size (a global without .type and .size): its
                // address alone, as gdb breaks there; an empty range would never stop.
                condition->size = symbol->entry->st_size ? symbol->entry->st_size : 1;
                // A function stops past its prologue, where its arguments and locals are read
                // right and a step keeps to its frame (as gdb does).
                const unsigned type = symbol->entry->st_info & 0xF;
                if ((type == Elf::STT_FUNC || type == 13) && trigger.isEmpty()) {
                    const unsigned stop =
                        file->dwarfFile ? file->dwarfFile->functionBreakAddress(symbol->value()) : symbol->value();
                    if (stop != symbol->value()) {
                        condition->address = stop;
                        condition->size = 1;
                    }
                    function = true;
                    functionStop = stop;
                }
                conditions.push_back(condition);
            }
        }
    }
    // A function inlined where it is called stops at each of its inlined instances (as gdb
    // does), beside its out-of-line copy if there is one.
    std::vector<unsigned> inlined;
    if (trigger.isEmpty() && !(context.frame && !context.file.isEmpty()) && !m_files.empty()
        && (conditions.empty() || function))
        if (ElfDwarfFile *file = getElfDwarfFile(context.executable))
            inlined = inlinedEntries(file->dwarfFile, expression);
    if (!inlined.empty()) {
        if (function && std::find(inlined.begin(), inlined.end(), functionStop) == inlined.end()) {
            inlined.push_back(functionStop);
            std::sort(inlined.begin(), inlined.end());
        }
        for (unsigned address : inlined) {
            BreakpointPlace place;
            place.type = Execute;
            place.address = address;
            place.functionStop = function && address == functionStop;
            plan.places.push_back(place);
        }
        return plan;
    }
    if (conditions.empty()) {
        m_evaluator->frame = context.frame;
        m_evaluator->executable = context.executable;
        std::unique_ptr<Expression> tree;
        try {
            tree.reset(m_evaluator->parse(expression));
            if (!tree)
                throw DebuggerBreakpointFailure("Invalid expression");
            evaluateBreakpointExpression(tree.get(), conditions);
        } catch (const ParserException &e) {
            // A data breakpoint on an object the debugging information describes (a member, an
            // element, a variable in the frame's scope): the bytes that object occupies.
            if (trigger.isEmpty() || !dataObjectRange(context.frame, expression, conditions))
                throw DebuggerBreakpointFailure(e.getCause());
        }
    }

    bool useSymbolType = false;
    breakType type = Execute;
    if (trigger.isEmpty())
        useSymbolType = true;
    else if (trigger == QLatin1String("Read"))
        type = Read;
    else if (trigger == QLatin1String("Write"))
        type = Write;

    if (conditions.empty())
        return plan;
    const BreakpointExpression &condition = *conditions.front();
    unsigned mask;
    if (condition.comparison == 0)
        mask = condition.mask;
    else if (condition.comparison == 2)
        mask = ~condition.mask; // the target's value mask marks the bits to ignore
    else
        throw DebuggerBreakpointFailure("Unsupported breakpoint operation");
    BreakpointPlace place;
    place.useSymbolType = useSymbolType;
    place.type = type;
    place.address = condition.address;
    place.size = int(condition.size);
    place.value = condition.value;
    place.mask = mask;
    place.functionStop = function;
    plan.places.push_back(place);
    return plan;
}

DebuggerBreakpoint *ARMDebugger::plantBreakpoint(const BreakpointPlan &plan, int count, bool hardware, bool temporary,
                                                 const QString &action)
{
    if (plan.places.size() == 1) {
        const BreakpointPlace &place = plan.places.front();
        DebuggerBreakpoint *made = createBreakpoint(place.useSymbolType, breakType(place.type), place.address,
                                                    place.size, place.value, place.mask, temporary, count, hardware,
                                                    action);
        if (auto *arm = dynamic_cast<ARMBreakpoint *>(made))
            arm->functionStop = place.functionStop;
        return made;
    }
    ARMBreakpoint *last = nullptr;
    try {
        for (const BreakpointPlace &place : plan.places) {
            auto *made = static_cast<ARMBreakpoint *>(createBreakpoint(
                place.useSymbolType, breakType(place.type), place.address, place.size, place.value, place.mask,
                temporary, count, hardware, action));
            made->functionStop = place.functionStop;
            made->older = last;
            if (last)
                last->newer = made;
            last = made;
        }
    } catch (const DebuggerBreakpointFailure &) {
        // Only the locations made for this request go: a null breakpoint would clear them
        // all, the user's among them.
        if (last)
            clearBreakpoint(last);
        throw;
    }
    return last;
}

bool ARMDebugger::dataObjectRange(Frame *frame, const QString &expression, std::list<BreakpointExpression *> &ranges)
{
    unsigned address = 0, size = 0;
    try {
        const ExpressionType object = prepareEvaluator(frame)->parseAndEvaluate(expression);
        const auto *marker =
            object.getType() == ExpressionType::Marker ? dynamic_cast<const DebugMarkerType *>(object.getMarker()) : nullptr;
        // A bit field is watched through the bytes that hold it.
        if (!marker || marker->kind != memoryMarker || marker->size == 0)
            return false;
        address = marker->address();
        size = marker->size;
    } catch (const ParserException &) {
        return false;
    } catch (const TargetReadPending &) {
        // A read the worker has not made for this thread yet: asked again once it has.
        throw;
    } catch (const HException &) {
        return false;
    }
    auto *range = new BreakpointExpression;
    range->address = address;
    range->size = size;
    ranges.push_back(range);
    return true;
}

void ARMDebugger::clearBreakpoint(DebuggerBreakpoint *breakpoint)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    if (!breakpoint)
        m_swiExitCatchWanted = false;
    if (!breakpoint || breakpoint == m_swiExitCatch)
        m_swiExitCatch = nullptr;
    // Where the user's code breakpoints were, for a stop the core made there before they went.
    const auto remember = [this](ARMBreakpoint *b) {
        auto *ranged = dynamic_cast<ARMRangedBreakpoint *>(b);
        if (ranged && !b->isTemporary() && (b->m_flags & ARMTargetInterface::BreakExecution))
            m_removedSinceGo.insert(ranged->m_address);
    };
    if (!breakpoint) {
        for (ARMBreakpoint *b : target->allBreakpoints())
            remember(b);
        // The target's removeBreakpoints takes them out of the target but keeps them for the
        // next apply; clearing every breakpoint also deletes them, or they would still stop.
        target->removeBreakpoints();
        for (ARMBreakpoint *b : ARMBreakpoints::Set(target->allBreakpoints()))
            target->removeBreakpoint(b);
        // Deleted with them: a later breakpoint at a reused address must not inherit one.
        m_conditions.clear();
        return;
    }
    for (auto *b = static_cast<ARMBreakpoint *>(breakpoint); b;) {
        ARMBreakpoint *older = b->older;
        remember(b);
        m_conditions.erase(b);
        target->removeBreakpoint(b);
        b = older;
    }
}

void ARMDebugger::holdUntilHit(DebuggerBreakpoint *breakpoint)
{
    for (auto *b = static_cast<ARMBreakpoint *>(breakpoint); b; b = b->older)
        b->heldUntilHit = true;
}

namespace {

// The plain names an expression reads, in order: not a member's name after '.' or '->', not a
// register written with '@', not a type's name.
void conditionNames(const Expression *e, QStringList &out)
{
    if (!e)
        return;
    if (const auto *name = dynamic_cast<const IdentifierExpression *>(e)) {
        if (!out.contains(name->name()))
            out << name->name();
    } else if (const auto *dot = dynamic_cast<const DotExpression *>(e)) {
        conditionNames(dot->left(), out);
    } else if (const auto *binary = dynamic_cast<const BinaryExpression *>(e)) {
        conditionNames(binary->left(), out);
        conditionNames(binary->right(), out);
    } else if (const auto *unary = dynamic_cast<const UnaryExpression *>(e)) {
        conditionNames(unary->operand(), out);
    } else if (const auto *address = dynamic_cast<const AddressofExpression *>(e)) {
        conditionNames(address->operand(), out);
    } else if (const auto *size = dynamic_cast<const SizeofExpression *>(e)) {
        conditionNames(size->operand(), out);
    } else if (const auto *cast = dynamic_cast<const CastExpression *>(e)) {
        conditionNames(cast->operand(), out);
    } else if (const auto *choice = dynamic_cast<const ConditionalExpression *>(e)) {
        conditionNames(choice->condition(), out);
        conditionNames(choice->then(), out);
        conditionNames(choice->otherwise(), out);
    } else if (const auto *call = dynamic_cast<const CallExpression *>(e)) {
        conditionNames(call->function(), out);
        for (const ExpressionPtr &argument : call->arguments())
            conditionNames(argument.get(), out);
    }
}

} // namespace

QString ARMDebugger::unknownConditionName(const std::vector<std::pair<unsigned, bool>> &locations,
                                          const Expression *condition)
{
    if (m_files.empty() || locations.empty())
        return QString();
    QStringList names;
    conditionNames(condition, names);
    if (names.isEmpty())
        return QString();
    // The first name the scope at the address does not know; empty when each is known. The
    // scope is the innermost function there, inlined or not, as at a stop there; at a function
    // breakpoint's own location the function's, whatever is inlined from there on.
    auto unknownAt = [&](unsigned address, bool functionStop) {
        ElfDwarfFile *file = getElfDwarfFile(address);
        if (!file)
            file = m_files.front();
        ARMDwarfExpressionEvaluator &scope = *m_dwarfEvaluator;
        scope.frame = nullptr;
        scope.setDebuggingInformation(file);
        scope.lineAddressKnown = true;
        scope.lineAddress = address;
        QString executable, function;
        int line = 0;
        bool thumb = false;
        scope.line = locate2(address, thumb, executable, scope.sourceFile, function, line) ? unsigned(line) : 0;
        if (!scope.line)
            scope.sourceFile = Path();
        scope.lineInlineDepth = 0;
        if (functionStop && file->dwarfFile) {
            DwarfLocator locator(file->dwarfFile);
            locator.locate(address);
            scope.lineInlineDepth = int(locator.inlined.size());
        }
        QString missing;
        for (const QString &name : names) {
            const QByteArray name8 = name.toLatin1();
            bool known = false;
            try {
                known = scope.knowsIdentifier(name8.constData());
            } catch (const ParserException &) {
            } catch (const HException &) {
            }
            if (!known) {
                missing = name;
                break;
            }
        }
        scope.lineAddressKnown = false;
        scope.lineInlineDepth = 0;
        return missing;
    };
    // A source line or function with several locations refuses a name only when none of them
    // knows it (gdb's rule).
    QString first;
    for (const auto &[address, functionStop] : locations) {
        const QString missing = unknownAt(address, functionStop);
        if (missing.isEmpty())
            return QString();
        if (first.isEmpty())
            first = missing;
    }
    return first;
}

QString ARMDebugger::unknownConditionName(DebuggerBreakpoint *breakpoint, const Expression *condition)
{
    // A data breakpoint stops wherever the data is reached: its names are the stopped frame's,
    // looked up at each hit.
    std::vector<std::pair<unsigned, bool>> locations;
    for (auto *b = static_cast<ARMBreakpoint *>(breakpoint); b; b = b->older) {
        auto *ranged = dynamic_cast<ARMRangedBreakpoint *>(b);
        if (!ranged || (b->m_flags & (ARMTargetInterface::BreakDataRead | ARMTargetInterface::BreakDataWrite)))
            return QString();
        locations.emplace_back(ranged->m_address, b->functionStop);
    }
    return unknownConditionName(locations, condition);
}

QString ARMDebugger::conditionError(const QString &condition,
                                   const std::function<bool(std::vector<std::pair<unsigned, bool>> &)> &locate)
{
    const QString text = condition.trimmed();
    if (text.isEmpty())
        return QString();
    noteEvaluation();
    QString unknown;
    try {
        std::unique_ptr<Expression> parsed(m_dwarfEvaluator->parse(text));
        std::vector<std::pair<unsigned, bool>> locations;
        if (locate(locations))
            unknown = unknownConditionName(locations, parsed.get());
    } catch (const ParserException &e) {
        return QStringLiteral("Error in the breakpoint condition \"%1\": %2").arg(text, e.getCause());
    }
    if (unknown.isEmpty())
        return QString();
    return QStringLiteral("Error in the breakpoint condition \"%1\": No symbol \"%2\" in current context.").arg(text, unknown);
}

QString ARMDebugger::breakpointConditionError(const QString &executable, const Path &file, int line,
                                              const QString &condition)
{
    return conditionError(condition, [&](std::vector<std::pair<unsigned, bool>> &locations) {
        // A line without code is the breakpoint's own refusal, said when it is set.
        std::vector<unsigned long> addresses;
        if (m_files.empty() || !lineBreakAddresses(executable, file, line, addresses))
            return false;
        for (unsigned long address : addresses)
            locations.emplace_back(unsigned(address), false);
        return true;
    });
}

QString ARMDebugger::breakpointConditionError(const BreakpointPlan &plan, const QString &condition)
{
    return conditionError(condition, [&](std::vector<std::pair<unsigned, bool>> &locations) {
        // The code places only: an object's own symbol (a variable named without a trigger)
        // makes a data breakpoint, whose names are the stopped frame's.
        for (const BreakpointPlace &place : plan.places) {
            QString executable;
            Path file;
            if (place.type != Execute || (place.useSymbolType && getAddressLine(place.address, executable, file) < 0))
                return false;
            locations.emplace_back(place.address, place.functionStop);
        }
        return true;
    });
}

void ARMDebugger::setBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &condition)
{
    const QString text = condition.trimmed();
    if (!text.isEmpty()) {
        noteEvaluation();
        // Refused before anything changes when it does not parse, or (with the program's
        // symbols) when it names what the breakpoint's place does not know, in gdb's words.
        // Without symbols, names are looked up at each hit, in the stopped frame.
        QString unknown;
        try {
            std::unique_ptr<Expression> parsed(m_dwarfEvaluator->parse(text));
            unknown = unknownConditionName(breakpoint, parsed.get());
        } catch (const ParserException &e) {
            throw DebuggerBreakpointFailure(QStringLiteral("Error in the breakpoint condition \"%1\": %2").arg(text, e.getCause()));
        }
        if (!unknown.isEmpty())
            throw DebuggerBreakpointFailure(QStringLiteral("Error in the breakpoint condition \"%1\": No symbol \"%2\" in current context.")
                                                .arg(text, unknown));
    }
    keepBreakpointCondition(breakpoint, text);
}

void ARMDebugger::setCheckedBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &condition)
{
    keepBreakpointCondition(breakpoint, condition.trimmed());
}

void ARMDebugger::keepBreakpointCondition(DebuggerBreakpoint *breakpoint, const QString &text)
{
    for (auto *b = static_cast<ARMBreakpoint *>(breakpoint); b; b = b->older) {
        const auto it = m_conditions.find(b);
        if (text.isEmpty()) {
            if (it != m_conditions.end()) {
                // The target counts again, from the start.
                b->setCount(it->second.countReload);
                m_conditions.erase(it);
            }
        } else if (it != m_conditions.end()) {
            it->second.text = text;
        } else {
            m_conditions[b] = BreakpointCondition{text, b->m_countReload};
            b->m_count = b->m_countReload;
            b->m_countReload = 0;
        }
    }
}

QString ARMDebugger::breakpointCondition(DebuggerBreakpoint *breakpoint) const
{
    const auto it = m_conditions.find(breakpoint);
    return it == m_conditions.end() ? QString() : it->second.text;
}

bool ARMDebugger::conditionsDeclineStop(unsigned pc)
{
    const std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> conditional = conditionalStop(pc);
    return !conditional.empty() && conditionsDecline(conditional);
}

std::vector<std::pair<ARMBreakpoint *, ARMDebugger::BreakpointCondition *>> ARMDebugger::conditionalStop(unsigned pc)
{
    ARMTargetInterface *target = armTarget();
    if (!target || m_stopRequested)
        return {};
    // A temporary breakpoint here (a step's, run to main's) makes the stop whatever the user's
    // conditions say. A hit in a call that a step goes over or out of is let go on as gdb does
    // when the condition is false: the step's own breakpoints stay planted.
    for (ARMBreakpoint *b : target->allBreakpoints())
        if (b->isTemporary() && b->isInRange(pc))
            return {};
    std::vector<ARMBreakpoint *> judging(target->matchedBreakpoints().begin(), target->matchedBreakpoints().end());
    // A stop the core made at a breakpoint taken out since (its condition typed again while the
    // program ran) is judged by the breakpoints there now, by their conditions.
    if (judging.empty() && m_removedSinceGo.count(pc))
        for (ARMBreakpoint *b : target->allBreakpoints())
            if (b->isInRange(pc) && (b->m_flags & ARMTargetInterface::BreakExecution))
                judging.push_back(b);
    std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> conditional;
    for (ARMBreakpoint *b : judging) {
        const auto it = m_conditions.find(b);
        if (it == m_conditions.end())
            return {}; // a breakpoint without a condition stops the program
        conditional.emplace_back(b, &it->second);
    }
    return conditional;
}

bool ARMDebugger::conditionsDecline(const std::vector<std::pair<ARMBreakpoint *, BreakpointCondition *>> &conditional)
{
    noteEvaluation();
    // Evaluated in the stopped frame, as gdb does: the stop stands when one holds (and its
    // ignore count, counted over the hits where it holds, has run out), or cannot be evaluated.
    // Every condition is evaluated before any count is counted: a read of the target that is
    // not made yet (TargetReadPending) goes out of here with nothing changed.
    locate();
    std::vector<bool> holds;
    for (const auto &[b, condition] : conditional) {
        ExpressionType value;
        QString error;
        try {
            value = prepareEvaluator(getFrame(0))->parseAndEvaluate(condition->text);
            value.evaluate();
            if (value.getType() == ExpressionType::None)
                error = QStringLiteral("Expression has no value.");
        } catch (const TargetReadPending &) {
            throw;
        } catch (const ParserException &e) {
            error = e.getCause();
        } catch (const HException &e) {
            error = e.message().isEmpty() ? QStringLiteral("Cannot evaluate the expression.") : e.message();
        }
        if (!error.isEmpty()) {
            m_evaluationError = error;
            helperFunctions->debuggerMessageBox(2, QString::fromUtf8(Get_OMBREL_BRANDING()),
                                                QStringLiteral("Debugger warning"),
                                                QStringLiteral("Error in testing the breakpoint condition \"%1\": %2")
                                                    .arg(condition->text, error));
            return false;
        }
        bool truth = true;
        switch (value.getType()) {
        case ExpressionType::Boolean: truth = value.getBoolean(); break;
        case ExpressionType::Integer:
        case ExpressionType::UInteger: truth = value.getUInteger() != 0; break;
        case ExpressionType::Floating: truth = value.getFloating() != 0.0; break;
        default: break; // an object or a text: as gdb, the stop stands
        }
        holds.push_back(truth);
    }
    bool stands = false;
    for (std::size_t i = 0; i < conditional.size(); ++i) {
        if (!holds[i])
            continue;
        ARMBreakpoint *b = conditional[i].first;
        const BreakpointCondition *condition = conditional[i].second;
        // The ignore count as the target keeps it: N hits ignored, the next stops, the count
        // reloads.
        if (condition->countReload != 0) {
            if (b->m_count != 0) {
                --b->m_count;
                continue;
            }
            b->m_count = condition->countReload;
        }
        stands = true;
    }
    return !stands;
}

bool ARMDebugger::canBreakAt(const QString &executable, const Path &file, int line, DebuggerBreakpoint *&existing)
{
    unsigned address = 0;
    if (!getAddress(executable, file, line, address))
        return false;
    // The user's breakpoint at the address: the debugger's own (the debug I/O wait, the start's
    // stop) are not shown, and a user's breakpoint on the same address is found past them.
    existing = nullptr;
    if (ARMTargetInterface *target = armTarget())
        for (ARMBreakpoint *b : target->allBreakpoints())
            if (!b->isTemporary() && b->isVisible() && b->isInRange(address)) {
                existing = b;
                break;
            }
    return true;
}

std::set<DebuggerBreakpoint *> ARMDebugger::lastMatchedBreakpoints()
{
    m_lastMatched.clear();
    if (ARMTargetInterface *target = armTarget()) {
        for (ARMBreakpoint *b : target->matchedBreakpoints()) {
            while (b->newer)
                b = b->newer;
            m_lastMatched.insert(b);
        }
    }
    return m_lastMatched;
}

QStringList ARMDebugger::getBreakTriggers()
{
    return {QStringLiteral("Execute"), QStringLiteral("Read"), QStringLiteral("Write")};
}

QStringList ARMDebugger::getBreakActions()
{
    QStringList actions{QStringLiteral("Stop")};
    ARMTargetInterface *target = armTarget();
    if (target && target->hasTracepoints())
        actions << QStringLiteral("Trace");
    if (target && target->hasChainedBreakPointPair())
        actions << QStringLiteral("Set Chain") << QStringLiteral("Stop (When Chain Set)");
    return actions;
}

QStringList ARMDebugger::getHardwareBreakPoints(const QString &action)
{
    ARMTargetInterface *target = armTarget();
    if (action == QLatin1String("Trace") && target && target->hasTracepoints()) {
        QStringList names;
        for (int i = 0; i < target->getNumTracepoints(); ++i)
            names << QString::fromUtf8(target->getTracepointName(i));
        return names;
    }
    return {QStringLiteral("Any")};
}

QString ARMDebugger::instructionText(unsigned address)
{
    const unsigned at = address & ~1u;
    const bool thumb = address & 1;
    ElfDwarfFile *file = getElfDwarfFile(at);
    if (!file || !file->elfFile || !file->elfFile->findProgram(at))
        return QString();
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!file->elfFile->getDataEx(at, 4, false, bytes, 0))
        return QString();
    const bool little = file->elfFile->endian() == Endian::Little;
    const auto half = [&](int i) {
        return little ? unsigned(bytes[i] | bytes[i + 1] << 8) : unsigned(bytes[i] << 8 | bytes[i + 1]);
    };
    ARMDisassembler disassembler(m_architecture ? m_architecture : ARMRegisters::m_ARMnotCM3 ? ARM::v5TE : ARM::v7M,
                                 m_coreType);
    char text[ARMInstructionSetDisassembler::kLineSize] = {};
    bool wide = false;
    if (!thumb) {
        const unsigned word = little ? half(0) | half(2) << 16 : half(0) << 16 | half(2);
        disassembler.disassemble(true, at, word, text, wide);
    } else {
        disassembler.disassemble(false, at, half(0), text, wide);
        if (wide)
            disassembler.disassemble(false, at + 2, half(2), text, wide);
    }
    return QString::fromLatin1(text).trimmed();
}

void ARMDebugger::iterateExecutionCount()
{
    ARMTargetInterface *target = armTarget();
    s_counts = target ? target->getCounts() : ARMTargetInterface::ExecutionCounts{};
    s_countPosition = 0;
}

bool ARMDebugger::getExecutionCount(unsigned &address, unsigned &count, unsigned &extra, QString &text)
{
    if (s_countPosition >= s_counts.size())
        return false;
    const auto &entry = s_counts[s_countPosition++];
    address = entry.first;
    count = entry.second;
    extra = 0;
    text = instructionText(address);
    return true;
}

void ARMDebugger::setTraceEnabled(bool on)
{
    if (ARMTargetInterface *target = armTarget())
        target->setTraceEnabled(on);
}

bool ARMDebugger::getTraceEnabled()
{
    ARMTargetInterface *target = armTarget();
    return target && target->getTraceEnabled();
}

void ARMDebugger::iterateTrace()
{
    ARMTargetInterface *target = armTarget();
    s_trace = target ? target->getTrace() : std::vector<unsigned>{};
    s_tracePosition = 0;
}

bool ARMDebugger::getTrace(unsigned &address, unsigned &, QString &text)
{
    if (s_tracePosition >= s_trace.size())
        return false;
    address = s_trace[s_tracePosition++];
    text = address == 0xFFFFFFFF ? QStringLiteral("***Invalid PC****") : instructionText(address);
    return true;
}
