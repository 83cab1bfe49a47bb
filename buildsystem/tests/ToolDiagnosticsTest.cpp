// The GCC diagnostic parser on what the Debian ARM toolchain and GNU make really print: the
// sources in tests/data/diagnostics are compiled, assembled, linked and made at test time under
// LC_ALL=C, and every line goes through the parser as the build log offers it (dropped lines
// first, then parsed). The diagnostics that result (level above 0) must be exactly those below.
#include "buildsystem/GCCDiagnosticParser.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

using namespace dravo::test;

namespace {

struct Expected {
    QString file;  // relative to the working directory; "<tool>" for the program itself, "" for none
    int line;
    int column;
    Bookmark::Level level;
    QString text;
};

struct Output {
    int exitCode = -1;
    QStringList out;
    QStringList err;
    QString transcript() const { return "stdout:\n" + out.join('\n') + "\nstderr:\n" + err.join('\n'); }
};

QStringList lines(const QByteArray &bytes)
{
    QStringList list = QString::fromUtf8(bytes).split('\n');
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

// The tools run as the build's children do: LC_ALL=C added to the inherited environment.
Output run(const QString &program, const QStringList &args, const QString &directory)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(directory);
    p.start(program, args);
    Output o;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return o;
    o.exitCode = p.exitCode();
    o.out = lines(p.readAllStandardOutput());
    o.err = lines(p.readAllStandardError());
    return o;
}

QString toolPath(const char *name)
{
    const ToolResult r = runTool("arm-none-eabi-gcc", {QStringLiteral("-print-prog-name=") + name});
    return QDir::cleanPath(QString::fromUtf8(r.out).trimmed());
}

class ToolDiagnostics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
        DRAVO_REQUIRE_TOOL("make");
        ASSERT_TRUE(dir.isValid());
        work = dir.path();
        const QString from = dataPath("diagnostics");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            writeFile(work + "/" + QDir(from).relativeFilePath(file), readFile(file));
        }
    }

    // Runs the tool in the working directory, parses its output as the build log would and
    // compares the diagnostics with the table; the lines the parser dropped are kept in dropped.
    void check(const QString &program, const QStringList &args, const std::vector<Expected> &expected,
               bool failure = true)
    {
        dropped.clear();
        ASSERT_TRUE(QFileInfo(program).isExecutable() || !findTool(program).isEmpty()) << program.toStdString();
        const Output o = run(program, args, work);
        ASSERT_EQ(o.exitCode != 0, failure) << o.transcript().toStdString();
        const QString generator = QFileInfo(program).fileName();
        GCCDiagnosticParser parser;
        std::vector<Bookmark> found;
        for (bool standardError : {false, true}) {
            for (const QString &line : standardError ? o.err : o.out) {
                if (parser.filterOut(work, generator, line)) {
                    dropped.append(line);
                    continue;
                }
                Bookmark b;
                parser.parse(work, generator, line, b, standardError);
                if (b.level() != Bookmark::NoLevel)
                    found.push_back(b);
            }
        }
        const std::string transcript = o.transcript().toStdString();
        EXPECT_EQ(found.size(), expected.size()) << transcript;
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("diagnostic " + std::to_string(i));
            QString file = found[i].url();
            if (file.startsWith(work + "/"))
                file = file.mid(work.size() + 1);
            else if (file == QFileInfo(program).absoluteFilePath())
                file = "<tool>";
            if (i >= expected.size()) {
                ADD_FAILURE() << "unexpected: {\"" << file.toStdString() << "\", " << found[i].line() << ", "
                              << found[i].column() << ", " << int(found[i].level()) << ", \""
                              << found[i].title().toStdString() << "\"}";
                continue;
            }
            const Expected &e = expected[i];
            EXPECT_EQ(file.toStdString(), e.file.toStdString());
            EXPECT_EQ(found[i].line(), e.line);
            EXPECT_EQ(found[i].column(), e.column);
            EXPECT_EQ(found[i].level(), e.level);
            EXPECT_EQ(found[i].title().toStdString(), e.text.toStdString());
        }
    }

    void compile(const QStringList &files)
    {
        const ToolResult r = runTool("arm-none-eabi-gcc", QStringList{"-g", "-c"} + files, {}, 60000, work);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    QTemporaryDir dir;
    QString work;
    QStringList dropped;
};

TEST_F(ToolDiagnostics, Compiler)
{
    const QString cc1 = toolPath("cc1");
    // An error in a header reached through an include chain (the chain's first file, named
    // relative to the working directory, is a location), an error on a source line that quotes
    // "error: " (its excerpt must not count as another), warnings and a note.
    check(cc1, {"-quiet", "-Wall", "main.c", "-o", "main.s"},
          {
              {"inc/a.h", 1, -1, Bookmark::Find, "a.h"},
              {"main.c", 1, -1, Bookmark::Find, "main.c"},
              {"inc/b.h", 1, 22, Bookmark::Error, "'undefined_b' undeclared (first use in this function)"},
              {"inc/b.h", 1, 22, Bookmark::Note,
               "each undeclared identifier is reported only once for each function it appears in"},
              {"main.c", 5, 12, Bookmark::Error, "'x' undeclared (first use in this function)"},
              {"main.c", 4, 9, Bookmark::Warning, "unused variable 'unused' [-Wunused-variable]"},
              {"inc/b.h", 1, 35, Bookmark::Warning, "control reaches end of non-void function [-Wreturn-type]"},
          });
    // The C locale's context lines and every quoted source and caret line go unseen.
    const QStringList droppedLines = {
        "inc/b.h: In function 'b':",
        "    1 | int b(void) { return undefined_b; }",
        "      |                      ^~~~~~~~~~~",
        "main.c: In function 'main':",
        "    5 |     return x + sizeof \"error: not ours\";",
        "      |            ^",
        "    4 |     int unused;",
        "      |         ^~~~~~",
        "inc/b.h: In function 'b':",
        "    1 | int b(void) { return undefined_b; }",
        "      |                                   ^",
    };
    EXPECT_EQ(dropped.join('\n').toStdString(), droppedLines.join('\n').toStdString());
    check(cc1, {"-quiet", "missing.c", "-o", "missing.s"},
          {
              {"missing.c", 1, 10, Bookmark::Error, "nosuch.h: No such file or directory"},
          });
    // An absolute header name after the keyword: the place is still the including line.
    check(cc1, {"-quiet", "absolute.c", "-o", "absolute.s"},
          {
              {"absolute.c", 1, 10, Bookmark::Error, "/no/such/header.h: No such file or directory"},
          });
}

TEST_F(ToolDiagnostics, Assembler)
{
    check(toolPath("as"), {"bad.s", "-o", "bad.o"},
          {
              {"bad.s", 3, -1, Bookmark::Error, "bad instruction `foo r0,r1'"},
              {"bad.s", 4, -1, Bookmark::Warning, "value 0x100000000 truncated to 0x0"},
          });
}

TEST_F(ToolDiagnostics, Linker)
{
    const QString ld = toolPath("ld");
    ASSERT_EQ(QFileInfo(ld).fileName(), "ld");
    compile({"a.c", "b.c", "big.c"});
    // With line information the multiple definition and the undefined reference are located;
    // the linker's "in function" context lines add nothing.
    check(ld, {"-e", "main", "a.o", "b.o", "-o", "out.elf"},
          {
              {"b.c", 1, -1, Bookmark::Error,
               "multiple definition of `dup'; a.o:" + work + "/a.c:1: first defined here"},
              {"a.c", 3, -1, Bookmark::Error, "undefined reference to `missing'"},
          });
    EXPECT_EQ(dropped, QStringList({ld + ": b.o: in function `dup':", ld + ": a.o: in function `main':"}));
    // Everything else the linker says on standard error is an error; without a source
    // position it has no location (the linker program is none).
    check(ld, {"-T", "nosuch.ld", "a.o", "-o", "out.elf"},
          {
              {"", -1, -1, Bookmark::Error,
               ld + ": cannot open linker script file nosuch.ld: No such file or directory"},
          });
    check(ld, {"nosuch.o", "-o", "out.elf"},
          {
              {"", -1, -1, Bookmark::Error, "cannot find nosuch.o: No such file or directory"},
          });
    check(ld, {"-T", "small.ld", "-e", "start", "big.o", "-o", "out.elf"},
          {
              {"", -1, -1, Bookmark::Error, "out.elf section `.data' will not fit in region `ROM'"},
              {"", -1, -1, Bookmark::Error, "region `ROM' overflowed by 3876 bytes"},
          });
    // A fault in the script is located in the script.
    check(ld, {"-T", "broken.ld", "a.o", "-o", "out.elf"},
          {
              {"broken.ld", 5, -1, Bookmark::Error, "syntax error"},
          });
}

// Linked through the compiler driver, as the GNU rules link: the driver's linker writes its
// complaints on the driver's standard error under its own name, and they are errors too.
TEST_F(ToolDiagnostics, LinkerThroughTheDriver)
{
    compile({"a.c"});
    check(findTool("arm-none-eabi-gcc"), {"-nostartfiles", "a.o", "-lnosuchlib", "-o", "out.elf"},
          {
              // The driver's "collect2: error: ld returned 1 exit status" repeats the failure.
              {"", -1, -1, Bookmark::Error, "cannot find -lnosuchlib: No such file or directory"},
          });
}

TEST_F(ToolDiagnostics, LinkerWithoutLineInformation)
{
    const QString ld = toolPath("ld");
    const ToolResult r = runTool("arm-none-eabi-gcc", {"-c", "a.c", "b.c"}, {}, 60000, work);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    check(ld, {"-e", "main", "a.o", "b.o", "-o", "out.elf"},
          {
              // Both on one line: located at the first file named, without a line.
              {"b.c", -1, -1, Bookmark::Error,
               "b.c:(.text+0x0): multiple definition of `dup'; a.o:a.c:(.text+0x0): first defined here"},
              {"a.c", -1, -1, Bookmark::Error, "a.c:(.text+0x24): undefined reference to `missing'"},
          });
}

TEST_F(ToolDiagnostics, Make)
{
    const QString make = findTool("make");
    check(make, {"-f", "override.mk"},
          {
              {"override.mk", 4, -1, Bookmark::Warning, "overriding recipe for target 'all'"},
              {"override.mk", 2, -1, Bookmark::Warning, "ignoring old recipe for target 'all'"},
          },
          false);
    check(make, {"-f", "separator.mk"},
          {
              {"separator.mk", 2, -1, Bookmark::Error, "*** missing separator.  Stop."},
          });
    // make's own "make: ***" lines name no location and carry no keyword: no diagnostic.
    check(make, {"-f", "fail.mk"}, {});
    check(make, {"-f", "norule.mk"}, {});
}

} // namespace
