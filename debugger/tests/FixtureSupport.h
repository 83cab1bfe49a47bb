// ELF fixtures compiled at test time from the sources in tests/data with the GNU ARM
// toolchain, and parsers of the binutils listings the tests compare with.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// Readable QString and QStringList values in test failures.
#include "target/tests/TargetTestSupport.h"

namespace fixtures {

enum class Kind {
    Program,       // compiled and linked with newlib's system-call stubs
    Object,        // compiled only (-c)
    ArchiveMember, // the last source's object, taken out of an archive of all of them
};

struct Fixture {
    QString name;
    QStringList sources; // below tests/data
    QStringList flags;   // compiler options
    Kind kind = Kind::Program;
    bool littleEndian = true;
    QString compiler = QStringLiteral("arm-none-eabi-gcc");
    QStringList linkFlags = {}; // for programs, after the sources
};

inline void PrintTo(const Fixture &f, std::ostream *os)
{
    *os << f.name.toStdString();
}

// The fixture's name as a test-name suffix (letters and digits, the rest as '_'), for
// INSTANTIATE_TEST_SUITE_P over fixtures.
template <class ParamInfo>
std::string fixtureLabel(const ParamInfo &info)
{
    std::string s = info.param.name.toStdString();
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The fixtures of the ELF tests: each core at -O0 and -O2, a C++ program, a big-endian
// object, a relocatable object and an archive member.
const std::vector<Fixture> &elfFixtures();

// The fixtures of the DWARF tests: gcc with each DWARF version option (and none) at -O0 and
// -O2 for Cortex-M3 and ARM7TDMI, a program with newlib's printf, a clang object, and a
// program whose unused functions the linker dropped.
const std::vector<Fixture> &dwarfFixtures();

// The path of the built file (built once and kept in the build tree; several test processes
// may ask at once: each file appears complete by rename). Fails the calling test (and returns
// an empty text) when the toolchain is missing or the build fails.
QString build(const Fixture &fixture);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a tool with an argument vector; a tool that cannot start gives exitCode -1.
Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray());
// The tool's standard output; fails the calling test when the tool is missing or fails.
QByteArray output(const QString &program, const QStringList &args, const QByteArray &input = QByteArray());

// readelf -h -S -l -s -W, parsed into numbers.
struct Header {
    std::map<QString, QString> fields; // label -> text after the colon
};
struct SectionRow {
    int index;
    QString name;
    uint32_t type, addr, offset, size, entsize, flags, link, info, align;
};
struct ProgramRow {
    uint32_t type, offset, vaddr, paddr, filesz, memsz, flags, align;
};
struct SymbolRow {
    int index;
    uint32_t value, size;
    QString type, bind;
    QString ndx; // number, UND, ABS or COM
    QString name;
};
Header readelfHeader(const QString &file);
std::vector<SectionRow> readelfSections(const QString &file);
std::vector<ProgramRow> readelfPrograms(const QString &file);
std::vector<SymbolRow> readelfSymbols(const QString &file);

// One line of nm: value (absent for undefined symbols), size (nm -S), type letter, name.
struct NmRow {
    bool hasValue;
    uint32_t value;
    bool hasSize;
    uint32_t size;
    char type;
    QString name;
};
std::vector<NmRow> nm(const QString &file, const QStringList &options);

// Section name -> size from size -A.
std::vector<std::pair<QString, uint32_t>> sizeA(const QString &file);

QByteArray readAll(const QString &path);

} // namespace fixtures
