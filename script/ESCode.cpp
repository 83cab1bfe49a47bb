/*
 * Stores growing bytecode with its constant tables, describes opcodes through a 256-row table and
 * prints instructions as text. Bytes enter through addbyte, which grows the code and line arrays
 * together, while the tables hand out 16-bit indexes that instructions carry as operands.
 * setOperand rewrites such an operand in place once a jump's target is known. The listing reads
 * the same encoding back: the opcode's format gives the operand count, and that gives the next
 * position.
 */
#include "script/ESCode.h"

#include "script/ESErrors.h"
#include "script/ESString.h"

#include <atomic>
#include <cstring>

namespace {

// Atomic, so code objects made on several threads are still counted correctly. The reference count
// of a single object is a plain int, so one object must not be referenced from two threads at
// once.
std::atomic<int> g_liveCodes{0};

constexpr ESOpcodeInfo undefinedOpcode{"", ESOperandFormat::None, false, false};

// Built at compile time. All 256 rows start as undefined and ES_OPCODES then fills in the codes it
// lists, so a byte without an instruction still finds a row, with an empty name and no operands.
struct OpcodeTable
{
    ESOpcodeInfo rows[256];
    constexpr OpcodeTable() : rows()
    {
        for (auto &r : rows)
            r = undefinedOpcode;
#define ES_OPCODE_ROW(name, code, text, format, executable) \
    rows[code] = ESOpcodeInfo{text, ESOperandFormat::format, executable, true};
        ES_OPCODES(ES_OPCODE_ROW)
#undef ES_OPCODE_ROW
    }
};

constexpr OpcodeTable opcodeTable;

[[noreturn]] void tooManyConstants()
{
    throw ESFatalError(QStringLiteral("compiler error: too many constants in one code object"));
}

// Accepts 0 to 65535; the entry that would get index 65536 throws. Callers check before they
// append, so a failed add leaves the table as it was.
unsigned checkedIndex(std::size_t index)
{
    if (index > 0xffff)
        tooManyConstants();
    return static_cast<unsigned>(index);
}

} // namespace

const ESOpcodeInfo &esOpcodeInfo(int opcode)
{
    if (opcode < 0 || opcode > 255)
        return undefinedOpcode;
    return opcodeTable.rows[opcode];
}

// One opcode byte plus two bytes per operand: a two-operand instruction takes 1 + 2 * 2 = 5 bytes.
int esInstructionSize(int opcode)
{
    return 1 + 2 * esOperandCount(esOpcodeInfo(opcode).format);
}

ESCode::ESCode()
{
    ++g_liveCodes;
}

ESCode::~ESCode()
{
    // Drops the table's reference instead of deleting, because a closure may still hold the nested
    // code.
    for (ESCode *f : functions)
        f->deref();
    --g_liveCodes;
}

int ESCode::liveCount()
{
    return g_liveCodes;
}

void ESCode::deref()
{
    // After this call the caller may use the object only if another reference is known to exist.
    if (--m_refCount == 0)
        delete this;
}

void ESCode::addbyte(unsigned byte, unsigned line)
{
    // Both arrays are resized together so that they share one index. The 201st byte finds length
    // 200 equal to capacity 200 and grows them to 400 entries.
    if (length >= capacity) {
        capacity = capacity == 0 ? 200 : capacity * 2;
        code.resize(std::size_t(capacity));
        lines.resize(std::size_t(capacity));
    }
    code[std::size_t(length)] = static_cast<std::uint8_t>(byte);
    lines[std::size_t(length)] = static_cast<std::int32_t>(line);
    ++length;
}

void ESCode::addInsn(ESVmOpcode op, unsigned line)
{
    addbyte(op, line);
}

// Operand 0x1234 is stored as 0x12, 0x34. Bits above the low 16 are lost without a message, so
// callers must check the range first.
void ESCode::addInsn(ESVmOpcode op, unsigned operand, unsigned line)
{
    addbyte(op, line);
    addbyte((operand >> 8) & 0xff, line);
    addbyte(operand & 0xff, line);
}

void ESCode::addInsn(ESVmOpcode op, unsigned operand1, unsigned operand2, unsigned line)
{
    addInsn(op, operand1, line);
    addbyte((operand2 >> 8) & 0xff, line);
    addbyte(operand2 & 0xff, line);
}

void ESCode::addInsn(ESVmOpcode op, unsigned operand1, unsigned operand2, unsigned operand3, unsigned line)
{
    addInsn(op, operand1, operand2, line);
    addbyte((operand3 >> 8) & 0xff, line);
    addbyte(operand3 & 0xff, line);
}

// The position is that of the operand's high byte, one past the opcode for a first operand.
void ESCode::setOperand(std::int32_t position, unsigned value)
{
    code[std::size_t(position)] = static_cast<std::uint8_t>((value >> 8) & 0xff);
    code[std::size_t(position) + 1] = static_cast<std::uint8_t>(value & 0xff);
}

unsigned ESCode::addNumber(double value)
{
    // Entries compare by bit pattern, so 0 and -0 (and distinct NaNs) stay apart.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = m_numberIndex.constFind(bits);
    if (it != m_numberIndex.constEnd())
        return it.value();
    const unsigned index = checkedIndex(numbers.size());
    numbers.push_back(value);
    m_numberIndex.insert(bits, index);
    return index;
}

unsigned ESCode::addString(ESString *string)
{
    // The lookup compares pointers, not texts, so equal strings share an entry only when both come
    // from the same interned object.
    auto it = m_stringIndex.constFind(string);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const unsigned index = checkedIndex(strings.size());
    strings.push_back(string);
    m_stringIndex.insert(string, index);
    return index;
}

int ESCode::findVariable(const ESString *name) const
{
    return m_variableIndex.value(name, -1);
}

void ESCode::addVariable(const ESProperty &entry)
{
    // The size before the append is the new entry's position. A name already present would make
    // the index forget the earlier entry.
    m_variableIndex.insert(entry.name, int(variables.size()));
    variables.push_back(entry);
}

void ESCode::renameVariable(int position, ESString *name)
{
    ESProperty &entry = variables[std::size_t(position)];
    // The old key must go before entry.name is overwritten, since that field is the sole record of
    // it here.
    m_variableIndex.remove(entry.name);
    entry.name = name;
    m_variableIndex.insert(name, position);
}

unsigned ESCode::addFunction(ESCode *function)
{
    if (functions.size() > 0xffff) {
        // The caller has already handed over its reference, so it is released here before the
        // throw; otherwise the nested code would leak.
        function->deref();
        tooManyConstants();
    }
    functions.push_back(function);
    return static_cast<unsigned>(functions.size() - 1);
}

QString esInsnText(const ESObject *global, const ESCode *code, std::int32_t position, std::int32_t *next)
{
    QString out = QString::asprintf("%04x:  ", unsigned(position));
    int op = code->code[std::size_t(position)];
    const ESOpcodeInfo &info = esOpcodeInfo(op);
    std::int32_t p = position + 1;
    // An unknown opcode prints its position alone and moves on one byte, which lets the listing
    // continue after it.
    if (!info.defined) {
        *next = p;
        return out;
    }
    int operands = esOperandCount(info.format);
    if (p + 2 * operands > code->length) {
        // A truncated instruction: show what is there.
        *next = code->length;
        return out + QLatin1String(info.name);
    }
    unsigned a = operands > 0 ? code->operand(p) : 0;
    unsigned b = operands > 1 ? code->operand(p + 2) : 0;
    unsigned c = operands > 2 ? code->operand(p + 4) : 0;
    *next = p + 2 * operands;

    // An index outside its table, or a null entry, prints "(null)", so incomplete code can still
    // be listed.
    auto stringAt = [&](unsigned i) -> QString {
        if (i < code->strings.size() && code->strings[i])
            return code->strings[i]->text;
        return QStringLiteral("(null)");
    };
    auto slotName = [&](unsigned slot) -> QString {
        if (global && int(slot) < global->properties.size() && global->properties[int(slot)].name)
            return global->properties[int(slot)].name->text;
        return QStringLiteral("(null)");
    };
    auto variableName = [&](unsigned index) -> QString {
        if (index < code->variables.size() && code->variables[index].name)
            return code->variables[index].name->text;
        return QStringLiteral("(null)");
    };
    const QString name = QLatin1String(info.name);
    const QString tab = QStringLiteral("\t");
    switch (info.format) {
    case ESOperandFormat::None:
        return out + name;
    case ESOperandFormat::Num: {
        double d = a < code->numbers.size() ? code->numbers[a] : 0.0;
        return out + name + QString::asprintf("\t%g", d);
    }
    case ESOperandFormat::Str:
        return out + name + tab + stringAt(a);
    case ESOperandFormat::StrCount:
        return out + name + tab + stringAt(a) + QString::asprintf(", #%d", int(b));
    case ESOperandFormat::Slot:
        return out + name + tab + slotName(a) + QString::asprintf(" [idx=%d]", int(a));
    case ESOperandFormat::SlotCount:
        return out + name + tab + slotName(a) + QString::asprintf(" [idx=%d], #%d", int(a), int(b));
    case ESOperandFormat::Arg:
        return out + name + tab + variableName(a);
    case ESOperandFormat::ArgCount:
        return out + name + tab + variableName(a) + QString::asprintf(", #%d", int(b));
    case ESOperandFormat::Loc:
        // Local operands count from the end of the parameters: with parameterCount 2, operand 1
        // names variables[3].
        return out + name + tab + variableName(unsigned(code->parameterCount) + a);
    case ESOperandFormat::LocCount:
        return out + name + tab + variableName(unsigned(code->parameterCount) + a)
               + QString::asprintf(", #%d", int(b));
    case ESOperandFormat::Count:
    case ESOperandFormat::Fn:
        return out + name + QString::asprintf("\t#%d", int(a));
    case ESOperandFormat::Target:
        return out + name + QString::asprintf("\t%04x", a);
    case ESOperandFormat::LocTarget:
        return out + name + tab + variableName(unsigned(code->parameterCount) + a) + QString::asprintf(", %04x", b);
    case ESOperandFormat::ArgTarget:
        return out + name + tab + variableName(a) + QString::asprintf(", %04x", b);
    case ESOperandFormat::NumTarget: {
        double d = a < code->numbers.size() ? code->numbers[a] : 0.0;
        return out + name + QString::asprintf("\t%g, %04x", d, b);
    }
    case ESOperandFormat::LocLoc:
        return out + name + tab + variableName(unsigned(code->parameterCount) + a) + QStringLiteral(", ")
               + variableName(unsigned(code->parameterCount) + b);
    case ESOperandFormat::LocLocTarget:
        return out + name + tab + variableName(unsigned(code->parameterCount) + a) + QStringLiteral(", ")
               + variableName(unsigned(code->parameterCount) + b) + QString::asprintf(", %04x", c);
    case ESOperandFormat::LocArgTarget:
        return out + name + tab + variableName(unsigned(code->parameterCount) + a) + QStringLiteral(", ")
               + variableName(b) + QString::asprintf(", %04x", c);
    case ESOperandFormat::LocNumTarget: {
        double d = b < code->numbers.size() ? code->numbers[b] : 0.0;
        return out + name + tab + variableName(unsigned(code->parameterCount) + a)
               + QString::asprintf(", %g, %04x", d, c);
    }
    }
    return out;
}

QString esListing(const ESObject *global, const ESCode *code)
{
    QString out;
    std::int32_t p = 0;
    // The loop ends because next lies beyond p after each instruction, and a truncated one sets it
    // to the code's length.
    while (p < code->length) {
        std::int32_t next = p;
        out += esInsnText(global, code, p, &next);
        out += QLatin1Char('\n');
        p = next;
    }
    return out;
}
