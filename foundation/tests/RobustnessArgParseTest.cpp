// Damaged and looping indirect argument files end promptly with reported errors.
#include "foundation/ArgParse.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

using dravo::test::Mutator;

namespace {

// Counts what reaches it; gives up (by throwing) once far more arrived than any file holds, so
// that a runaway parse fails the test instead of running for ever.
class CountingParser : public ArgParse
{
public:
    CountingParser()
    {
        onOptionGetArgAndCall("-D", false, &CountingParser::take, 1);
        onOptionGetArgAndCall("-W", true, &CountingParser::take, 1);
        onOptionCall("-v", &CountingParser::take, 1);
        onOptionSetFlag("-q", &flag, 1);
        onOptionGetArg("-o", false, &value, &flag, 1);
    }

    void take(const char *name, const char *v)
    {
        if (!name || (v && std::strlen(v) > 4096))
            throw std::runtime_error("bad word");
        count();
    }

    void count()
    {
        if (++received > 100000)
            throw std::runtime_error("runaway parse");
    }

    long received = 0;
    bool flag = false;
    const char *value = nullptr;

protected:
    void onArgument(const char *) override { count(); }
};

} // namespace

TEST(RobustnessArgParse, FileNamingItselfTwiceReportsOnceAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string self = dir.filePath(QStringLiteral("self.args")).toStdString();
    struct Case {
        const char *name;
        std::string text;
    };
    const Case cases[] = {
        {"two lines", "@" + self + "\n-v\n@" + self + "\n"},
        {"one line", "@" + self + " @" + self + " -v\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dravo::test::writeFile(QString::fromStdString(self), QByteArray::fromStdString(c.text));
        std::ostringstream out;
        ErrorReporter reporter("p", out);
        CountingParser parser;
        parser.setReporter(&reporter);
        ASSERT_NO_THROW(parser.parse(("@" + self).c_str(), 1));
        EXPECT_EQ(out.str(), "p: error: too many indirect files\n");
        EXPECT_EQ(reporter.errorCount, 1);
        EXPECT_LE(parser.received, ArgParse::maxIndirectDepth);
    }
}

// Thirty distinct files, each naming the next one twice, would be read 2^30 times; the parse
// stops at the limit on indirect files, with one error, whether the last file reads or not.
TEST(RobustnessArgParse, ChainOfFilesNamingTheNextTwiceEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int length = 30;
    auto name = [&](int i) { return dir.filePath(QStringLiteral("f%1.args").arg(i)).toStdString(); };
    const std::string limitError = "p: error: too many indirect files read\n";
    struct Case {
        const char *name;
        std::string last; // the text of the last file
    };
    const Case cases[] = {
        {"last file readable", "-v\n"},
        {"last file names a missing one", "@" + name(length) + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < length - 1; ++i) {
            const std::string next = "@" + name(i + 1);
            dravo::test::writeFile(QString::fromStdString(name(i)),
                                   QByteArray::fromStdString("-v\n" + next + "\n" + next + " -v\n"));
        }
        dravo::test::writeFile(QString::fromStdString(name(length - 1)), QByteArray::fromStdString(c.last));
        std::ostringstream out;
        ErrorReporter reporter("p", out);
        CountingParser parser;
        parser.setReporter(&reporter);
        ASSERT_NO_THROW(parser.parse(("@" + name(0) + " plain").c_str(), 1));
        const std::string text = out.str();
        ASSERT_GE(text.size(), limitError.size());
        // The error ends the output and is the only one of its kind.
        EXPECT_EQ(text.find("p: error: too many"), text.size() - limitError.size());
        EXPECT_EQ(text.substr(text.size() - limitError.size()), limitError);
        EXPECT_LE(reporter.errorCount, ArgParse::maxIndirectFiles + 1);
        EXPECT_GT(parser.received, 0);

        // The limit belongs to one parse: the next one reads the files again.
        out.str(std::string());
        const long before = parser.received;
        ASSERT_NO_THROW(parser.parse(("@" + name(length - 2)).c_str(), 1));
        EXPECT_EQ(out.str().find("too many"), std::string::npos) << out.str();
        EXPECT_GT(parser.received, before);
    }
}

TEST(RobustnessArgParse, DamagedIndirectFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray a = QFile::encodeName(dir.filePath(QStringLiteral("a.args")));
    const QByteArray b = QFile::encodeName(dir.filePath(QStringLiteral("b.args")));
    const QList<QByteArray> seeds = {
        "-D NAME=1 -Wl,--gc-sections \"quoted word\" plain\n# comment @nothing\n-o out.elf -q\n@" + b + "\n",
        "-v\n\n   \n\"unterminated\n-D\n@" + a + "\n-W\n@/no/such/file\n",
        "@" + b + " @" + b + " -v\n-o \"a b\" @" + a + "\n",
        QByteArray(1100, 'x') + " -v\n" + QByteArray(1030, ' ') + "\"q\"\n",
    };
    Mutator mutator(0x41524731u, QByteArray("@\"# -\n\t=qvoDW"));
    std::ostringstream out;
    ErrorReporter reporter("p", out);
    for (int i = 0; i < 1500; ++i) {
        dravo::test::writeFile(QString::fromLocal8Bit(a), mutator.next(seeds));
        dravo::test::writeFile(QString::fromLocal8Bit(b), mutator.next(seeds));
        CountingParser parser;
        parser.setReporter(&reporter);
        for (int pass = 0; pass < 2; ++pass)
            ASSERT_NO_THROW(parser.parse(("@" + a).constData(), pass)) << i;
        out.str(std::string());
    }
}

// A directory opens like a file; reading it fails, which is reported like a file that cannot
// be opened rather than taken for an empty file.
TEST(RobustnessArgParse, DirectoryAsIndirectFileIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::ostringstream out;
    ErrorReporter reporter("p", out);
    CountingParser parser;
    parser.setReporter(&reporter);
    const std::string name = dir.path().toStdString();
    parser.parse(("@" + name + " plain").c_str(), 1);
    EXPECT_EQ(out.str(), "p: error: can't open indirect file " + name + ": " + std::strerror(EISDIR) + "\n");
    EXPECT_EQ(reporter.errorCount, 1);
    EXPECT_EQ(parser.received, 1); // the words after it are still parsed
}
