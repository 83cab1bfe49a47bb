// The command-line step runner on real child processes: what reaches the terminal's two
// streams, in which order, the failures it counts and the environment the child sees.
#include "FakeToolchainSupport.h"

#include "buildsystem/DravoBuildBuilder.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace dravo::test;

namespace {

// Runs real commands through DravoBuildBuilder and compares the exact bytes it prints. Tests do
// their printing inside capture(), which swaps descriptors 1 and 2 for files and puts them back
// before any expectation is checked. The table of StepCase rows feeds one parameterized test; the
// remaining tests cover group indentation, echo modes, the step's directory and a failing built-in
// command. That last one also reads the shared buildSystem state.
struct Captured {
    QByteArray out, err;
};

// Runs body with the process's standard output and error sent to files; returns what each got.
Captured capture(const std::function<void()> &body)
{
    QTemporaryDir dir;
    // Text still buffered from before the swap would otherwise be written into the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    FILE *out = std::fopen(qPrintable(dir.filePath("out")), "w");
    FILE *err = std::fopen(qPrintable(dir.filePath("err")), "w");
    // Replacing the descriptors, not just the FILE pointers, also catches child processes that
    // inherit 1 and 2.
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    body();
    // Must come before the descriptors are restored, or whatever body left buffered would reach
    // the terminal instead of the files.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::fclose(out);
    std::fclose(err);
    // Both files are read before dir is destroyed, which deletes them.
    return {readFile(dir.filePath("out")), readFile(dir.filePath("err"))};
}

struct StepCase {
    const char *name;
    QStringList command;
    // Added to what the child gets anyway: EnvironmentApplied sets only DRAVO_STEP_VALUE, yet
    // LC_ALL is C as well.
    QStringList environment;
    bool noStderr;
    bool parser;
    // LineEnds shows the normalization: "\r\n" and a lone "\r" each end one line, the empty line
    // survives, and the unterminated "d" gains a newline.
    QByteArray out, err;
    // Counts failed steps, not error lines: ParserFilters prints an error diagnostic but expects
    // 0, because its shell exits with 0.
    int errors;
};

// The child's standard error first (on the error stream), then its standard output, both after
// it ended; a status of 255 reads as -1, a program that cannot start the same.
const StepCase stepCases[] = {
    {"OutputThenError", {"sh", "-c", "echo out; echo err >&2"}, {}, false, false, "out\n", "err\n", 0},
    {"ErrorToStdout", {"sh", "-c", "echo out; echo err >&2"}, {}, true, false, "err\nout\n", "", 0},
    {"LineEnds", {"printf", "a\\r\\nb\\rc\\n\\nd"}, {}, false, false, "a\nb\nc\n\nd\n", "", 0},
    {"FailingStatus", {"sh", "-c", "echo no >&2; exit 3"}, {}, false, false, "", "no\n", 1},
    {"Status255", {"sh", "-c", "exit 255"}, {}, false, false, "can't execute command \"sh\"\n", "", 1},
    {"Killed", {"sh", "-c", "kill -9 $$"}, {}, false, false, "can't execute command \"sh\"\n", "", 1},
    {"MissingProgram", {"/no/such/program", "x"}, {}, false, false,
     "can't execute command \"/no/such/program\"\n", "", 1},
    {"EnvironmentApplied", {"sh", "-c", "echo $DRAVO_STEP_VALUE $LC_ALL"}, {"DRAVO_STEP_VALUE=7"}, false, false,
     "7 C\n", "", 0},
    {"ParserFilters", {"sh", "-c", "echo \"a.c: In function 'f':\" >&2; echo \"a.c:1: error: x\" >&2"}, {},
     false, true, "", "a.c:1: error: x\n", 0},
};

// GoogleTest finds this overload by argument type and shows the case name instead of the struct's
// raw bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class StepRunner : public testing::TestWithParam<StepCase>
{
};

TEST_P(StepRunner, CopiesTheChildsLinesAndCountsFailures)
{
    const StepCase &c = GetParam();
    // Declared before the builder that holds its address, so it is destroyed after it.
    GCCDiagnosticParser parser;
    DravoBuildBuilder builder(false, false, c.noStderr, c.parser ? &parser : nullptr);
    const Captured got = capture([&] {
        builder.init();
        builder.setCommand(c.command);
        builder.setEnvironment(c.environment);
        builder.doit();
    });
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(builder.getErrorCount(), c.errors);
}

// The row name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Steps, StepRunner, testing::ValuesIn(stepCases),
                         [](const testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

TEST(StepRunnerProgress, IndentsGroupsAndDropsWhatIsNotPrintableASCII)
{
    DravoBuildBuilder builder(false, false, false, nullptr);
    const Captured got = capture([&] {
        builder.beginGroup(nullptr, QStringLiteral("outer"), 0);
        // The tab, the two non-ASCII characters and the trailing newline vanish, while the space
        // between them stays. Two open groups give four spaces of indent.
        builder.beginGroup(nullptr, QString::fromUtf8("tab\there caf\u00e9 \u4e00end\n"));
        builder.note(QStringLiteral("note"));
        builder.endGroup(nullptr);
        builder.endGroup(nullptr);
        builder.message(QStringLiteral("top"));
    });
    EXPECT_EQ(got.out, "  outer\n    tabhere caf end\n    note\ntop\n");
    EXPECT_EQ(got.err, "");
}

TEST(StepRunnerProgress, ShowOnlyPrintsTheCommandAndRunsNothing)
{
    QTemporaryDir dir;
    DravoBuildBuilder builder(true, true, false, nullptr);
    const Captured got = capture([&] {
        builder.init();
        builder.setDirectory(dir.path());
        // Running this would create the file in dir, so its absence proves that nothing ran.
        builder.setCommand({"touch", "made"});
        builder.doit();
    });
    EXPECT_EQ(got.out, "touch made\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("made")));
    EXPECT_EQ(builder.getErrorCount(), 0);
}

TEST(StepRunnerProgress, EchoPrintsAndRunsInTheStepsDirectory)
{
    QTemporaryDir dir;
    DravoBuildBuilder builder(true, false, false, nullptr);
    const Captured got = capture([&] {
        builder.init();
        builder.setDirectory(dir.path());
        // touch creates no directories, so the file can exist only if the builder made sub/deeper
        // first.
        builder.setOutputFiles({dir.filePath("sub/deeper/out.o")});
        builder.setCommand({"touch", "sub/deeper/out.o"});
        builder.doit();
    });
    EXPECT_EQ(got.out, "touch sub/deeper/out.o\n");
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/deeper/out.o")));
}

// A failed built-in command is a failed step: it fails the build and is counted, so the
// programs end with a non-zero status.
TEST(StepRunnerBuiltins, FailedBuiltinCommandCountsAndFailsTheBuild)
{
    QTemporaryDir dir;
    FakeWorkspace workspace(QStringLiteral("true"), dir.filePath("log"));
    DravoBuildBuilder builder(false, false, false, nullptr);
    // Cleared so that a true value afterwards must come from this step.
    buildSystem->m_failed = false;
    const Captured got = capture([&] {
        builder.init();
        builder.setDirectory(dir.path());
        builder.setCommand({"chmod", "644", dir.filePath("no-such-file")});
        builder.doit();
    });
    EXPECT_FALSE(got.out.isEmpty()) << "the built-in command's error text";
    EXPECT_TRUE(buildSystem->m_failed);
    EXPECT_EQ(builder.getErrorCount(), 1);
}

} // namespace
