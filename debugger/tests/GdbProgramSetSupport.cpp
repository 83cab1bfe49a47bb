/*
 * Builds the ELF files of the gdbset programs and collects what gdb says about them, for tests to
 * compare with the debugger's own answers. A program's name alone selects its source, compiler,
 * flags and linker script, and the path of the built file is then handed to the gdb helpers. Those
 * run gdb-multiarch once in batch mode with all their commands and split its text output back into
 * one result per command or breakpoint. No state is kept between calls.
 */
#include "debugger/tests/GdbProgramSetSupport.h"

#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace gdbset {

QString source(const QString &name)
{
    return name.startsWith(QLatin1String("cxx")) ? QStringLiteral("gdbset.cpp") : QStringLiteral("gdbset.c");
}

QString program(const QString &name)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("gdbset-") + name;
    f.sources = {QStringLiteral("gdbset/") + source(name)};
    const bool cxx = name.startsWith(QLatin1String("cxx"));
    // The level comes from the suffix alone: "c-m4f-O2" gives -O2, while "c-gc" and "c-zero" have
    // no such suffix and get -O0.
    const char *level = name.endsWith(QLatin1String("-O2")) ? "-O2" : name.endsWith(QLatin1String("-O1")) ? "-O1" : "-O0";
    const bool dwarf5 = name == QLatin1String("c-O2") || name == QLatin1String("cxx-O0");
    const bool hardFloat = name == QLatin1String("c-m4f-O2");
    f.flags = {hardFloat ? "-mcpu=cortex-m4" : "-mcpu=cortex-m3", "-mthumb", level,
               dwarf5 ? "-gdwarf-5" : "-gdwarf-4", "-nostartfiles"};
    if (hardFloat)
        f.flags << "-mfloat-abi=hard" << "-mfpu=fpv4-sp-d16";
    if (cxx)
        f.flags << "-fno-exceptions" << "-fno-rtti";
    const bool zero = name == QLatin1String("c-zero");
    f.linkFlags = {"-T", zero ? QStringLiteral(DRAVO_TEST_DATA "/gdbset/zero.ld") : QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    if (name == QLatin1String("c-clang")) {
        // Compiled by clang, linked by the GNU linker.
        f.compiler = QStringLiteral("clang");
        // Both lists are assigned, not appended to, so the level and DWARF version chosen above
        // from the name have no effect on this program.
        f.flags = QStringList{"--target=thumbv7m-none-eabi", "-O2", "-gdwarf-4"};
        f.linkFlags = QStringList{"-mcpu=cortex-m3", "-mthumb", "-nostartfiles", "--specs=nosys.specs", "-T",
                                  QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    }
    if (name == QLatin1String("c-gc") || zero) {
        // The linker discards whole sections, so each function and object needs its own for an
        // unused one to be dropped singly.
        f.flags << "-ffunction-sections" << "-fdata-sections";
        f.linkFlags << "-Wl,--gc-sections";
    }
    return fixtures::build(f);
}

int lineOf(const QString &sourceFile, const QString &marker)
{
    return session::lineIn(QStringLiteral(DRAVO_TEST_DATA "/gdbset/") + sourceFile, marker);
}

QStringList askGdb(const QString &elf, const QStringList &commands)
{
    // Each command follows an echoed marker, so its output is what lies between two markers.
    QStringList args = {"-batch", "-nx", "-ex", "set width 0", "-ex", "set height 0"};
    for (int i = 0; i < commands.size(); ++i)
        args << "-ex" << QStringLiteral("echo @@%1\\n").arg(i) << "-ex" << commands.at(i);
    args << "-ex" << QStringLiteral("echo @@end\\n") << elf;
    const QString out = QString::fromLatin1(fixtures::output("gdb-multiarch", args));
    QStringList answers;
    for (int i = 0; i < commands.size(); ++i) {
        // The newline is part of the marker: without it, the search for @@1 could also stop at
        // @@10.
        const QString open = QStringLiteral("@@%1\n").arg(i);
        const QString close = i + 1 < commands.size() ? QStringLiteral("@@%1\n").arg(i + 1) : QStringLiteral("@@end\n");
        const int from = out.indexOf(open);
        const int to = out.indexOf(close, from < 0 ? 0 : from);
        // A missing marker, as when gdb ends early, gives an empty answer, so the result still has
        // one entry per command.
        answers << (from < 0 || to < 0 ? QString() : out.mid(from + open.size(), to - from - open.size()).trimmed());
    }
    return answers;
}

std::map<QString, std::vector<BreakLocation>> breakLocations(const QString &elf, const QStringList &names)
{
    QStringList args{"-nx", "-batch", "-ex", "set width 0"};
    for (const QString &name : names)
        args << "-ex" << QStringLiteral("break %1").arg(name);
    args << "-ex" << "info breakpoints" << elf;
    // "1 breakpoint keep y 0x000081f0 in leaf at /x/prologue.c:23" for one location,
    // "1.2 y 0x000081f0 in leaf at /x/prologue.c:23" for each of several.
    static const QRegularExpression row(
        R"re(^(\d+)(?:\.\d+)?\s+(?:breakpoint\s+keep\s+)?y\s+0x([0-9a-f]+)\s+(?:in \S+ )?(?:at )?(?:\S+:(\d+))?)re");
    std::map<QString, std::vector<BreakLocation>> out;
    for (const QByteArray &raw : fixtures::output("gdb-multiarch", args).split('\n')) {
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        // Numbers start at 1, hence the shift by one below.
        if (number < 1 || number > names.size())
            continue;
        // Rows 1.1 and 1.2 both capture 1 and are added to the same name's list. A row without a
        // source line leaves the third capture empty, which converts to 0.
        out[names[number - 1]].push_back({m.captured(2).toUInt(nullptr, 16), m.captured(3).toInt()});
    }
    return out;
}

} // namespace gdbset
