// The Debug object of dravoload -debug -script on the simulator beside gdb-multiarch over the
// same ELF files, built here with the GNU ARM toolchain from the debugger's parity and gdb-set
// sources: what Debug.print and Debug.evaluate say about an expression without a value, what an
// extern global of an assembler file reads, and where Debug.breakexpr plants a function's
// breakpoint (past the prologue, C++ template and clone names, inlined functions).
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

const QString dravoload = QStringLiteral(DRAVO_BINARY_DIR "/bin/dravoload");
const QString debuggerData = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data");

// Builds the sources into dir/name.elf for the lm3s6965evb board; empty after failing the test.
QString buildElf(const QTemporaryDir &dir, const QString &name, const QString &compiler, const QStringList &sources,
                 const QStringList &flags)
{
    const QString elf = dir.filePath(name + QStringLiteral(".elf"));
    QStringList args = {"-mcpu=cortex-m3", "-mthumb", "-nostartfiles", "-T", debuggerData + "/session/cm3.ld"};
    args << flags;
    for (const QString &s : sources)
        args << debuggerData + QLatin1Char('/') + s;
    args << "-o" << elf;
    const ToolResult r = runTool(compiler, args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.exitCode == 0 ? elf : QString();
}

// Runs the script under dravoload -debug on the simulator over the ELF file (a solution with one
// externally built project made for it): the lines it printed.
QStringList runScript(const QTemporaryDir &dir, const QString &elf, const QString &script)
{
    EXPECT_TRUE(QFile::exists(dravoload)) << "dravoload is not built";
    const QString solution = dir.filePath(QStringLiteral("run.wzp"));
    QFile s(solution);
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n"
                           "<solution Name=\"run\" target=\"8\" version=\"2\">\n"
                           "  <configuration Name=\"Debug\"/>\n"
                           "  <project Name=\"run\">\n"
                           "    <configuration Name=\"Common\" project_type=\"Externally Built Executable\" "
                           "external_build_file_name=\"%1\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\" "
                           "arm_simulator_memory_simulation_filename=\"$(OmbrelDir)/plugins/libarmsimmemory.so\" "
                           "arm_simulator_memory_simulation_parameter=\"ROM 0x00000000 0x40000;RAM 0x20000000 0x10000\"/>\n"
                           "    <configuration Name=\"Debug\"/>\n"
                           "  </project>\n"
                           "</solution>\n")
                .arg(elf)
                .toUtf8());
    s.close();
    const QString js = dir.filePath(QStringLiteral("run.js"));
    QFile j(js);
    EXPECT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(script.toUtf8());
    j.close();
    const ToolResult r = runTool(dravoload, {"-quiet", "-target", "sim", "-solution", solution, "-project", "run", "-config",
                                             "Debug", "-debug", "-break", "main", "-script", js},
                                 QByteArray(), 120000, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'));
}

// gdb-multiarch -batch over the ELF file alone: what each command printed, its errors included.
QStringList gdbSays(const QString &elf, const QStringList &commands)
{
    QStringList args = {"-nx", "-batch", "-ex", "set width 0"};
    for (int i = 0; i < commands.size(); ++i)
        args << "-ex" << QStringLiteral("echo @@%1\\n").arg(i) << "-ex" << commands[i];
    args << "-ex" << "echo @@end\\n" << elf;
    QStringList out;
    const ToolResult r = runTool(QStringLiteral("gdb-multiarch"), args);
    // stderr comes after stdout here: each command's error is matched by its text alone.
    const QString text = QString::fromUtf8(r.out);
    for (int i = 0; i < commands.size(); ++i) {
        const QString open = QStringLiteral("@@%1\n").arg(i);
        const QString close = i + 1 < commands.size() ? QStringLiteral("@@%1\n").arg(i + 1) : QStringLiteral("@@end\n");
        const qsizetype from = text.indexOf(open), to = text.indexOf(close);
        out << (from < 0 || to < 0 ? QString() : text.mid(from + open.size(), to - from - open.size()).trimmed());
    }
    out << QString::fromUtf8(r.err);
    return out;
}

// Debug.print and Debug.evaluate of an expression that has no value say why, in gdb's words, on
// the console; an extern global defined in an assembler file without debug information prints
// with its declaration's type, as gdb prints it.
TEST(DebugScriptGdb, ExpressionsWithoutAValueSayWhyAndExternGlobalsReadTheirType)
{
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    const QString elf = buildElf(dir, QStringLiteral("parity"), QStringLiteral("arm-none-eabi-gcc"),
                                 {"parity/parity.c", "parity/parity_asm.s"}, {"-O0", "-gdwarf-4"});
    ASSERT_FALSE(elf.isEmpty());
    const QStringList gdb = gdbSays(elf, {"print nosuchname", "print/x svc_count", "print/x svc_table[2]"});
    ASSERT_TRUE(gdb.last().contains(QLatin1String("No symbol \"nosuchname\" in current context.")))
        << gdb.last().toStdString();
    const QStringList lines = runScript(dir, elf,
                                        "Debug.wait(5000);\n"
                                        "Debug.echo('@print');\n"
                                        "Debug.print('nosuchname');\n"
                                        "Debug.echo('@evaluate');\n"
                                        "var v = Debug.evaluate('nosuchname');\n"
                                        "Debug.echo('@gives ' + v);\n"
                                        "Debug.echo('@syntax');\n"
                                        "Debug.print('1 +');\n"
                                        "Debug.echo('@extern');\n"
                                        "Debug.print('svc_count', 'x');\n"
                                        "Debug.print('svc_table[2]', 'x');\n"
                                        "Debug.echo('@sum ' + Debug.evaluate('svc_count + svc_table[2]'));\n"
                                        "Debug.quit();\n");
    auto after = [&](const char *marker) {
        const qsizetype at = lines.indexOf(QLatin1String(marker));
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QStringLiteral("(nothing)");
    };
    const std::string all = lines.join('\n').toStdString();
    EXPECT_EQ(after("@print"), QStringLiteral("No symbol \"nosuchname\" in current context.")) << all;
    EXPECT_EQ(after("@evaluate"), QStringLiteral("No symbol \"nosuchname\" in current context.")) << all;
    const QString syntax = after("@syntax");
    EXPECT_FALSE(syntax.startsWith(QLatin1Char('@')) || syntax.isEmpty()) << all;
    const qsizetype extern_ = lines.indexOf(QStringLiteral("@extern"));
    ASSERT_GE(extern_, 0) << all;
    ASSERT_LT(extern_ + 2, lines.size()) << all;
    // gdb: "$1 = 0x1", "$2 = 0x9"
    EXPECT_EQ(lines[extern_ + 1].trimmed().toUInt(nullptr, 16), gdb[1].section(QStringLiteral(" = "), 1).toUInt(nullptr, 16))
        << all << "\ngdb: " << gdb[1].toStdString();
    EXPECT_EQ(lines[extern_ + 2].trimmed().toUInt(nullptr, 16), gdb[2].section(QStringLiteral(" = "), 1).toUInt(nullptr, 16))
        << all << "\ngdb: " << gdb[2].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("@sum 10"))) << all;
}

// Debug.breakexpr plants a function's breakpoint where the command line's -break and gdb's
// break do: past the prologue, at a C++ template member by its demangled name (an optimiser's
// clone of it too), at an inlined function's instance.
TEST(DebugScriptGdb, BreakexprPlantsWhereGdbBreaks)
{
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    struct Program {
        const char *name, *compiler;
        QStringList sources, flags, functions;
    };
    const Program programs[] = {
        {"c-O0", "arm-none-eabi-gcc", {"gdbset/gdbset.c"}, {"-O0", "-gdwarf-4"}, {"by_value", "half_sum", "fold"}},
        {"cxx-O0", "arm-none-eabi-g++", {"gdbset/gdbset.cpp"}, {"-O0", "-gdwarf-5", "-fno-exceptions", "-fno-rtti"},
         {"geo::Circle::area", "geo::Ring<int, 8>::push(int const&)", "geo::Vec2::operator+"}},
        {"cxx-O2", "arm-none-eabi-g++", {"gdbset/gdbset.cpp"}, {"-O2", "-gdwarf-4", "-fno-exceptions", "-fno-rtti"},
         {"geo::Circle::area", "geo::Ring<int, 8>::push(int const&)", "grid_sum"}},
    };
    for (const Program &p : programs) {
        SCOPED_TRACE(p.name);
        const QString elf = buildElf(dir, QString::fromLatin1(p.name), QString::fromLatin1(p.compiler), p.sources, p.flags);
        ASSERT_FALSE(elf.isEmpty());
        QStringList commands;
        for (const QString &f : p.functions)
            commands << QStringLiteral("break ") + f;
        commands << "info breakpoints";
        const QStringList gdb = gdbSays(elf, commands);
        // "1       breakpoint     keep y   0x00000064 in by_value at ..."; "1.2  y  0x..." for more.
        static const QRegularExpression row(QStringLiteral("^(\\d+)(?:\\.\\d+)?\\s+(?:breakpoint\\s+keep\\s+)?y\\s+0x([0-9a-f]+)"));
        std::map<int, QStringList> theirs;
        for (const QString &line : gdb[commands.size() - 1].split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = row.match(line.trimmed());
            if (m.hasMatch())
                theirs[m.captured(1).toInt()] << QString::number(m.captured(2).toUInt(nullptr, 16), 16);
        }
        QString script = QStringLiteral("Debug.wait(5000);\n");
        for (const QString &f : p.functions)
            script += QStringLiteral("Debug.echo('@' + Debug.breakexpr('%1'));\n").arg(f);
        script += QStringLiteral("Debug.showbreak(0);\nDebug.quit();\n");
        const QStringList lines = runScript(dir, elf, script);
        const std::string all = lines.join('\n').toStdString();
        // "2) geo::Ring<int, 8>::push(int const&) 0x00000044"
        for (int i = 0; i < p.functions.size(); ++i) {
            SCOPED_TRACE(p.functions[i].toStdString());
            ASSERT_TRUE(theirs.count(i + 1)) << gdb[commands.size() - 1].toStdString();
            const QString prefix = QStringLiteral("%1) %2 ").arg(i + 1).arg(p.functions[i]);
            QStringList ours;
            for (const QString &line : lines)
                if (line.startsWith(prefix))
                    for (const QString &word : line.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        if (word.startsWith(QLatin1String("0x")))
                            ours << QString::number(word.mid(2).toUInt(nullptr, 16), 16);
            ASSERT_FALSE(ours.isEmpty()) << all;
            // Of several locations the listing names the first.
            EXPECT_TRUE(theirs[i + 1].contains(ours.first())) << all << "\ngdb: " << theirs[i + 1].join(' ').toStdString();
        }
    }
}

} // namespace
