/*
 * Checks the questions asked before a file is opened for writing: whether to replace an existing
 * file and whether to create its directory. The static warning and critical hooks are replaced by
 * a function that records each question and returns a prepared answer, so no window is needed. The
 * last test clears the hooks to see which answers are given when nobody can be asked.
 */
#include "foundation/CheckedFile.h"

#include "tests/common/TestUtil.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravo::test;
using QTx::QCheckedFile;

namespace {

struct Question {
    QString caption;
    QString heading;
    QString text;
    int buttons[3];
};

// Global because the hooks are plain function pointers and cannot carry state of their own.
QList<Question> questions;
QList<int> answers; // given in order; a missing answer is the first button

int record(QWidget *, const QString &caption, const QString &heading, const QString &text, int b0, int b1, int b2)
{
    questions.append({caption, heading, text, {b0, b1, b2}});
    // The answer is the low byte of the button value; higher bits are left out, so 0x103 answers
    // 3.
    return answers.isEmpty() ? (b0 & 0xff) : answers.takeFirst();
}

class CheckedFileTest : public ::testing::Test
{
protected:
    // The hooks and both lists outlive a test, so they are set up afresh each time; otherwise an
    // unused answer would reach the next test.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QCheckedFile::warning = record;
        QCheckedFile::critical = record;
        questions.clear();
        answers.clear();
    }
    void TearDown() override
    {
        // Null makes the next check install the headless functions, as the last test shows.
        QCheckedFile::warning = nullptr;
        QCheckedFile::critical = nullptr;
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_F(CheckedFileTest, ReplacingAnExistingFileAsksOnce)
{
    const QString name = tmp.path() + QStringLiteral("/out.txt");
    writeFile(name, "keep me");

    answers = {QCheckedFile::No};
    QCheckedFile declined(name);
    EXPECT_FALSE(declined.open(QIODevice::WriteOnly));
    // Stops the test here if nothing was asked, since questions[0] would not exist.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(questions[0].heading, QStringLiteral("File 'out.txt' exists"));
    EXPECT_EQ(questions[0].text, QStringLiteral("The file '") + name
                                     + QStringLiteral("' already exists.\n\nDo you want to replace it?"));
    EXPECT_EQ(questions[0].buttons[0], 3);
    EXPECT_EQ(questions[0].buttons[1], 0x304);
    EXPECT_EQ(questions[0].buttons[2], 0);
    // Opening for writing truncates, so the question has to come before the file is touched.
    EXPECT_EQ(readFile(name), QByteArray("keep me"));

    questions.clear();
    answers = {QCheckedFile::Yes};
    QCheckedFile accepted(name);
    ASSERT_TRUE(accepted.open(QIODevice::WriteOnly));
    accepted.write("new");
    accepted.close();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(readFile(name), QByteArray("new"));

    // Reading never asks.
    questions.clear();
    QCheckedFile reader(name);
    EXPECT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(questions.isEmpty());
    // For reading, the check passes even without the directory; finding out that the file is
    // absent is left to the opening itself.
    EXPECT_TRUE(QCheckedFile::openCheck(tmp.path() + QStringLiteral("/no/such/dir/f"), QIODevice::ReadOnly));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CheckedFileTest, MissingDirectoryIsOfferedAndCreated)
{
    // Two levels are absent, so one "yes" has to create both.
    const QString dir = tmp.path() + QStringLiteral("/a/b");
    const QString name = dir + QStringLiteral("/f.txt");

    answers = {QCheckedFile::No};
    EXPECT_FALSE(QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].heading, QStringLiteral("Directory does not exist"));
    EXPECT_EQ(questions[0].text,
              QStringLiteral("The directory '") + dir + QStringLiteral("' does not exist.\n\nDo you want to create it?"));
    EXPECT_EQ(questions[0].buttons[0], 0x103);
    EXPECT_EQ(questions[0].buttons[1], 0x204);
    EXPECT_FALSE(QFileInfo::exists(dir));

    questions.clear();
    answers = {QCheckedFile::Yes};
    QCheckedFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the directory is asked about: the file is new, so there is nothing to replace.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(QFileInfo(dir).isDir());

    // A directory that cannot be made is reported through the critical hook.
    questions.clear();
    answers = {QCheckedFile::Yes};
    // A plain file in the middle of the path makes creating the directory fail even for root,
    // which missing permissions would not.
    writeFile(tmp.path() + QStringLiteral("/plain"), "x");
    EXPECT_FALSE(QCheckedFile::openCheck(tmp.path() + QStringLiteral("/plain/sub/f"), QIODevice::WriteOnly));
    // The offer comes first, then the error. Only one answer was prepared, so the error gets its
    // first button, 0x101 & 0xff = 1.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(questions[1].heading, QStringLiteral("Can't create directory"));
    EXPECT_EQ(questions[1].text, QStringLiteral("Cannot create directory '") + tmp.path() + QStringLiteral("/plain/sub'."));
    EXPECT_EQ(questions[1].buttons[0], 0x101);
}

TEST_F(CheckedFileTest, HeadlessDefaultsAnswerWithTheDefaultButton)
{
    QCheckedFile::warning = nullptr;
    QCheckedFile::critical = nullptr;
    const QString name = tmp.path() + QStringLiteral("/x/out.txt");
    testing::internal::CaptureStderr();
    // Missing directory: the default is Yes, so it is made.
    EXPECT_TRUE(QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    // The null hooks were filled in by the call above and stay set.
    EXPECT_EQ(QCheckedFile::warning, &QCheckedFile::standardHeadlessWarning);
    EXPECT_EQ(QCheckedFile::critical, &QCheckedFile::standardHeadlessCritical);
    writeFile(name, "x");
    // Existing file: the default is No, so nothing is replaced.
    EXPECT_FALSE(QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Do you want to replace it?"), std::string::npos);
}
