// The C register header of a memory map: one volatile lvalue per register, optional group base
// addresses and register offsets, and per bit field a mask, a bit number, a single-bit value
// and, inside a bit-band region, the alias address and lvalue. dravohdr writes it; the build
// and the IDE can make one the same way.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class MemoryMapElement;
class QTextStream;

class HeaderGenerator
{
public:
    struct Options {
        QString regString;
        QString defPrefixString;
        QString regBaseString = QStringLiteral("_BASE");
        QString regOffsetString = QStringLiteral("_OFFSET");
        // Fields whose name this matches from its first character are left out; empty: none.
        QString excludeBitfield;
        uint32_t bitbandBase = 0xFFFFFFFF; // 0xFFFFFFFF: no bit-band region
        uint32_t bitbandSize = 0;
        bool fixDefs = false;
        bool prependRegGroup = false;
        bool regBaseOffs = false;
        bool noBitfields = false;
    };

    // The size of the Cortex-M peripheral bit-band region that -bitband sets.
    static constexpr uint32_t kBitbandRegionSize = 0x2000000;

    explicit HeaderGenerator(const Options &options);

    // The comment lines every generated file opens with (each with its line feed): the notice
    // naming the year and the owner, then the distribution and warranty lines.
    static QString noticeLines(int year);

    // The whole header: the target line when targetName is not null, the notice, the include
    // guard from the output file's base name and the definitions of the map below root.
    void writeHeader(QTextStream &out, const MemoryMapElement *root, const QString &outputFile,
                     const QString &targetName, int year);

    // Makes the name a C identifier. With fixDefs first: a leading digit gets "_" before it, "["
    // and "]" go, and "-", ":" and "/" become "_". Then (always) every other character that
    // cannot stand in an identifier becomes "_" and a leading digit gets "_" before it; without
    // fixDefs a name so changed is reported once among the warnings.
    void fixDefinition(QString &name);
    static void makeIdentifier(QString &name);
    QString getRegisterName(const MemoryMapElement *reg, const MemoryMapElement *group);
    // The definitions of element and its following siblings, children included.
    void writeRegisters(QTextStream &out, const MemoryMapElement *element, bool regBaseOffs, bool noBitfields);
    void writeBitfields(QTextStream &out, const MemoryMapElement *reg, const MemoryMapElement *group);

    // "warning: ignoring multiply defined symbol <name>" lines (without line ends), in order.
    const QStringList &warnings() const { return m_warnings; }
    // What makes the header wrong, without line ends, in order: two different names of the map
    // written as one (the second would be left out). The header must not be used when any.
    const QStringList &errors() const { return m_errors; }

    // Whether the name is a keyword of C (C23's included): a macro of that name would turn
    // every use of the keyword into the register.
    static bool isCKeyword(const QString &name);

private:
    // The name as written into the header: a C keyword gets "_" after it, reported once among
    // the warnings.
    QString notAKeyword(const QString &name);
    // Records name, made from the map's text original; false where it stands already. The same
    // text again is the warning of a name defined twice; another text is an error.
    bool define(QHash<QString, QString> &defined, const QString &name, const QString &original);

    Options m_options;
    QRegularExpression m_exclude;
    // Every register name and every register-and-field name already written, with the text
    // of the map each was made from.
    QHash<QString, QString> m_definedRegisters;
    QHash<QString, QString> m_definedBitfields;
    QStringList m_errors;
    QStringList m_warnings;
    // The names reported as changed.
    QSet<QString> m_renamed;
};
