/*
 * Compiles a C source for ARM and collects its initialised bytes together with the bit-field
 * layout the compiler recorded. compileGccBitFields runs compiler, objcopy and readelf in that
 * order, since the last two read the object the first one writes, and returns at the first failure
 * with error set. readelfMembers scans the dump line by line and gathers the attributes of one
 * entry until the next entry header closes it.
 */
#include "GccBitFieldSupport.h"

#include "tests/common/TestUtil.h"

#include <QRegularExpression>

using namespace dravo::test;

namespace exprtest {

std::map<QString, BitFieldMember> readelfMembers(const QByteArray &dump)
{
    std::map<QString, BitFieldMember> out;
    // Values may carry a form prefix such as "(data1) ".
    static const QRegularExpression attribute(QStringLiteral(
        "DW_AT_(name|byte_size|bit_size|bit_offset|data_member_location)\\s*:\\s*(?:\\(\\w+\\) )?(\\S+)"));
    QString name;
    BitFieldMember m;
    bool inMember = false;
    // Stores the entry gathered so far and resets the state for the next. Entries that are no
    // members or have no name are dropped; a repeated name replaces the earlier one, so two
    // structs with equal member names cannot be told apart.
    const auto flush = [&] {
        if (inMember && !name.isEmpty())
            out[name] = m;
        name.clear();
        m = BitFieldMember();
    };
    for (const QByteArray &raw : dump.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        // This text stands in the header line of a debugging entry, so it ends the previous entry
        // whatever kind the new one is.
        if (line.contains(QLatin1String("Abbrev Number"))) {
            flush();
            inMember = line.contains(QLatin1String("DW_TAG_member"));
            continue;
        }
        const auto match = attribute.match(line);
        if (!inMember || !match.hasMatch())
            continue;
        const QString key = match.captured(1), value = match.captured(2);
        if (key == QLatin1String("name"))
            name = value;
        else if (key == QLatin1String("byte_size"))
            m.byteSize = value.toInt();
        else if (key == QLatin1String("bit_size"))
            m.bitSize = value.toInt();
        else if (key == QLatin1String("bit_offset"))
            m.bitOffset = value.toInt();
        else
            m.location = value.toInt();
    }
    // No header follows the last entry, so it has to be stored here.
    flush();
    return out;
}

GccBitFields compileGccBitFields(const QString &sourceFile, const char *orderFlag)
{
    GccBitFields result;
    // Skipping two characters drops "-m": "-mbig-endian" for x.c gives x.c.big-endian, which keeps
    // the outputs of the two byte orders apart.
    const QString stem = sourceFile + QLatin1Char('.') + QString::fromLatin1(orderFlag + 2);
    const QString object = stem + QStringLiteral(".o");
    const QString data = stem + QStringLiteral(".bin");
    // The DWARF version is fixed because later versions can describe bit-fields with
    // DW_AT_data_bit_offset, which the attribute pattern does not read.
    ToolResult r = runTool(QStringLiteral("arm-none-eabi-gcc"),
                           {QStringLiteral("-c"), QStringLiteral("-O0"), QStringLiteral("-gdwarf-3"),
                            QString::fromLatin1(orderFlag), sourceFile, QStringLiteral("-o"), object});
    if (r.exitCode != 0) {
        result.error = QStringLiteral("arm-none-eabi-gcc: ") + QString::fromLocal8Bit(r.err);
        return result;
    }
    r = runTool(QStringLiteral("arm-none-eabi-objcopy"),
                {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("-j"), QStringLiteral(".data"),
                 object, data});
    if (r.exitCode != 0) {
        result.error = QStringLiteral("arm-none-eabi-objcopy: ") + QString::fromLocal8Bit(r.err);
        return result;
    }
    result.data = readFile(data);
    r = runTool(QStringLiteral("readelf"), {QStringLiteral("--debug-dump=info"), object});
    // The data is already filled in at this point, so callers must look at error and not at
    // whether data is empty.
    if (r.exitCode != 0) {
        result.error = QStringLiteral("readelf: ") + QString::fromLocal8Bit(r.err);
        return result;
    }
    result.members = readelfMembers(r.out);
    return result;
}

} // namespace exprtest
