#include "debugger/tests/ExprEvaluatorSupport.h"

#include "debugger/arm/ARMElfDwarfFile.h"
#include "debugger/tests/ElfLoadFileSupport.h"

#include <gtest/gtest.h>

namespace exprtest {

const std::vector<fixtures::Fixture> &expressionFixtures()
{
    static const std::vector<fixtures::Fixture> list = [] {
        std::vector<fixtures::Fixture> l;
        const QStringList target = {"-mcpu=cortex-m3", "-mthumb", "-O0"};
        for (const char *version : {"-gdwarf-2", "-gdwarf-4", "-gdwarf-5"})
            l.push_back({QStringLiteral("exprvalues-c") + QString::fromLatin1(version).mid(2), {"exprvalues.c"},
                         target + QStringList{QString::fromLatin1(version)}});
        l.push_back({"exprvalues-cxx-dwarf-4", {"exprvalues.cpp"},
                     target + QStringList{"-x", "c++", "-gdwarf-4", "-fno-exceptions", "-fno-rtti"}});
        return l;
    }();
    return list;
}

TestEvaluator::TestEvaluator() : DwarfExpressionEvaluator(Endian::Little, 4, &m_lexer)
{
    lexer = &m_lexer;
}

TestEvaluator::~TestEvaluator()
{
    setDebuggingInformation(nullptr);
}

bool TestEvaluator::load(const QString &path)
{
    try {
        m_file = std::make_unique<ARMElfDwarfFile>(Path(path));
        m_file->init(true, 0);
        memory = fixtures::downloadImage(*m_file);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << e.what();
        return false;
    }
    setDebuggingInformation(m_file.get());
    return true;
}

unsigned TestEvaluator::deref(unsigned int address)
{
    return deref(address, 4);
}

unsigned TestEvaluator::deref(unsigned int address, unsigned int size)
{
    unsigned char bytes[4] = {};
    readMemory(address, size > 4 ? 4 : size, bytes);
    return unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 | unsigned(bytes[3]) << 24;
}

void TestEvaluator::readMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    ++reads;
    for (unsigned i = 0; i < length; ++i) {
        auto it = memory.find(address + i);
        if (it == memory.end())
            throw ParserException(QStringLiteral("memory fault at 0x%1").arg(address + i, 0, 16));
        bytes[i] = it->second;
    }
}

void TestEvaluator::writeMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    for (unsigned i = 0; i < length; ++i)
        if (memory.find(address + i) == memory.end())
            throw ParserException(QStringLiteral("memory fault at 0x%1").arg(address + i, 0, 16));
    for (unsigned i = 0; i < length; ++i)
        memory[address + i] = bytes[i];
    writes << QStringLiteral("0x%1 %2").arg(address, 0, 16).arg(length);
}

void TestEvaluator::readCodeMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    readMemory(address, length, bytes);
}

void TestEvaluator::writeCodeMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    writeMemory(address, length, bytes);
}

void TestEvaluator::readEepromMemory(unsigned, unsigned, unsigned char *)
{
    throw ParserException("no EEPROM");
}

void TestEvaluator::writeEepromMemory(unsigned, unsigned, const unsigned char *)
{
    throw ParserException("no EEPROM");
}

void TestEvaluator::readPeripheralMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    readMemory(address, length, bytes);
}

void TestEvaluator::writePeripheralMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    writeMemory(address, length, bytes);
}

void TestEvaluator::getRegister(unsigned number, unsigned length, unsigned char *bytes)
{
    const uint32_t value = number < 16 ? registers[number] : 0;
    for (unsigned i = 0; i < length; ++i)
        bytes[i] = i < 4 ? uint8_t(value >> (8 * i)) : 0;
}

void TestEvaluator::setRegister(unsigned number, unsigned length, const unsigned char *bytes)
{
    if (number >= 16)
        return;
    uint32_t value = 0;
    for (unsigned i = 0; i < length && i < 4; ++i)
        value |= uint32_t(bytes[i]) << (8 * i);
    registers[number] = value;
}

int TestEvaluator::getRegNumber(const char *name)
{
    const QString n = QString::fromLatin1(name);
    bool ok = false;
    const int number = n.startsWith(QLatin1Char('r')) ? n.mid(1).toInt(&ok) : -1;
    return ok && number >= 0 && number < 16 ? number : -1;
}

QString TestEvaluator::getRegName(unsigned number)
{
    return QStringLiteral("r%1").arg(number);
}

Path TestEvaluator::getFileposition(unsigned int &line)
{
    line = 0;
    return Path();
}

ExpressionType TestEvaluator::callFunction(MarkerType *, QList<ExpressionType> &)
{
    throw ParserException("function calling not implemented");
}

ExpressionType TestEvaluator::evaluate(const QString &text)
{
    ExpressionType value = parseAndEvaluate(text);
    value.evaluate();
    return value;
}

QString TestEvaluator::typeOf(const QString &text)
{
    const ExpressionType value = parseAndEvaluate(text);
    auto *v = value.getType() == ExpressionType::Marker ? dynamic_cast<VarInfo *>(value.getMarker()) : nullptr;
    return v ? getTypeName(v->type) : QString();
}

int RecordingBuilder::getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                                         unsigned &count)
{
    return pointerMode ? pointerMode(expression, pointeeType, pointerValue, count)
                       : VariableListBuilder::getPointerEvalMode(expression, pointeeType, pointerValue, count);
}

int RecordingBuilder::getArrayEvalMode(const QString &expression, const QString &type, unsigned &count)
{
    return arrayMode ? arrayMode(expression, type, count) : VariableListBuilder::getArrayEvalMode(expression, type, count);
}

int RecordingBuilder::getStructEvalMode(const QString &expression, const QString &type)
{
    return structMode ? structMode(expression, type) : VariableListBuilder::getStructEvalMode(expression, type);
}

void RecordingBuilder::addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                                    const QString &type, MarkerType *marker)
{
    std::unique_ptr<MarkerType> owned(marker);
    rows.push_back({depth, false, name, expression, type, value, marker ? marker->getValueAsString() : QString()});
}

void *RecordingBuilder::beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                                    const QString &type, MarkerType *marker, unsigned)
{
    std::unique_ptr<MarkerType> owned(marker);
    rows.push_back({depth, true, name, expression, type, value, marker ? marker->getValueAsString() : QString()});
    ++depth;
    ++opened;
    return &rows;
}

void RecordingBuilder::endObject(void *)
{
    --depth;
    ++closed;
}

void *RecordingBuilder::beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                                   const QString &type, MarkerType *marker, unsigned size)
{
    return beginObject(name, expression, value, type, marker, size);
}

void RecordingBuilder::endArray(void *handle)
{
    endObject(handle);
}

QString valueText(const ExpressionType &value)
{
    switch (value.getType()) {
    case ExpressionType::Boolean:
        return value.getBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case ExpressionType::Integer:
        return QString::number(value.getInteger());
    case ExpressionType::UInteger:
        return QString::number(value.getUInteger());
    case ExpressionType::String:
        return QLatin1Char('"') + value.getString() + QLatin1Char('"');
    case ExpressionType::None:
        return QStringLiteral("none");
    default:
        return value.toStr(10, false, false, "%g");
    }
}

QStringList RecordingBuilder::lines() const
{
    QStringList out;
    for (const Row &r : rows)
        out << QString(r.depth * 2, QLatin1Char(' ')) + r.name + QLatin1Char('|') + r.expression + QLatin1Char('|')
                   + r.type + QLatin1Char('|') + valueText(r.value);
    return out;
}

} // namespace exprtest
