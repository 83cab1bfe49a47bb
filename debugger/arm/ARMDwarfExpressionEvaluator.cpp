#include "debugger/arm/ARMDwarfExpressionEvaluator.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/dwarf/DwarfExpressionEvaluatorPrivate.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "expr/MemoryBlockInterface.h"
#include "foundation/HException.h"

#include <bit>
#include <vector>

namespace {

// The stack words a call overwrote, written back when the scope is left: after the call, and
// after a failure (time-out, target error) while the target can still be reached.
class StackWordsGuard
{
public:
    explicit StackWordsGuard(TargetMemoryInterface *memory) : m_memory(memory) {}
    ~StackWordsGuard()
    {
        try {
            restore();
        } catch (...) {
            // The target is gone; nothing more can be put back.
        }
    }
    StackWordsGuard(const StackWordsGuard &) = delete;
    StackWordsGuard &operator=(const StackWordsGuard &) = delete;

    // Keeps the old word at address, then writes value there.
    void write(unsigned address, unsigned value)
    {
        const unsigned old = unsigned(m_memory->peekWord(address));
        m_saved.emplace_back(address, old);
        m_memory->pokeWord(address, value);
    }
    void restore()
    {
        while (!m_saved.empty()) {
            const auto [address, old] = m_saved.back();
            m_memory->pokeWord(address, old);
            m_saved.pop_back();
        }
    }

private:
    TargetMemoryInterface *m_memory;
    std::vector<std::pair<unsigned, unsigned>> m_saved;
};

} // namespace

using namespace dwexpr;

ARMDwarfExpressionEvaluator::ARMDwarfExpressionEvaluator(ARMDebugger *owner)
    : DwarfExpressionEvaluator(Endian::Little, 4, &m_lexer), debugger(owner)
{
    lexer = &m_lexer;
}

ARMDwarfExpressionEvaluator::~ARMDwarfExpressionEvaluator()
{
    setDebuggingInformation(nullptr);
}

namespace {

TargetMemoryInterface *memoryOf(ARMDebugger *debugger, int space)
{
    TargetInterface *target = debugger ? debugger->target() : nullptr;
    if (!target)
        throw ParserException("no target");
    TargetMemoryInterface *memory = space == 2 ? target->codeMemory() : space == 1 ? target->eeMemory()
                                                                                   : target->dataMemory();
    if (!memory)
        throw ParserException("no target memory");
    return memory;
}

} // namespace

unsigned ARMDwarfExpressionEvaluator::deref(unsigned int address)
{
    return unsigned(memoryOf(debugger, 3)->peekWord(address));
}

unsigned ARMDwarfExpressionEvaluator::deref(unsigned int address, unsigned int size)
{
    unsigned char bytes[4] = {};
    if (size > 4)
        size = 4;
    memoryOf(debugger, 3)->uploadBytes(address, size, bytes);
    return unsigned(Endian::unpackNumber(bytes, 0, int(size), memoryOf(debugger, 3)->endian()));
}

unsigned ARMDwarfExpressionEvaluator::getfb()
{
    return frame ? frame->getRegisterValue(13) : 0;
}

unsigned ARMDwarfExpressionEvaluator::getpc()
{
    return frame ? frame->lookupAddress() : 0;
}

unsigned ARMDwarfExpressionEvaluator::getreg(unsigned int reg)
{
    return frame && reg <= 15 ? frame->getRegisterValue(reg) : 0;
}

unsigned ARMDwarfExpressionEvaluator::gettls()
{
    if (tlsExpression.isEmpty())
        throw ParserException("TLS Expression is not defined");
    ExpressionType value = parseAndEvaluate(tlsExpression);
    value.evaluate();
    return unsigned(value.getUInteger());
}

unsigned ARMDwarfExpressionEvaluator::fixAddress(unsigned address)
{
    return elfFile() ? elfFile()->addLoadAddress(address) : address;
}

void ARMDwarfExpressionEvaluator::readMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    memoryOf(debugger, 3)->uploadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::writeMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    memoryOf(debugger, 3)->downloadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::readCodeMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    memoryOf(debugger, 2)->uploadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::writeCodeMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    memoryOf(debugger, 2)->downloadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::readEepromMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    memoryOf(debugger, 1)->uploadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::writeEepromMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    memoryOf(debugger, 1)->downloadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::readPeripheralMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    memoryOf(debugger, 3)->uploadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::writePeripheralMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    memoryOf(debugger, 3)->downloadBytes(address, length, bytes);
}

void ARMDwarfExpressionEvaluator::getRegister(unsigned number, unsigned length, unsigned char *bytes)
{
    if (number <= 15) {
        while (number <= 15 && length > 0) {
            const unsigned value = frame ? frame->getRegisterValue(number) : 0;
            const unsigned now = length < 4 ? length : 4;
            Endian::packNumber(bytes, 0, value, int(now), DebugExpressionParser::byteOrder);
            bytes += now;
            length -= now;
            ++number;
        }
        return;
    }
    if (number < ARMRegisters::numberOfRegisterSlots) {
        // $cpsr, $xpsr and the banked registers, by the register set's own numbers: the
        // current mode's status register as the frame has it, the others as stored.
        unsigned value = 0;
        if (frame && frame->registers())
            value = number == ARMRegisters::cpsr ? frame->getRegisterValue(number)
                                                 : frame->registers()->getRegister(ARMRegisters::Register(number));
        Endian::packNumber(bytes, 0, value, int(length < 4 ? length : 4), DebugExpressionParser::byteOrder);
        return;
    }
    if (number < 64 || number > 95)
        return;
    auto *target = debugger ? debugger->armTarget() : nullptr;
    if (!target)
        return;
    const unsigned k = number - 64;
    if (length == 4) {
        unsigned value = 0;
        if (target->getCPRegister(10, 0, (k & 1) * 4, k >> 1, 0, value))
            Endian::packNumber(bytes, 0, value, 4, DebugExpressionParser::byteOrder);
    } else if (length == 8) {
        unsigned long long value = 0;
        if (target->getCPRegister(11, 1, k >> 1, value))
            Endian::packNumber(bytes, 0, value, 8, DebugExpressionParser::byteOrder);
    }
}

void ARMDwarfExpressionEvaluator::setRegister(unsigned number, unsigned length, const unsigned char *bytes)
{
    // A VFP register (s0-s31; a double in an even and odd pair) is written as it is read.
    if (number >= 64 && number <= 95) {
        auto *target = debugger ? debugger->armTarget() : nullptr;
        if (!target)
            return;
        const unsigned k = number - 64;
        if (length == 4)
            target->setCPRegister(10, 0, (k & 1) * 4, k >> 1, 0,
                                  unsigned(Endian::unpackNumber(bytes, 0, 4, DebugExpressionParser::byteOrder)));
        else if (length == 8)
            target->setCPRegister(11, 1, k >> 1, Endian::unpackNumber(bytes, 0, 8, DebugExpressionParser::byteOrder));
        return;
    }
    if (!frame || !frame->registers())
        return;
    if (number > 15 && number < ARMRegisters::numberOfRegisterSlots && length >= 4) {
        const auto value = unsigned(Endian::unpackNumber(bytes, 0, 4, DebugExpressionParser::byteOrder));
        if (number == ARMRegisters::cpsr)
            frame->setRegisterValue(number, value);
        else
            frame->registers()->setRegister(ARMRegisters::Register(number), value);
        return;
    }
    while (length >= 4 && number <= 14) {
        frame->registers()->setRegister(ARMRegisters::Register(number),
                                        unsigned(Endian::unpackNumber(bytes, 0, 4, DebugExpressionParser::byteOrder)));
        bytes += 4;
        length -= 4;
        ++number;
    }
}

int ARMDwarfExpressionEvaluator::getRegNumber(const char *name)
{
    const unsigned id = ARMRegisters::getRegisterIdentifier(name);
    return id == 37 ? -1 : int(id);
}

QString ARMDwarfExpressionEvaluator::getRegName(unsigned number)
{
    return QString::fromLatin1(ARMRegisters::getRegisterName(number));
}

bool ARMDwarfExpressionEvaluator::canLocate()
{
    return lineAddressKnown || frame;
}

unsigned ARMDwarfExpressionEvaluator::getLocationAddress()
{
    return lineAddressKnown ? lineAddress : getpc();
}

int ARMDwarfExpressionEvaluator::getInlineDepth()
{
    if (lineAddressKnown)
        return lineInlineDepth;
    return frame ? frame->inlineDepth() : 0;
}

bool ARMDwarfExpressionEvaluator::entryValue(const unsigned char *block, unsigned length, unsigned &value)
{
    unsigned reg = 0;
    if (!frame || !debugger || m_entryDepth >= 8 || !DwarfLocator::registerOnly(block, length, reg))
        return false;
    // The caller's frame, which must have made a call (not been interrupted) to this one.
    int index = 0;
    while (index < debugger->numcalls() && debugger->getFrame(index) != frame)
        ++index;
    // The frames of functions inlined in the same code share its registers: the caller is the
    // first frame past them.
    ARMFrame *caller = nullptr;
    for (int next = index + 1; !caller && next < debugger->numcalls(); ++next) {
        auto *candidate = dynamic_cast<ARMFrame *>(debugger->getFrame(next));
        if (!candidate || candidate->inlineDepth() == 0)
            caller = candidate;
    }
    if (!caller)
        return false;
    ElfDwarfFile *own = frame->dwarfDebuggingInformation();
    ElfDwarfFile *theirs = caller ? caller->dwarfDebuggingInformation() : nullptr;
    if (!caller || !caller->returnAddress() || !own || !own->dwarfFile || !theirs || !theirs->dwarfFile)
        return false;
    DwarfLocator callee(own->dwarfFile), calling(theirs->dwarfFile);
    callee.locate(frame->lookupAddress());
    calling.locate(caller->lookupAddress());
    DwarfDebuggingInformationEntry *site =
        DwarfLocator::callSite(calling.subprogram, (caller->returnAddress() & ~1u) - theirs->dwarfFile->loadOffset);
    // A call the site does not name (through a pointer, or to another function) may not be the
    // call that entered this function.
    if (!site || !DwarfLocator::callsFunction(site, callee.subprogram))
        return false;
    unsigned valueLength = 0;
    const unsigned char *expression = DwarfLocator::callSiteValue(site, reg, valueLength);
    if (!expression)
        return false;
    ARMFrame *const entered = frame;
    frame = caller;
    ++m_entryDepth;
    bool known = false;
    try {
        known = evaluateValue(expression, valueLength, site, value);
    } catch (...) {
        frame = entered;
        --m_entryDepth;
        throw;
    }
    frame = entered;
    --m_entryDepth;
    return known;
}

Path ARMDwarfExpressionEvaluator::getFileposition(unsigned int &out)
{
    out = line;
    return sourceFile;
}

double ARMDwarfExpressionEvaluator::getFloat(int size)
{
    MemoryBlockInterface *block = currentBlock();
    if (!fpaDoubles || size == 4 || DebugExpressionParser::byteOrder == Endian::Big || !block)
        return DebugExpressionParser::getFloat(size);
    // FPA doubles keep the high word first.
    const uint64_t high = block->getInt(4);
    const uint64_t low = block->getInt(4);
    return std::bit_cast<double>(high << 32 | low);
}

void ARMDwarfExpressionEvaluator::putFloat(double value, int size)
{
    MemoryBlockInterface *block = currentBlock();
    if (!fpaDoubles || size == 4 || DebugExpressionParser::byteOrder == Endian::Big || !block) {
        DebugExpressionParser::putFloat(value, size);
        return;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    block->putInt(bits >> 32, 4);
    block->putInt(bits & 0xFFFFFFFFu, 4);
}

ExpressionType ARMDwarfExpressionEvaluator::callFunction(MarkerType *marker, QList<ExpressionType> &arguments)
{
    auto *function = dynamic_cast<VarInfo *>(marker);
    ARMTargetInterface *target = debugger ? debugger->armTarget() : nullptr;
    if (!function || !function->type || function->type->tag != TAG_subprogram)
        throw ParserException("not a function");
    if (!target)
        throw ParserException("no target");
    unsigned address = unsigned(function->location);
    // A function inlined where the program stands names that instance; the call goes to the
    // function's own code.
    DwarfAttributeValue code;
    unsigned low = 0, high = 0;
    if (!function->type->getAttribute(AT_low_pc, code, false) && !function->type->getAttribute(0x55 /* DW_AT_ranges */, code, false)) {
        if (!outOfLineCopy(function->type, low, high))
            throw ParserException(QStringLiteral("Cannot call %1: it has no code of its own (it is only inlined).")
                                      .arg(QString::fromLatin1(function->type->getName())));
        address = low + (m_dwarf ? m_dwarf->loadOffset : 0);
    }
    if (elfFile()) {
        std::vector<ElfSymbol *> symbols;
        elfFile()->findSymbols(address, symbols);
        for (ElfSymbol *symbol : symbols)
            if (auto *arm = dynamic_cast<ARMElfSymbol *>(symbol); arm && arm->kind == ARMElfSymbol::ThumbCode)
                address |= 1;
    }
    unsigned sp = target->registers2()->getCurrentModeRegister(ARMRegisters::CurrentSP);

    // The argument words, checked against the parameters before the target is touched.
    std::vector<unsigned> words;
    int next = 0;
    for (DwarfDebuggingInformationEntry *child = function->type->child; child; child = child->next) {
        if (child->tag != TAG_formal_parameter)
            continue;
        DwarfDebuggingInformationEntry *type = nullptr;
        DwarfAttributeValue v;
        if (child->getAttribute(AT_type, v, false)) {
            type = removeQualifiers(getTypeReference(v));
            while (type && type->tag == TAG_typedef)
                type = removeQualifiers(targetOf(type));
            if (!type || (type->tag != TAG_pointer_type && type->tag != TAG_base_type))
                throw ParserException("only integer and pointer argument types are supported");
        }
        if (next >= arguments.size())
            throw ParserException("not enough arguments");
        ExpressionType &argument = arguments[next++];
        // An array or a function stands for its address, as in C.
        if (argument.getType() == ExpressionType::Marker) {
            auto *object = dynamic_cast<VarInfo *>(argument.getMarker());
            DwarfDebuggingInformationEntry *objectType = object ? removeQualifiers(object->type) : nullptr;
            if (objectType && (objectType->tag == TAG_array_type || objectType->tag == TAG_subprogram))
                argument = getAddressof(object);
        }
        argument.evaluate();
        if (type) {
            if (const unsigned size = constant(type, AT_byte_size, 0))
                argument.setSizeInBytes(int(size));
            DwarfAttributeValue encoding;
            if (!type->getAttribute(AT_encoding, encoding, false)) {
                argument.setType(ExpressionType::UInteger);
            } else {
                switch (encoding.value) {
                case 2: argument.setType(ExpressionType::Boolean); break;
                case 3: case 4: argument.setType(ExpressionType::Floating); break;
                case 5: case 6: argument.setType(ExpressionType::Integer); break;
                case 7: case 8: argument.setType(ExpressionType::UInteger); break;
                default: break;
                }
            }
        }
        const unsigned long long bits = argument.getUInteger();
        words.push_back(unsigned(bits));
        if (argument.getSizeInBytes() > 4)
            words.push_back(unsigned(bits >> 32));
    }
    if (next < arguments.size())
        throw ParserException("too many arguments");

    unsigned r[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < words.size() && i < 4; ++i)
        r[i] = words[i];
    TargetMemoryInterface *memory = memoryOf(debugger, 3);
    StackWordsGuard stack(memory);
    if (words.size() > 4) {
        sp -= unsigned(4 * (words.size() - 4));
        for (size_t i = 4; i < words.size(); ++i)
            stack.write(sp + unsigned(4 * (i - 4)), words[i]);
    }
    unsigned r1 = 0;
    const unsigned r0 = target->executeFunction(address, r[0], r[1], r[2], r[3], sp, callTimeout, &r1);
    stack.restore();

    DwarfAttributeValue returnType;
    if (!function->type->getAttribute(AT_type, returnType, false))
        return ExpressionType();
    DwarfDebuggingInformationEntry *type = getTypeReference(returnType);
    unsigned size = type ? constant(removeQualifiers(type), AT_byte_size, 4) : 4;
    VarInfo result(this, constantMarker, (uint64_t(r1) << 32) | r0, type, 0, size, 0, 0, littleEndian(), 4);
    return decodeVariable(&result);
}
