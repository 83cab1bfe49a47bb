// The debugger's values: registers of a frame, memory and its dump, the variable lists of a
// frame's DWARF scope, and a number or register expression through the symbol evaluator.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMDwarfExpressionEvaluator.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/arm/ARMSymbolEvaluator.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/MemoryDump.h"
#include "expr/Endian.h"
#include "foundation/HException.h"
#include "target/TargetReadCache.h"

#include <atomic>
#include <memory>
#include <vector>

// Pads to eight digits, so 0x8000 is shown as 0x00008000.
QString ARMDebugger::formatPC(unsigned pc)
{
    return QString::asprintf("0x%08x", pc);
}

// Gives the address as a code symbol plus a byte offset: 0x8014 with a symbol at 0x8000 gives
// offset 20. Without a code symbol the name is empty and the offset 0.
void ARMDebugger::getAssemblyLocation(unsigned address, QString &name, unsigned &offset)
{
    name.clear();
    offset = 0;
    ElfDwarfFile *file = getElfDwarfFile(address);
    if (!file || !file->elfFile)
        return;
    std::vector<ElfSymbol *> symbols;
    file->elfFile->findSymbols(address, symbols);
    for (const ElfSymbol *symbol : symbols) {
        // Data and other symbols found at the address are passed over; among code symbols the
        // first in the order of findSymbols wins.
        if (isCodeSymbolType(symbol->entry->st_info & 0xF)) {
            name = symbol->name;
            offset = address - symbol->value();
            return;
        }
    }
}

// Moves the target's pc, with bit 0 cleared, so 0x8001 sets 0x8000. The frames still describe the
// old position, so locate must run after the change.
bool ARMDebugger::setDisassemblyExecution(unsigned address)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    target->registers2()->setPC(address & ~1u);
    locate();
    return true;
}

unsigned ARMDebugger::getRegisterNumber(const QString &name)
{
    return ARMRegisters::getRegisterIdentifier(name.toLatin1().constData());
}

namespace {

// The width of a memory-mapped register access: 4 bytes for size 0 or 4, else 1 or 2; 0 for a
// size the memory path does not read.
unsigned memoryRegisterWidth(unsigned size)
{
    // Sizes such as 3 or 8 give 0, which both callers refuse before they touch the target.
    return size == 0 || size == 4 ? 4 : size == 1 || size == 2 ? size : 0;
}

} // namespace

// The meaning of id depends on isRegister: a register number if true, a memory address if false.
// The size matters for memory alone. A null frame means frame 0, and value is left unset on
// failure.
bool ARMDebugger::getRegisterValue(Frame *frame, unsigned id, unsigned size, bool isRegister,
                                   unsigned long long &value)
{
    if (!isRegister) {
        // A memory-mapped register: one access of its width in the target's byte order.
        ARMTargetInterface *target = armTarget();
        const unsigned width = memoryRegisterWidth(size);
        if (!target || width == 0)
            return false;
        try {
            value = target->peekNumber(id, width);
        } catch (const HException &) {
            return false;
        }
        return true;
    }
    auto *armFrame = dynamic_cast<ARMFrame *>(frame ? frame : getFrame(0));
    if (!armFrame || !armFrame->registers() || id >= ARMRegisters::numberOfRegisterSlots)
        return false;
    // Registers 0 to 16 are asked of the frame, the higher slots of its register set. The check
    // above keeps id within the slots before it is cast.
    value = id <= 16 ? armFrame->getRegisterValue(id) : armFrame->registers()->getRegister(ARMRegisters::Register(id));
    return true;
}

// The counterpart of getRegisterValue, with the same meaning of id, the same default frame and the
// same split at 16. A register takes the value cut to unsigned; a memory write passes it on whole
// along with the width.
bool ARMDebugger::setRegisterValue(Frame *frame, unsigned id, unsigned size, unsigned long long value,
                                   bool isRegister)
{
    if (!isRegister) {
        ARMTargetInterface *target = armTarget();
        const unsigned width = memoryRegisterWidth(size);
        if (!target || width == 0)
            return false;
        try {
            target->pokeNumber(id, width, value);
        } catch (const HException &) {
            return false;
        }
        return true;
    }
    auto *armFrame = dynamic_cast<ARMFrame *>(frame ? frame : getFrame(0));
    if (!armFrame || !armFrame->registers() || id >= ARMRegisters::numberOfRegisterSlots)
        return false;
    if (id <= 16)
        armFrame->setRegisterValue(id, unsigned(value));
    else
        armFrame->registers()->setRegister(ARMRegisters::Register(id), unsigned(value));
    return true;
}

namespace {

// One watch serves the debuggers of the whole process. It is atomic so that it can be set on one
// thread while another evaluates; null means no watch.
std::atomic<void (*)()> evaluationWatch{nullptr};

} // namespace

void ARMDebugger::setEvaluationWatch(void (*watch)())
{
    evaluationWatch = watch;
}

void ARMDebugger::noteEvaluation()
{
    // The pointer is loaded once into a local, so the one tested is the one called even if
    // setEvaluationWatch changes it in between.
    if (void (*watch)() = evaluationWatch.load())
        watch();
}

// Points the shared DWARF evaluator at a frame, or at frame 0 for null, and returns it. The
// debugger keeps ownership, and the next call redirects the same object, so the result is to be
// used at once and not stored.
ARMDwarfExpressionEvaluator *ARMDebugger::prepareEvaluator(Frame *frameIn)
{
    // The evaluators are one per debugger, pointed at the frame and file of each evaluation:
    // one thread evaluates.
    noteEvaluation();
    auto *frame = dynamic_cast<ARMFrame *>(frameIn ? frameIn : getFrame(0));
    m_dwarfEvaluator->frame = frame;
    // What the previous evaluation left is cleared first; if the pc maps to no line, the line
    // stays 0.
    m_dwarfEvaluator->lineAddressKnown = false;
    m_dwarfEvaluator->sourceFile = Path();
    m_dwarfEvaluator->line = 0;
    ElfDwarfFile *file = frame && frame->registers() ? getElfDwarfFile(frame->registers()->getPC())
                                                     : (m_files.empty() ? nullptr : m_files.front());
    // A pc outside the loaded programs, or a missing frame, falls back to the front program, so
    // that its debug information can still serve the expression.
    if (!file && !m_files.empty())
        file = m_files.front();
    m_dwarfEvaluator->setDebuggingInformation(file);
    if (frame && frame->registers()) {
        QString executable, function;
        int line = 0;
        bool thumb = frame->registers()->inThumbState();
        // The source file and line found here go to the evaluator as its position; the function,
        // executable and thumb results are not used.
        if (locate2(frame->registers()->getPC(), thumb, executable, m_dwarfEvaluator->sourceFile, function, line))
            m_dwarfEvaluator->line = unsigned(line);
    }
    return m_dwarfEvaluator.get();
}

namespace {

// The expression's value through one of the evaluators; false when it does not parse, fails or
// has no value, with the reason in error.
template <class Evaluator>
bool evaluateWith(Evaluator &evaluator, const QString &expression, ExpressionType &value, QString &error)
{
    // The call to evaluate is inside the try as well, so a failure in fetching the value is
    // reported like a parse error. After a false result, value may already have been overwritten
    // and must not be used.
    try {
        value = evaluator.parseAndEvaluate(expression);
        value.evaluate();
        if (value.getType() != ExpressionType::None)
            return true;
        error = QStringLiteral("Expression has no value.");
    } catch (const ParserException &e) {
        error = e.getCause();
    } catch (const HException &e) {
        error = e.message();
    }
    // An exception may carry an empty text; the caller still gets a reason to show.
    if (error.isEmpty())
        error = QStringLiteral("Cannot evaluate the expression.");
    return false;
}

} // namespace

// The reason for a failure is kept in m_evaluationError. Success does not clear it, so it has
// meaning only right after a false result.
bool ARMDebugger::evaluateExpression(const ExpressionContext &context, const QString &expression,
                                     ExpressionType &value)
{
    // In the frame's DWARF scope first, as the views evaluate it (types, casts, a function as
    // its address); without debug information for the text, by the ELF symbols alone. The
    // reason told is the first one's: the symbols alone know less.
    QString first, second;
    if (evaluateWith(*prepareEvaluator(context.frame), expression, value, first))
        return true;
    // Both fields still hold the previous use's setting, so they must be set before this evaluator
    // runs.
    m_evaluator->frame = context.frame;
    m_evaluator->executable = context.executable;
    if (evaluateWith(*m_evaluator, expression, value, second))
        return true;
    m_evaluationError = first;
    return false;
}

// Formats the result into builder through the DWARF evaluator alone, without the fallback to ELF
// symbols that the other form has.
bool ARMDebugger::evaluateExpression(const ExpressionContext &context, const QString &name, const QString &expression,
                                     VariableListBuilder *builder)
{
    try {
        if (prepareEvaluator(context.frame)->formatExpression(name, expression, builder))
            return true;
        m_evaluationError = QStringLiteral("Cannot evaluate the expression.");
    } catch (const ParserException &e) {
        m_evaluationError = e.getCause();
    } catch (const HException &e) {
        m_evaluationError = e.message();
    }
    return false;
}

// Assigns a value to the variable that the expression names. An expression that yields no
// variable, such as 1+2, is ignored without a message. Nothing is caught here, so errors in
// parsing or storing reach the caller.
void ARMDebugger::setExpression(const ExpressionContext &context, const QString &expression,
                                const ExpressionType &value)
{
    if (expression.trimmed().isEmpty())
        return;
    ARMDwarfExpressionEvaluator *evaluator = prepareEvaluator(context.frame);
    const ExpressionType target = evaluator->parseAndEvaluate(expression);
    if (target.getType() != ExpressionType::Marker)
        return;
    auto *object = dynamic_cast<VarInfo *>(target.getMarker());
    if (!object)
        return;
    // A value that is itself an object (another variable) is stored by its value.
    ExpressionType plain = value;
    if (plain.getType() == ExpressionType::Marker && plain.getMarker())
        plain = plain.getMarker()->getValue();
    evaluator->updateVariable(object, plain);
}

// Evaluates in the frame's DWARF scope alone, with no second try by ELF symbols.
bool ARMDebugger::evaluateInFrame(Frame *frame, const QString &expression, ExpressionType &value)
{
    QString error;
    if (evaluateWith(*prepareEvaluator(frame), expression, value, error))
        return true;
    m_evaluationError = error;
    return false;
}

// This list and the two below differ in the scope passed to build. None of them catches
// exceptions, so the caller has to expect them.
void ARMDebugger::getParameters(Frame *frame, VariableListBuilder *builder)
{
    prepareEvaluator(frame)->build(DwarfExpressionEvaluator::Parameters, builder);
}

void ARMDebugger::getLocalVariables(Frame *frame, VariableListBuilder *builder)
{
    prepareEvaluator(frame)->build(DwarfExpressionEvaluator::Locals, builder);
}

void ARMDebugger::getGlobalVariables(Frame *frame, VariableListBuilder *builder)
{
    prepareEvaluator(frame)->build(DwarfExpressionEvaluator::Globals, builder);
}

// Fills dump with whole elements: a length of 10 with width 4 gives two, and the last two bytes
// are left out. With byWidth the target makes accesses of the element's size; otherwise a block of
// bytes is read and split up here.
void ARMDebugger::dumpMemory(const QString &, unsigned start, unsigned length, unsigned width, bool byWidth,
                             MemoryDump *dump)
{
    ARMTargetInterface *target = armTarget();
    if (!target || !dump || width == 0)
        return;
    const unsigned count = length / width;
    // The mask rounds down to a multiple of the width, as 0x1003 with width 4 becomes 0x1000. It
    // works because 2 and 4 are powers of two.
    if (byWidth && (width == 2 || width == 4))
        start &= ~(width - 1);
    // The layout is set before anything is read, so the dump has its start and size even when the
    // read fails or is still pending.
    dump->update(start, 8, width, count);
    if (count == 0)
        return;
    // A width other than 1, 2 or 4 adds no entries, here or in the block form below.
    if (byWidth) {
        // One typed request, each element in host order; a read error passes to the caller.
        if (width == 1) {
            std::vector<unsigned char> bytes(count);
            target->peekBytes(start, count, bytes.data());
            for (unsigned i = 0; i < count; ++i)
                dump->addEntry(start + i, bytes[i]);
        } else if (width == 2) {
            std::vector<unsigned short> halves(count);
            target->peekMultUint16(start, count, halves.data());
            for (unsigned i = 0; i < count; ++i)
                dump->addEntry(start + i * 2, halves[i]);
        } else if (width == 4) {
            std::vector<unsigned> words(count);
            target->peekMultUint32(start, count, words.data());
            for (unsigned i = 0; i < count; ++i)
                dump->addEntry(start + i * 4, words[i]);
        }
        return;
    }
    // The buffer is count times width, not length, so a partial last element is not read.
    std::vector<unsigned char> bytes(size_t(count) * width);
    try {
        target->uploadBytes(start, unsigned(bytes.size()), bytes.data());
    } catch (const TargetReadPending &) {
        throw; // the view says it is reading, and shows the bytes once they are read
    } catch (const HException &) {
        return;
    }
    // The block holds bytes in target order, so they are assembled by the target's endianness: 01
    // 00 00 00 is 1 in little endian and 0x01000000 in big endian.
    const Endian::EndianType order = target->endian();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char *at = bytes.data() + size_t(i) * width;
        if (width == 1)
            dump->addEntry(start + i, *at);
        else if (width == 2)
            dump->addEntry(start + i * 2, Endian::unpackUINT16(at, 0, order));
        else if (width == 4)
            dump->addEntry(start + i * 4, Endian::unpackUINT32(at, 0, order));
    }
}

// Writes one number of the given width. Without a target nothing happens, while a failed write
// throws to the caller, unlike the block form below.
void ARMDebugger::setMemory(const QString &, unsigned address, unsigned value, unsigned width, bool)
{
    if (ARMTargetInterface *target = armTarget())
        target->pokeNumber(address, width, value);
}

// Returns the full length or 0, never a partial count. After 0 the contents of bytes are not to be
// relied on.
int ARMDebugger::getMemory(const QString &, unsigned address, unsigned length, unsigned char *bytes)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return 0;
    try {
        target->peekBytes(address, length, bytes);
        return int(length);
    } catch (const HException &) {
        return 0;
    }
}

// Returns the full length or 0. A 0 after a failed write does not tell whether some of the bytes
// were written.
int ARMDebugger::setMemory(const QString &, unsigned address, unsigned length, const unsigned char *bytes)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return 0;
    try {
        target->pokeBytes(address, length, bytes);
        return int(length);
    } catch (const HException &) {
        return 0;
    }
}
