// The document rules against tools nobody here wrote: the plain-text test against coreutils' tr
// deleting the allowed bytes (nothing may be left), the session-file name against the shell's
// "${f%.*}" (strip the shortest suffix from the last dot).
#include "ide/toolwindows/core/DocumentRules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace documents;

namespace {

// What is left after tr deletes every byte of the plain-text set; fails the test when tr is missing.
QByteArray leftAfterTr(const QString &file)
{
    QProcess tr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C locale makes tr treat its input as single bytes, so the octal ranges mean byte values
    // and a byte such as 0xE9 is not taken as part of a longer character.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tr.setProcessEnvironment(env);
    tr.setStandardInputFile(file);
    // The set is tab to carriage return (0x09-0x0D), space to tilde (0x20-0x7E), 0x1A and 0xB7. No
    // shell is involved, so tr receives the backslashes and decodes the octal itself. NUL and DEL
    // lie outside the set and stay in the output.
    tr.start(QStringLiteral("tr"), {QStringLiteral("-d"), QStringLiteral("\\011-\\015\\040-\\176\\032\\267")});
    EXPECT_TRUE(tr.waitForFinished(10000)) << "tr (coreutils) must be installed";
    EXPECT_EQ(tr.exitCode(), 0);
    return tr.readAllStandardOutput();
}

QString shellSessionName(const QString &path)
{
    QProcess sh;
    // The path goes in as $1, and the second "bash" fills $0, so blanks in a path are not split or
    // interpreted. For example /w/a.b.wzp becomes /w/a.b.wzs.
    sh.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("f=$1; printf '%s' \"${f%.*}.wzs\""),
                                      QStringLiteral("bash"), path});
    EXPECT_TRUE(sh.waitForFinished(10000)) << "bash must be installed";
    return QString::fromUtf8(sh.readAllStandardOutput());
}

} // namespace

TEST(DocumentRules, PlainTextTableAgainstTr)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *label;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"single NUL", QByteArray(1, '\0')},
        {"letters CR LF and DOS EOF", QByteArray("abc\r\n\x1a")},
        {"middle dot 0xB7", QByteArray("x\xb7y")},
        {"DEL 0x7F", QByteArray("a\x7f")},
        {"Latin-1 e acute", QByteArray("caf\xe9")},
        {"UTF-8 e acute", QByteArray("caf\xc3\xa9")},
        {"form feed and vertical tab", QByteArray("\f\v\t ")},
        {"escape 0x1B", QByteArray("\x1b[0m")},
        {"0xFF", QByteArray("\xff")},
    };
    // Random blocks, mostly text with the odd stray byte, across the 64 KiB read block.
    QRandomGenerator random(0x5eed);
    // Lengths run from 1 to 139999, so blocks fall on both sides of 65536 bytes. The filler is
    // 0x20 to 0x7E, all allowed, which makes the even rounds plain text.
    for (int i = 0; i < 12; ++i) {
        QByteArray bytes(int(random.bounded(1, 140000)), 'a');
        for (char &c : bytes)
            c = char(0x20 + random.bounded(0x5f));
        // Odd rounds overwrite one byte with any value from 0 to 255. That value may itself be
        // allowed, so the expected answer comes from tr and not from the round number.
        if (i % 2)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        cases.push_back({"random", bytes});
    }
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("case.bin"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes; tr and fileIsPlainText open the file by name and
        // would otherwise see a short one.
        f.close();
        // Plain text means tr left nothing, so the empty file counts as plain.
        const bool oracle = leftAfterTr(file).isEmpty();
        EXPECT_EQ(isPlainText(c.bytes), oracle) << c.label;
        EXPECT_EQ(fileIsPlainText(file), oracle) << c.label;
    }
}

TEST(DocumentRules, UnreadableFileCountsAsText)
{
    // The directory is missing too, so the open fails whatever rights the test runs with.
    EXPECT_TRUE(fileIsPlainText(QStringLiteral("/nonexistent/dir/file.bin")));
}

TEST(DocumentRules, SessionFileUsesLastSuffixLikeTheShell)
{
    // Each file name here has a suffix. Without one the shell pattern would cut at a dot in a
    // directory: /w/dir.v2/s would shrink to /w/dir.
    for (const char *path : {"/w/a.b.wzp", "/w/blinky.rev.wzp", "/w/x.tar.wzp", "/w/plain.wzp", "/w/dir.v2/s.wzp",
                             "/w/a b/c d.e.wzp"}) {
        const QString p = QString::fromLatin1(path);
        EXPECT_EQ(sessionFileFor(p), shellSessionName(p)) << path;
    }
}

TEST(DocumentRules, HandOffByLastSuffix)
{
    struct Row {
        const char *path;
        HandOff kind;
    };
    // An inner suffix has no say: x.wzp.bak is Other although it contains .wzp, and pkg.v1.wzq is
    // still a Package.
    const Row rows[] = {
        {"/w/a.b.wzp", HandOff::Solution},    {"/w/blinky.rev.wzp", HandOff::Solution},
        {"/w/x.tar.wzp", HandOff::Solution},  {"/w/pkg.wzq", HandOff::Package},
        {"/w/pkg.v1.wzq", HandOff::Package},  {"/w/x.wzr", HandOff::Other},
        {"/w/x.wzp.bak", HandOff::Other},     {"/w/noext", HandOff::Other},
    };
    for (const Row &r : rows)
        EXPECT_EQ(handOffKind(QString::fromLatin1(r.path)), r.kind) << r.path;
    // The package name drops the directory and everything from ".v1" on, whereas a session name
    // keeps its inner dots.
    EXPECT_EQ(packageNameOf(QStringLiteral("/w/pkg.v1.wzq")), QStringLiteral("pkg"));
}

TEST(DocumentRules, Texts)
{
    EXPECT_EQ(untitledName(QStringLiteral("File%1.txt"), 3), QStringLiteral("File3.txt"));
    // Each name stands on its own line after three blanks, with no line break after the last.
    EXPECT_EQ(unsavedEditsMessage({QStringLiteral("a.c"), QStringLiteral("b.h")}),
              QStringLiteral("The following files have been edited but not saved:\n\n   a.c\n   b.h"));
    EXPECT_EQ(notPlainTextMessage(QStringLiteral("/x/y.bin")),
              QStringLiteral("The file /x/y.bin does not appear to be plain ASCII text.\n\nHow would you like to open this file?"));
    EXPECT_EQ(reloadMessage(QStringLiteral("/f.c"), QStringLiteral("IDE"), false),
              QStringLiteral("/f.c\n\nDo you want IDE to re-load this file?"));
    // The flag adds the sentence about edits on both sides, so the program name appears twice.
    EXPECT_EQ(reloadMessage(QStringLiteral("/f.c"), QStringLiteral("IDE"), true),
              QStringLiteral("/f.c\n\nThis file has been modified within IDE and has also been modified externally."
                             "\n\nDo you want IDE to re-load this file?"));
}
