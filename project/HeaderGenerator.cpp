/*
 * Turns the tree of a memory map into C preprocessor lines on a text stream. writeHeader puts the
 * notice and the include guard around writeRegisters, which recurses through the containers and
 * calls writeBitfields for the registers. Register and field names pass through fixDefinition and
 * then define(), which catches two that come out alike. The tables of written names, the warnings
 * and the errors stay in the object and are not cleared, so a second header from the same
 * generator is checked against the first. Lines go out during the walk, so errors() is complete
 * only after writeHeader has returned.
 */
#include "project/HeaderGenerator.h"

#include "foundation/Release.h"
#include "project/MemoryMap.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// "0x" and the number in upper-case hexadecimal without leading zeros ("0x%X").
QString hex(uint32_t n)
{
    return QStringLiteral("0x") + QString::number(n, 16).toUpper();
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

const MemoryMapElement *parentElement(const MemoryMapElement *element)
{
    // The parent can be a node that is no element, so its kind is tested before the cast. The cast
    // relies on the elements of this tree being MemoryMapElement objects.
    XMLNode *parent = element->parent();
    return parent && parent->isElement() ? static_cast<const MemoryMapElement *>(parent) : nullptr;
}

// 32-bit results of shifts by counts the map gives; a count of 32 or more shifts everything out.
uint32_t shifted(uint64_t value, uint32_t count)
{
    // Shifting in 64 bits keeps counts from 32 to 63 defined, and the conversion then cuts off the
    // upper half: 0xFF shifted by 28 is 0xFF0000000 and comes out as 0xF0000000. From 64 on the
    // shift itself would be undefined in C++, hence the test.
    return count >= 64 ? 0 : uint32_t(value << count);
}

} // namespace

HeaderGenerator::HeaderGenerator(const Options &options)
    : m_options(options)
{
    if (!options.excludeBitfield.isEmpty())
        m_exclude.setPattern(options.excludeBitfield);
}

QString HeaderGenerator::noticeLines(int year)
{
    return QStringLiteral("// Copyright (c) %1 %2. All rights reserved.\n").arg(year).arg(QString::fromUtf8(Get_OWNER()))
        + QStringLiteral("//\n"
                         "// This file may be distributed under the terms of the License Agreement\n"
                         "// provided with this software.\n"
                         "//\n"
                         "// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE\n"
                         "// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.\n");
}

void HeaderGenerator::writeHeader(QTextStream &out, const MemoryMapElement *root, const QString &outputFile,
                                  const QString &targetName, int year)
{
    // Only a null name leaves these lines out; an empty one that is not null still writes them.
    if (!targetName.isNull())
        out << "// " << targetName << " register and bit definitions.\n//\n";
    out << noticeLines(year) << '\n';
    // baseName() stops at the first dot, and makeIdentifier replaces what a macro name cannot
    // hold: "out/my-chip.v2.h" gives the guard my_chip_h.
    QString guard = QFileInfo(outputFile).baseName();
    makeIdentifier(guard);
    out << "#ifndef " << guard << "_h\n#define " << guard << "_h\n\n";
    // Without a map the result is still a complete header, with nothing between the guard lines.
    if (root)
        writeRegisters(out, root, m_options.regBaseOffs, m_options.noBitfields);
    out << "\n#endif\n";
}

void HeaderGenerator::fixDefinition(QString &name)
{
    if (m_options.fixDefs) {
        if (!name.isEmpty() && name.at(0).isNumber())
            name.prepend(QLatin1Char('_'));
        name.remove(QLatin1Char('['));
        name.remove(QLatin1Char(']'));
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        name.replace(QLatin1Char(':'), QLatin1Char('_'));
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    // Whatever is left must be a C identifier: a name is written into the header unquoted, so
    // anything else would not compile or, worse, would be code ("X */ #define ...").
    const QString original = name;
    // A digit may have moved to the front only now: with fixDefs "[0]A" has lost its brackets
    // above, and this call turns "0A" into "_0A".
    makeIdentifier(name);
    // A register's name comes through here again for each of its fields, so m_renamed holds the
    // warning to one.
    if (name != original && !m_options.fixDefs && !m_renamed.contains(original)) {
        m_renamed.insert(original);
        m_warnings.append(QStringLiteral("warning: \"%1\" is not a C identifier; written as %2").arg(original, name));
    }
}

void HeaderGenerator::makeIdentifier(QString &name)
{
    // Empty names stay empty: the caller writes none (an absent aka) or, for a register, the
    // prefix and suffix alone, which the options make an identifier.
    for (QChar &c : name) {
        // The ranges are spelled out because QChar::isLetter() and isDigit() also accept
        // characters of other scripts. Each refused UTF-16 unit becomes one "_", so different
        // names can turn out equal: "A.B" and "A-B" both give A_B, which define() then reports.
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            c = QLatin1Char('_');
    }
    if (!name.isEmpty() && name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
}

bool HeaderGenerator::isCKeyword(const QString &name)
{
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        for (const char *k : {"auto", "break", "case", "char", "const", "continue", "default", "do", "double",
                              "else", "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long",
                              "register", "restrict", "return", "short", "signed", "sizeof", "static", "struct",
                              "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "_Alignas",
                              "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
                              "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert",
                              "_Thread_local", "alignas", "alignof", "bool", "constexpr", "false", "nullptr",
                              "static_assert", "thread_local", "true", "typeof", "typeof_unqual"})
            set.insert(QString::fromLatin1(k));
        return set;
    }();
    return keywords.contains(name);
}

QString HeaderGenerator::notAKeyword(const QString &name)
{
    if (!isCKeyword(name))
        return name;
    const QString written = name + QLatin1Char('_');
    if (!m_renamed.contains(name)) {
        m_renamed.insert(name);
        m_warnings.append(QStringLiteral("warning: \"%1\" is a C keyword; written as %2").arg(name, written));
    }
    return written;
}

bool HeaderGenerator::define(QHash<QString, QString> &defined, const QString &name, const QString &original)
{
    const auto found = defined.constFind(name);
    if (found == defined.cend()) {
        defined.insert(name, original);
        return true;
    }
    // The stored text tells a repeat from a clash: "A-B" after another "A-B" is a warning, while
    // "A-B" after "A:B" is an error, as both are written A_B. Either way the first definition
    // stands and the caller must not write another.
    if (*found == original)
        m_warnings.append(QStringLiteral("warning: ignoring multiply defined symbol ") + name);
    else
        m_errors.append(QStringLiteral("\"%1\" and \"%2\" are both written as %3").arg(*found, original, name));
    return false;
}

QString HeaderGenerator::getRegisterName(const MemoryMapElement *reg, const MemoryMapElement *group)
{
    QString name;
    // Group and register are joined before the name is fixed, so the rule for a leading digit sees
    // the joined name: register "0DATA" in group "GPIO" gives GPIO_0DATA, but _0DATA when no group
    // is put in front.
    if (m_options.prependRegGroup && group)
        name = text(group->name()) + QLatin1Char('_');
    name += text(reg->name());
    fixDefinition(name);
    return name;
}

void HeaderGenerator::writeRegisters(QTextStream &out, const MemoryMapElement *element, bool regBaseOffs,
                                     bool noBitfields)
{
    const QString &P = m_options.defPrefixString;
    for (const MemoryMapElement *e = element; e; e = e->nextSiblingMemoryMapElement()) {
        switch (e->elementType()) {
        case MemoryMapElement::Root:
        case MemoryMapElement::Processor:
        case MemoryMapElement::MemorySegment:
            writeRegisters(out, e->firstChildMemoryMapElement(), regBaseOffs, noBitfields);
            break;
        case MemoryMapElement::RegisterGroup:
            if (regBaseOffs && e->hasAddress()) {
                QString G = text(e->name());
                fixDefinition(G);
                out << "\n#define " << P << G << m_options.regBaseString << ' ' << hex(e->address()) << '\n';
            }
            writeRegisters(out, e->firstChildMemoryMapElement(), regBaseOffs, noBitfields);
            break;
        case MemoryMapElement::Register: {
            // The direct parent counts as the group whatever its element type, so with
            // prependRegGroup a register right below a memory segment takes the segment's name.
            const MemoryMapElement *group = parentElement(e);
            const QString R = getRegisterName(e, group);
            // The unfixed text, joined in the same way as in getRegisterName; define() needs it to
            // tell a repeated register from two names that only come out alike.
            const QString original = (m_options.prependRegGroup && group ? text(group->name()) + QLatin1Char('_')
                                                                         : QString())
                                     + text(e->name());
            out << '\n';
            if (define(m_definedRegisters, R, original)) {
                // A size other than 1, 2 or 4 keeps plain unsigned.
                const char *type = "unsigned";
                switch (e->size()) {
                case 1: type = "unsigned char"; break;
                case 2: type = "unsigned short"; break;
                case 4: type = "unsigned long"; break;
                default: break;
                }
                // The keyword test is made on the whole name: a register "int" becomes int_ when
                // prefix and suffix are empty, but with the prefix "R_" it is written R_int
                // unchanged.
                const QString lvalue = notAKeyword(P + R + m_options.regString);
                out << "#define " << lvalue << " (*(volatile " << type << " *)" << hex(e->address()) << ")\n";
                QString A = text(e->attribute("aka"));
                fixDefinition(A);
                if (!A.isEmpty())
                    out << "#define " << notAKeyword(P + A) << ' '
                        << (m_options.regString.isEmpty() ? lvalue : P + R) << '\n';
                // The offset counts from the parent's address: a register at 0x40004400 in a group
                // at 0x40004000 gets 0x400. A parent without an address gives no offset.
                if (regBaseOffs && group && group->hasAddress()) {
                    out << "#define " << P << R << m_options.regOffsetString << ' '
                        << hex(e->address() - group->address()) << '\n';
                    if (!A.isEmpty())
                        out << "#define " << P << A << m_options.regOffsetString << ' ' << P << R
                            << m_options.regOffsetString << '\n';
                }
            }
            // This stands outside the define() test on purpose of the flow: a repeated register
            // writes no second lvalue, yet its fields are still visited, and those not written
            // before are added.
            if (!noBitfields)
                writeBitfields(out, e, group);
            break;
        }
        case MemoryMapElement::Vector: {
            QString V = text(e->name());
            fixDefinition(V);
            out << "#define " << notAKeyword(V) << ' ' << text(e->addressAsString()) << '\n';
            break;
        }
        // Element types not named above write nothing; a bit field met here, outside a register,
        // is one of them.
        default:
            break;
        }
    }
}

void HeaderGenerator::writeBitfields(QTextStream &out, const MemoryMapElement *reg, const MemoryMapElement *group)
{
    const QString &P = m_options.defPrefixString;
    for (const MemoryMapElement *f = reg->firstChildMemoryMapElement(); f; f = f->nextSiblingMemoryMapElement()) {
        // A field of width 0 covers no bits, and its mask would come out as 0.
        if (f->elementType() != MemoryMapElement::BitField || f->size() == 0)
            continue;
        // An empty pattern would match each name at position 0 and drop the fields altogether, so
        // it is tested first. match() searches the whole name, and the start position does the
        // anchoring: "RES" leaves out "RESERVED" but keeps "PRES".
        if (!m_exclude.pattern().isEmpty()) {
            const QRegularExpressionMatch match = m_exclude.match(text(f->name()));
            if (match.hasMatch() && match.capturedStart() == 0)
                continue;
        }
        const QString R = getRegisterName(reg, group);
        QString F = text(f->name());
        // The field is fixed on its own, before the register's name is put in front, so a leading
        // digit gets its "_" here too: field "0EN" of register DATA becomes DATA__0EN.
        fixDefinition(F);
        const QString N = R + QLatin1Char('_') + F;
        const QString original = (m_options.prependRegGroup && group ? text(group->name()) + QLatin1Char('_')
                                                                     : QString())
                                 + text(reg->name()) + QLatin1Char('_') + text(f->name());
        if (!define(m_definedBitfields, N, original))
            continue;
        // The alias name is built from the aka alone, without the group's name even under
        // prependRegGroup. Its macros refer to those of N, so the numbers are written once.
        QString FA;
        if (reg->hasAttribute("aka")) {
            QString A = text(reg->attribute("aka"));
            fixDefinition(A);
            FA = A + QLatin1Char('_') + F;
        }
        const uint32_t w = f->size();
        const uint32_t b = f->address();
        // size() is the width and address() the lowest bit: width 3 at bit 4 gives (1 << 3) - 1 =
        // 7, shifted to 0x70. Width 32 has its own branch because 1u << 32 is undefined.
        const uint32_t mask = shifted(w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1, b);
        out << "#define " << P << N << "_MASK " << hex(mask) << '\n';
        if (!FA.isEmpty())
            out << "#define " << P << FA << "_MASK " << P << N << "_MASK\n";
        if (w == 1) {
            out << "#define " << P << N << ' ' << hex(shifted(1, b)) << '\n';
            if (!FA.isEmpty())
                out << "#define " << P << FA << ' ' << P << N << '\n';
            const uint64_t address = reg->address();
            const uint64_t base = m_options.bitbandBase;
            // The sums are made in 64 bits, so a region that ends at the top of the address space
            // does not wrap. The end is exclusive: an address equal to base + size gets no alias.
            if (m_options.bitbandBase != 0xFFFFFFFF && base <= address && address < base + m_options.bitbandSize) {
                // The alias area starts right after the region and gives each bit a word of 4
                // bytes, hence 32 bytes for each byte. With base 0x40000000 and size 0x2000000,
                // bit 3 at 0x40000004 gives 0x42000000 + 4 * 32 + 3 * 4 = 0x4200008C.
                const uint32_t alias = uint32_t(base + m_options.bitbandSize + (address - base) * 32 + uint64_t(b) * 4);
                out << "#define " << P << N << "_BITBAND_ADDRESS " << hex(alias) << '\n';
                out << "#define " << P << N << "_BITBAND (*(volatile unsigned *)" << hex(alias) << ")\n";
            }
        }
        // Written for fields of any width as the number of the lowest bit, in decimal: a field of
        // width 3 at bit 4 gets 4.
        out << "#define " << P << N << "_BIT " << b << '\n';
        if (!FA.isEmpty())
            out << "#define " << P << FA << "_BIT " << P << N << "_BIT\n";
    }
}
