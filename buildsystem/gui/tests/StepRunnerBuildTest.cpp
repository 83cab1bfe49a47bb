// The IDE step runner building the bundled example with the real GNU ARM tools: a compile
// error, a warning and a link error become counted, located task-list diagnostics equal to
// what the GCC parser makes of the same lines, and a failed step leaves no output behind.
#include "ARMRulesSupport.h"
#include "FakeToolchainSupport.h"

#include "buildsystem/GCCDiagnosticParser.h"
#include "toolchain/ARMBuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "foundation/MacroSystem.h"
#include "project/ProjectSystem.h"
#include "ui/docking/output/OutputLog.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Keeps every line the step runner hands over, with where it came from.
class RecordingLog : public BuildLog
{
public:
    struct Line
    {
        QString directory, generator, text;
        bool standardError;
    };
    BuildLogItem *processOutput(const QString &text, bool isErrorOutput) override
    {
        lines.append({workingDirectory(), generator(), text, isErrorOutput});
        return BuildLog::processOutput(text, isErrorOutput);
    }
    QList<Line> lines;
};

struct ExampleBuild : ::testing::Test
{
    ExampleBuild()
    {
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QStringLiteral(DRAVO_BINARY_DIR), QString());
        workspace = std::make_unique<FakeWorkspace>(std::make_unique<ARMBuildSystem>(QStringList{QStringLiteral("elf")}));
        buildSystem = workspace->buildRules();
        log.setParser(new GCCDiagnosticParser);
        buildLog = &log;
    }
    ~ExampleBuild() override
    {
        buildLog = nullptr;
        buildSystem = nullptr;
        workspace.reset();
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QString(), QString());
    }

    // The example copied, with main.c and an extra file extra.c of the given texts.
    QString copyExample(const QByteArray &mainAddition, const QByteArray &extra)
    {
        const QString from = QStringLiteral(DRAVO_SOURCE_DIR "/examples/hello-cm3");
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            QByteArray text = readFile(from + "/" + name);
            if (name == u"main.c")
                text += mainAddition;
            if (name.endsWith(u".wzp"))
                text.replace("<file file_name=\"main.c\"/>", "<file file_name=\"main.c\"/><file file_name=\"extra.c\"/>");
            writeFile(dir.filePath(name), text);
        }
        writeFile(dir.filePath("extra.c"), extra);
        return dir.filePath("hello-cm3.wzp");
    }

    int build(const QString &solution)
    {
        workspace->projects->loadSolution(solution);
        workspace->projects->loadedSolution();
        OmbrelBuilder builder(&log);
        return workspace->buildRules()->build(workspace->projects->solutionElement(), QStringLiteral("THUMB Debug"),
                                             &builder, 0, true, false);
    }

    // What the log listed must be what a fresh parser makes of the lines it was given.
    void expectDiagnosticsMatchTheParser()
    {
        GCCDiagnosticParser parser;
        QList<Bookmark> expected;
        for (const RecordingLog::Line &l : log.lines) {
            Bookmark b;
            if (parser.filterOut(l.directory, l.generator, l.text))
                continue;
            if (parser.parse(l.directory, l.generator, l.text, b, l.standardError) && b.level() >= 1)
                expected.append(b);
        }
        ASSERT_EQ(size_t(expected.size()), log.diagnostics().size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const BuildLog::DiagnosticInfo &d = log.diagnostics()[size_t(i)];
            SCOPED_TRACE(d.bookmark.title().toStdString());
            EXPECT_EQ(d.bookmark.url(), expected[i].url());
            EXPECT_EQ(d.bookmark.line(), expected[i].line());
            EXPECT_EQ(d.bookmark.column(), expected[i].column());
            EXPECT_EQ(d.bookmark.title(), expected[i].title());
            EXPECT_EQ(d.bookmark.level(), expected[i].level());
            // The row shows the parser's message.
            EXPECT_EQ(d.item->message(), expected[i].title());
        }
    }

    const BuildLog::DiagnosticInfo *find(const char *titlePart) const
    {
        for (const BuildLog::DiagnosticInfo &d : log.diagnostics())
            if (d.bookmark.title().contains(QLatin1String(titlePart)))
                return &d;
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<FakeWorkspace> workspace;
    RecordingLog log;
};

TEST_F(ExampleBuild, CompileErrorAndWarningBecomeLocatedCountedCards)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const QString solution = copyExample("#warning \"check the clock\"\n",
                                         "int extra(void)\n{\n    return undeclared_name;\n}\n");
    const int result = build(solution);
    EXPECT_EQ(result, BuildSystem::Failed);
    expectDiagnosticsMatchTheParser();

    const int mainLines = int(readFile(dir.filePath("main.c")).count('\n'));
    const BuildLog::DiagnosticInfo *warning = find("check the clock");
    const BuildLog::DiagnosticInfo *error = find("undeclared_name");
    ASSERT_TRUE(warning && error) << qPrintable(log.outputLog()->text());
    const QString root = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(QDir(warning->bookmark.url()).canonicalPath(), root + "/main.c");
    EXPECT_EQ(warning->bookmark.line(), mainLines);
    EXPECT_EQ(warning->bookmark.column(), 2);
    EXPECT_EQ(warning->bookmark.level(), Bookmark::Warning);
    EXPECT_EQ(QDir(error->bookmark.url()).canonicalPath(), root + "/extra.c");
    EXPECT_EQ(error->bookmark.line(), 3);
    EXPECT_EQ(error->bookmark.column(), 12);
    EXPECT_EQ(error->bookmark.level(), Bookmark::Error);

    // Counted into the build's task card.
    EXPECT_GE(log.errors(), 1);
    EXPECT_EQ(log.warnings(), 1);

    // The failed compile left no object file behind.
    EXPECT_TRUE(QDir(dir.filePath("THUMB Debug")).entryList({"extra.o"}, QDir::Files, QDir::NoSort).isEmpty()
                || !QFileInfo::exists(dir.filePath("THUMB Debug/extra.o")));

    // Next error goes to the error first, at its line; a double-click on the warning locates it.
    QSignalSpy located(&log, &BuildLog::locateBookmark);
    log.locateNext();
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<Bookmark>().line(), 3);
    EXPECT_EQ(located[0][0].value<Bookmark>().title(), error->bookmark.title());
    log.locateResult(warning->item);
    ASSERT_EQ(located.size(), 2);
    EXPECT_EQ(located[1][0].value<Bookmark>().line(), mainLines);
}

TEST_F(ExampleBuild, LinkErrorIsACardAndTheBuildFails)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // A constructor is kept by the linker's section collection, so its call must resolve.
    const QString solution = copyExample("void missing_function(void);\n"
                                         "__attribute__((constructor)) static void needs_missing(void)\n"
                                         "{\n    missing_function();\n}\n",
                                         "int extra_value;\n");
    const int result = build(solution);
    EXPECT_EQ(result, BuildSystem::Failed);
    expectDiagnosticsMatchTheParser();
    const BuildLog::DiagnosticInfo *link = find("missing_function");
    ASSERT_TRUE(link) << qPrintable(log.outputLog()->text());
    EXPECT_GE(link->bookmark.level(), Bookmark::Error);
    EXPECT_GE(log.errors(), 1);
    // The link's output was removed with the failed step.
    EXPECT_TRUE(QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"}, QDir::Files).isEmpty());
}

} // namespace
