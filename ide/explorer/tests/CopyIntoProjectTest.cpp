// Copying a file into the project directory: the outcome decides whether the element may be
// repointed, and a failure never claims a copy.
#include "ide/explorer/CopyIntoProject.h"

#include "foundation/CheckedFile.h"
#include "foundation/QTxFiles.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using CopyIntoProject::Outcome;
using dravo::test::readFile;
using dravo::test::writeFile;

namespace {

// replaceQuestion returns whatever stands here, so a test sets it before it calls copy.
int g_replaceAnswer = QTx::QCheckedFile::Yes;
// Counts the questions of one case; the loop sets it back to 0 so that the expected value is 0 or
// 1, not a running total.
int g_replaceAsked = 0;

// Takes the place of the replace question. It ignores its arguments, so the tests check whether
// the question was put, not its wording or its buttons.
int replaceQuestion(QWidget *, const QString &, const QString &, const QString &, int, int, int)
{
    ++g_replaceAsked;
    return g_replaceAnswer;
}

TEST(CopyIntoProject, OutcomesAndWhatIsLeftOnDisk)
{
    // The two answers are given in each row even where the question must not come up; the expected
    // counts and outcomes show which of them was used.
    struct Case {
        const char *name;
        bool sourceReadable;
        bool localExists;
        int replace;        // the checked file's answer when the local file exists
        bool useExisting;   // the answer to "import the existing local file?"
        Outcome outcome;
        const char *local;  // the local file's bytes afterwards; null: no file
        bool message;
    } cases[] = {
        {"plain copy", true, false, QTx::QCheckedFile::Yes, false, Outcome::Copied, "remote", false},
        {"replace agreed", true, true, QTx::QCheckedFile::Yes, false, Outcome::Copied, "remote", false},
        {"replace declined, use local", true, true, QTx::QCheckedFile::No, true, Outcome::UseExisting, "local", false},
        {"replace declined, keep all", true, true, QTx::QCheckedFile::No, false, Outcome::Unchanged, "local", false},
        // The source cannot be read: nothing is claimed and the project keeps its old file.
        {"unreadable source", false, false, QTx::QCheckedFile::Yes, true, Outcome::Unchanged, nullptr, true},
        {"unreadable source, local agreed", false, true, QTx::QCheckedFile::Yes, true, Outcome::UseExisting, "local", false},
    };
    // The hook outlives the test, so it is cleared after the loop. The checks in between are
    // EXPECT, not ASSERT, so that a failed one cannot return before the clearing.
    QTx::QCheckedFile::warning = replaceQuestion;
    for (const Case &c : cases) {
        // A new directory for each case, so that no case finds an a.c left by the one before.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("elsewhere/a.c"));
        const QString local = dir.filePath(QStringLiteral("project/a.c"));
        // An unreadable source is made by not writing it: the path names no file.
        if (c.sourceReadable)
            writeFile(source, "remote");
        // Puts another file in the project directory, so the directory is there also in the cases
        // that start without a.c.
        writeFile(dir.filePath(QStringLiteral("project/other.c")), "");
        if (c.localExists)
            writeFile(local, "local");
        g_replaceAnswer = c.replace;
        g_replaceAsked = 0;
        int useAsked = 0;
        const CopyIntoProject::Result r = CopyIntoProject::copy(source, local, [&] {
            ++useAsked;
            return c.useExisting;
        });
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        // A message is expected when the copy failed and nothing local could be used. Keeping
        // everything by choice is also Unchanged, but carries no message.
        EXPECT_EQ(!r.message.isEmpty(), c.message) << c.name << ": " << r.message.toStdString();
        // The replace question needs both a local file and a source that can be read: "unreadable
        // source, local agreed" has the local file, yet expects 0 questions.
        EXPECT_EQ(g_replaceAsked, c.localExists && c.sourceReadable ? 1 : 0) << c.name;
        if (c.local)
            EXPECT_EQ(readFile(local), QByteArray(c.local)) << c.name;
        else
            EXPECT_FALSE(QFileInfo::exists(local)) << c.name;
        if (c.outcome == Outcome::Copied) {
            // cmp is an outside check on the bytes: it exits with 0 only if both files are the
            // same.
            const auto cmp = dravo::test::runTool(QStringLiteral("cmp"), {source, local});
            EXPECT_EQ(cmp.exitCode, 0) << c.name;
        }
    }
    QTx::QCheckedFile::warning = nullptr;
}

TEST(CopyIntoProject, AReadOnlyLocalFileIsReplacedWhole)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.c"));
    const QString local = dir.filePath(QStringLiteral("p/a.c"));
    // Source and old local file differ widely in size, 200000 bytes against 3, so a copy cut short
    // shows in the comparison.
    writeFile(source, QByteArray("x").repeated(200000));
    writeFile(local, "old");
    // This may return from the test at once, so it stands before the hook is installed.
    ASSERT_TRUE(QTx::setWriteable(local, false));
    QTx::QCheckedFile::warning = replaceQuestion;
    g_replaceAnswer = QTx::QCheckedFile::Yes;
    // The answer to using the local file is no, so only a real replacement can give Copied.
    const CopyIntoProject::Result r = CopyIntoProject::copy(source, local, [] { return false; });
    QTx::QCheckedFile::warning = nullptr;
    EXPECT_EQ(r.outcome, Outcome::Copied) << r.message.toStdString();
    EXPECT_EQ(readFile(local), readFile(source));
}

} // namespace
