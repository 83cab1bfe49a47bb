// The Debug object of dravoload -debug -script on the simulator beside gdb-multiarch over the
// same ELF files, built here with the GNU ARM toolchain from the debugger's parity and gdb-set
// sources: what Debug.print and Debug.evaluate say about an expression without a value, what an
// extern global of an assembler file reads, where Debug.breakexpr plants a function's
// breakpoint (past the prologue, C++ template and clone names, inlined functions), and which
// file's line a step into a function of another file shows (beside gdb on qemu-system-arm).
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// gdb-multiarch -batch over the ELF file alone (or, after a first command of target remote, the
// program it runs): what each command printed, its errors included.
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

// On the first example's program at -O2: Debug.breakexpr of an untyped assembler label plus an
// offset plants at the label's address plus that many bytes (gdb's print of the same
// expression), and Debug.print of a char pointer to an empty string prints it (gdb: the
// address, the symbol and ""), as it does an optimised-out value, in gdb's words.
TEST(DebugScriptGdb, LabelArithmeticPlantsByBytesAndEveryPrintShowsSomething)
{
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    const QString elf = dir.filePath(QStringLiteral("hellovalues.elf"));
    {
        const QString data = debuggerData + QStringLiteral("/hellovalues/");
        const ToolResult r = runTool(QStringLiteral("arm-none-eabi-gcc"),
                                     {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-4", "-nostartfiles",
                                      "-ffunction-sections", "-fdata-sections", "-T", data + "hellovalues.ld",
                                      data + "main.c", data + "startup.s", "-o", elf});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    const QStringList expressions = {"_vectors+8", "_vectors + 0x10", "_code_start+2"};
    QStringList commands;
    for (const QString &e : expressions)
        commands << QStringLiteral("print/x ") + e;
    commands << "print &copy[0]" << "print zeroed";
    const QStringList gdb = gdbSays(elf, commands);
    QString script = QStringLiteral("Debug.wait(5000);\n");
    for (const QString &e : expressions)
        script += QStringLiteral("Debug.breakexpr('%1');\n").arg(e);
    script += QStringLiteral("Debug.showbreak(0);\n"
                             "Debug.echo('@empty');\nDebug.print('&copy[0]');\n"
                             "Debug.echo('@removed');\nDebug.print('zeroed');\n"
                             "Debug.echo('@end');\nDebug.quit();\n");
    const QStringList lines = runScript(dir, elf, script);
    const std::string all = lines.join('\n').toStdString();
    for (int i = 0; i < expressions.size(); ++i) {
        SCOPED_TRACE(expressions[i].toStdString());
        bool ok = false;
        const unsigned theirs = gdb[i].section(QStringLiteral(" = "), 1).toUInt(&ok, 16);
        ASSERT_TRUE(ok) << gdb[i].toStdString();
        // "1) _vectors+8 0x00000008"
        const QString prefix = QStringLiteral("%1) %2 ").arg(i + 1).arg(expressions[i]);
        QString ours;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                for (const QString &word : line.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    if (ours.isEmpty() && word.startsWith(QLatin1String("0x")))
                        ours = word;
        ASSERT_FALSE(ours.isEmpty()) << all;
        EXPECT_EQ(ours.mid(2).toUInt(nullptr, 16), theirs) << all;
    }
    auto after = [&](const char *marker) {
        const qsizetype at = lines.indexOf(QLatin1String(marker));
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QStringLiteral("(nothing)");
    };
    // gdb: "$4 = 0x20000020 <copy> \"\""; ours the string as C writes it.
    ASSERT_TRUE(gdb[expressions.size()].endsWith(QLatin1String("\"\""))) << gdb[expressions.size()].toStdString();
    EXPECT_EQ(after("@empty"), QStringLiteral("\"\"")) << all;
    EXPECT_EQ(after("@removed"), gdb[expressions.size() + 1].section(QStringLiteral(" = "), 1)) << all;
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

// A step into a function of another file shows that file's line: the file the new stop's
// line-table row names, through its own unit's file table and include directories, whatever
// the version of the table. The program's three files sit in three folders and two units,
// each compiled in its own folder; every stop equals gdb's step (file, line and text), and
// where the file stepped into cannot be read, the line says so in gdb's words, never showing
// the text of the file before at the new line's number.
TEST(DebugScriptGdb, StepShowsTheLineOfTheFileSteppedInto)
{
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("clang");
    struct Build {
        const char *name;
        QStringList compiler;
    };
    const QStringList gcc = {"arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb"};
    const QStringList clang = {"clang", "--target=arm-none-eabi", "-mcpu=cortex-m3", "-mthumb"};
    const Build builds[] = {
        {"gcc-dwarf2", gcc + QStringList{"-gdwarf-2"}},     {"gcc-dwarf3", gcc + QStringList{"-gdwarf-3"}},
        {"gcc-dwarf4", gcc + QStringList{"-gdwarf-4"}},     {"gcc-dwarf5", gcc + QStringList{"-gdwarf-5"}},
        {"clang-dwarf4", clang + QStringList{"-gdwarf-4"}}, {"clang-dwarf5", clang + QStringList{"-gdwarf-5"}},
    };
    // The stops: at main, then over to the call of other, into it, out of it, over to the call
    // of helper and into it. A stop is "file:line\ttext" (gdb's file as its info source
    // locates it).
    const QString script = QStringLiteral(
        "function at() { Debug.echo('@at ' + Debug.getfilename() + ':' + Debug.getlinenumber()); }\n"
        "Debug.wait(5000); at();\n"
        "Debug.stepover(); Debug.wait(5000); at();\n"
        "Debug.stepinto(); Debug.wait(5000); at();\n"
        "Debug.stepout(); Debug.wait(5000); at();\n"
        "Debug.stepover(); Debug.wait(5000); at();\n"
        "Debug.stepinto(); Debug.wait(5000); at();\n"
        "Debug.quit();\n");
    const QStringList steps = {"continue", "next", "step", "finish", "next", "step"};
    for (const Build &b : builds) {
        SCOPED_TRACE(b.name);
        QTemporaryDir dir;
        const QString data = QStringLiteral(DRAVO_SOURCE_DIR "/loader/tests/data/steps");
        for (const char *file : {"app/main.c", "lib/other.c", "include/helper.h"}) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(QString::fromLatin1(file)).path()));
            ASSERT_TRUE(QFile::copy(data + QLatin1Char('/') + QLatin1String(file), dir.filePath(QLatin1String(file))));
        }
        const QString compiler = b.compiler.first();
        const QStringList flags = b.compiler.mid(1) + QStringList{"-O0", "-c"};
        ToolResult r = runTool(compiler, flags + QStringList{"-I../include", "main.c", "-o", "../main.o"}, QByteArray(),
                               120000, dir.filePath("app"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = runTool(compiler, flags + QStringList{"other.c", "-o", "../other.o"}, QByteArray(), 120000, dir.filePath("lib"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString elf = dir.filePath("steps.elf");
        r = runTool("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-nostartfiles", "-T",
                                          debuggerData + "/session/cm3.ld", "main.o", "other.o", "-o", elf},
                    QByteArray(), 120000, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        for (const bool readable : {true, false}) {
            SCOPED_TRACE(readable ? "all files readable" : "lib/other.c not readable");
            if (!readable) {
                ASSERT_TRUE(QFile::rename(dir.filePath("lib/other.c"), dir.filePath("lib/other.c.away")));
            }
            QStringList commands = {qemuRemoteTarget(QStringLiteral("-M lm3s6965evb -nographic -monitor none -serial "
                                                                     "none -S -gdb stdio -kernel ") + elf),
                                    "break main"};
            for (const QString &step : steps)
                commands << step << "info source";
            // Killed, qemu ends at once; left at the end of the batch, gdb waits for it seconds.
            commands << "kill";
            const QStringList gdb = gdbSays(elf, commands);
            const QString errors = gdb.last();
            QStringList theirs;
            for (int i = 0; i < steps.size(); ++i) {
                // A stop ends with its line "8\t    int w = v * scale;" (a finish adds the value
                // returned after it); of a file gdb cannot read the line goes to its errors as
                // "8\tother.c: No such file or directory.", after "other (v=3) at other.c:8".
                // info source says "Located in /path" of a file it read.
                const QString said = gdb[2 + 2 * i], source = gdb[3 + 2 * i];
                static const QRegularExpression numbered(QStringLiteral("^(\\d+)\t(.*)$"),
                                                         QRegularExpression::MultilineOption);
                static const QRegularExpression header(QStringLiteral(" at \\S+:(\\d+)$"),
                                                       QRegularExpression::MultilineOption);
                static const QRegularExpression located(QStringLiteral("^Located in (.*)$"),
                                                        QRegularExpression::MultilineOption);
                QString line, text;
                for (QRegularExpressionMatchIterator m = numbered.globalMatch(said); m.hasNext();) {
                    const QRegularExpressionMatch n = m.next();
                    line = n.captured(1);
                    text = n.captured(2);
                }
                const QRegularExpressionMatch where = located.match(source);
                QString file = where.captured(1);
                if (!where.hasMatch()) {
                    file = QStringLiteral("(unread) ") + dir.filePath("lib/other.c");
                    line = header.match(said).captured(1);
                    const QRegularExpression reported(QStringLiteral("^%1\t(.*)$").arg(line),
                                                      QRegularExpression::MultilineOption);
                    text = reported.match(errors).captured(1);
                }
                theirs << file + QLatin1Char(':') + line + QLatin1Char('\t') + text;
            }
            const QStringList lines = runScript(dir, elf, script);
            QStringList ours;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                if (!lines[i].startsWith(QLatin1String("@at ")))
                    continue;
                // The stop's line "8:\t    int w = v * scale;" comes before the echo; of a file
                // not read, "8:\t/path/lib/other.c: No such file or directory.", which names the
                // file by its path where gdb names it as its unit records it.
                const QString file = lines[i].mid(4).section(QLatin1Char(':'), 0, -2);
                const QString shown = lines[i - 1];
                QString text = shown.section(QLatin1Char('\t'), 1);
                const bool read = QFileInfo::exists(file);
                if (!read)
                    text = QFileInfo(text.section(QLatin1String(": "), 0, 0)).fileName() + QLatin1String(": ") +
                           text.section(QLatin1String(": "), 1);
                ours << (read ? QString() : QStringLiteral("(unread) ")) + file + QLatin1Char(':') +
                            shown.section(QLatin1Char(':'), 0, 0) + QLatin1Char('\t') + text;
            }
            EXPECT_EQ(ours.join('\n').toStdString(), theirs.join('\n').toStdString())
                << lines.join('\n').toStdString() << "\ngdb:\n" << gdb.join('\n').toStdString();
        }
    }
}

} // namespace
