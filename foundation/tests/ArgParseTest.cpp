/*
 * Checks how the command-line parser splits, matches and delivers words, and what bytes the error
 * reporter writes. RecordingParser registers a small set of options and keeps what they deliver,
 * while the fixture points the shared report at a reporter that writes to a string, so a test can
 * compare both the delivered values and the error text. Every parse call names a pass: an option
 * acts in the pass it was registered for and is skipped, together with its argument, in the other.
 * The last two tests leave the parser aside and examine a reporter that was given no stream, one
 * of them in child processes.
 */
#include "foundation/ArgParse.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

// A parser that records what reached it as "name=value" (value "(null)" for none).
class RecordingParser : public ArgParse
{
public:
    RecordingParser()
    {
        // The bool says where the argument stands: true means attached to the name, as in "-Wfoo",
        // false means in the next word, as in "-D A=1". The last number is the pass in which the
        // option acts. "-Wl," and "-W" share a prefix, so "-Wl,--gc-sections" could match either,
        // and the tests expect the longer name to win.
        onOptionGetArgAndCall("-Wl,", true, &RecordingParser::record, 1);
        onOptionGetArgAndCall("-W", true, &RecordingParser::record, 1);
        onOptionGetArgAndCall("-D", false, &RecordingParser::record, 1);
        // The one option here that acts in pass 0, so that the tests can see it skipped in pass 1.
        onOptionGetArgAndCall("-rootuserdir", false, &RecordingParser::record, 0);
        onOptionCall("-v", &RecordingParser::record, 1);
        // "-q" and "-o" write straight into fields and never pass through record(), so they leave
        // no trace in seen.
        onOptionSetFlag("-q", &quiet, 1);
        onOptionGetArg("-o", false, &output, &outputGiven, 1);
    }

    // A plain option delivers a null value and an attached option given bare delivers an empty
    // one. The text keeps them apart: "-v=(null)" against "-W=".
    void record(const char *name, const char *value)
    {
        seen.push_back(std::string(name) + "=" + (value ? value : "(null)"));
    }

    std::vector<std::string> seen;
    std::vector<std::string> arguments;
    bool quiet = false;
    bool outputGiven = false;
    // A bare pointer to the characters of the word, so it is good only as long as their owner
    // keeps them.
    const char *output = nullptr;

protected:
    void onArgument(const char *argument) override { arguments.push_back(argument); }
};

// Owns the words of a vector as parse() takes them.
struct Argv {
    // The pointers refer to the characters inside strings, so they are taken once the list is
    // complete. Adding to strings afterwards, or copying the struct, would leave pointers that
    // refer to the wrong place.
    explicit Argv(std::initializer_list<std::string> list) : strings(list)
    {
        for (std::string &s : strings)
            pointers.push_back(s.data());
    }
    int count() const { return int(pointers.size()); }
    char **data() { return pointers.data(); }
    std::vector<std::string> strings;
    std::vector<char *> pointers;
};

class ArgParseTest : public ::testing::Test
{
protected:
    // The parser's messages go through report, so it has to be set before a test body parses
    // anything. The destructor body clears it while reporter still exists, because members are
    // destroyed only after that body has run.
    ArgParseTest() : reporter("dravobuild", out) { report = &reporter; }
    ~ArgParseTest() override { report = nullptr; }

    // Puts the file in the temporary directory, which disappears with the fixture, and returns its
    // full path for use after an "@".
    QString file(const char *name, const QByteArray &contents)
    {
        const QString path = tmp.path() + QLatin1Char('/') + QString::fromLatin1(name);
        writeFile(path, contents);
        return path;
    }

    // Has to stay declared above reporter: members are built in order of declaration, and reporter
    // is handed this stream.
    std::ostringstream out;
    ErrorReporter reporter;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(ArgParseTest, OptionKindsPrefixesAndPasses)
{
    struct Case {
        std::vector<std::string> words;
        int pass;
        std::vector<std::string> seen;
        std::vector<std::string> arguments;
    };
    // Plain arguments are delivered in pass 1 only. The row with "-D", "A=1" and "main.c" gives
    // nothing at all in pass 0, whereas "-rootuserdir" takes "/u" in pass 0 and in pass 1 hides
    // it, leaving just "x" as an argument.
    const Case cases[] = {
        {{"-Wl,--gc-sections", "-Wfoo"}, 1, {"-Wl,=--gc-sections", "-W=foo"}, {}},
        {{"-W"}, 1, {"-W="}, {}},                              // attached option given bare: empty value
        {{"-D", "A=1", "main.c"}, 1, {"-D=A=1"}, {"main.c"}},
        {{"-D", "A=1", "main.c"}, 0, {}, {}},                  // pass 0: -D skipped with its argument
        {{"-rootuserdir", "/u", "x"}, 0, {"-rootuserdir=/u"}, {}},
        {{"-rootuserdir", "/u", "x"}, 1, {}, {"x"}},
        {{"-v", "a", "-v"}, 1, {"-v=(null)", "-v=(null)"}, {"a"}},
        {{"-vv"}, 1, {}, {}},                                   // no prefix match for a flag
    };
    for (const Case &c : cases) {
        // A fresh parser for each row keeps seen and arguments apart, but the reporter is shared,
        // so its error count adds up over the whole table.
        RecordingParser p;
        std::vector<char *> words;
        // parse() takes pointers to writable characters and the table is const, so each row is
        // copied first. The copy has to outlive the parse call.
        std::vector<std::string> copy = c.words;
        for (std::string &s : copy)
            words.push_back(s.data());
        p.parse(int(words.size()), words.data(), c.pass);
        EXPECT_EQ(p.seen, c.seen) << c.words[0];
        EXPECT_EQ(p.arguments, c.arguments) << c.words[0];
    }
    EXPECT_EQ(reporter.errorCount, 1); // only "-vv"

    RecordingParser p;
    Argv argv{"-q", "-o", "out.elf"};
    // Both options belong to pass 1, so pass 0 steps over "-q" and over "-o" with its word. The
    // same vector is then parsed again, as a caller running both passes would do.
    p.parse(argv.count(), argv.data(), 0);
    EXPECT_FALSE(p.quiet);
    EXPECT_FALSE(p.outputGiven);
    p.parse(argv.count(), argv.data(), 1);
    EXPECT_TRUE(p.quiet);
    EXPECT_TRUE(p.outputGiven);
    EXPECT_STREQ(p.output, "out.elf");

    // Registering a name again replaces it.
    bool other = false;
    p.onOptionSetFlag("-v", &other, 1);
    Argv v{"-v"};
    p.parse(v.count(), v.data(), 1);
    EXPECT_TRUE(other);
    // seen shows that the first handler of "-v" is gone: it would have added "-v=(null)", and
    // nothing earlier in this parser's life went through record().
    EXPECT_TRUE(p.seen.empty());
    std::vector<std::string> order;
    // The options are kept in descending order of name, which puts a longer name ahead of its own
    // prefix. With "-W" before "-Wl,", the word "-Wl,--gc-sections" would arrive as "-W" with the
    // value "l,--gc-sections". Seven entries also show that the second "-v" did not add an eighth.
    for (const auto &entry : p.options())
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"-v", "-rootuserdir", "-q", "-o", "-Wl,", "-W", "-D"}));
}

TEST_F(ArgParseTest, ErrorLinesAreExact)
{
    // This file is never created, so opening it fails with the system's "No such file or
    // directory".
    const QString missing = tmp.path() + QStringLiteral("/missing.args");
    // The quote opens on the second line and is not closed there. Lines count from one, hence the
    // "(2)" in the expected message.
    const QString unterminated = file("bad.args", "-v\n-D \"open value\n");
    struct Case {
        std::string line;
        std::vector<int> passes;
        std::string expected;
        int errors;
    };
    // Unknown options and missing arguments are reported in whichever pass meets them, even when
    // the option belongs to another: "main.c -D" already fails in pass 0 although "-D" acts in
    // pass 1. Running two passes over "-zz" therefore prints the message twice.
    const Case cases[] = {
        {"-zz", {0}, "dravobuild: error: unrecognised option -zz\n", 1},
        {"-zz", {0, 1}, "dravobuild: error: unrecognised option -zz\ndravobuild: error: unrecognised option -zz\n", 2},
        {"main.c -D", {0}, "dravobuild: error: expected argument for option -D\n", 1},
        {"-D", {1}, "dravobuild: error: expected argument for option -D\n", 1},
        {"-D -zz", {1}, "", 0}, // the option's argument is taken as it stands
        {"-v \"abc", {1}, "dravobuild: error: unterminated string in command line\n", 1},
        {"@" + missing.toStdString(), {1},
         "dravobuild: error: can't open indirect file " + missing.toStdString() + ": No such file or directory\n", 1},
        {"@" + unterminated.toStdString(), {1},
         "dravobuild: error: unterminated string in indirect file " + unterminated.toStdString() + "(2)\n", 1},
    };
    for (const Case &c : cases) {
        // Text and count are both cleared, so that each row is compared with its own messages
        // alone.
        out.str(std::string());
        reporter.errorCount = 0;
        RecordingParser p;
        for (int pass : c.passes)
            p.parse(c.line.c_str(), pass);
        EXPECT_EQ(out.str(), c.expected) << c.line;
        EXPECT_EQ(reporter.errorCount, c.errors) << c.line;
    }

    // A missing argument ends the vector: later words are not looked at.
    out.str(std::string());
    RecordingParser p;
    Argv argv{"-v", "-D"};
    p.parse(argv.count(), argv.data(), 1);
    EXPECT_EQ(p.seen, std::vector<std::string>{"-v=(null)"});

    // The reporter's other kinds.
    out.str(std::string());
    reporter.warning() << "w\n";
    // fatal() only writes its message and returns a stream; the program runs on.
    reporter.fatal() << "f\n";
    EXPECT_EQ(out.str(), "dravobuild: warning: w\ndravobuild: fatal: f\n");
    // The loop above resets errorCount only, so a count of 1 also shows that none of its rows
    // raised a warning.
    EXPECT_EQ(reporter.warningCount, 1);
}

TEST_F(ArgParseTest, IndirectFiles)
{
    // The comment line and the blank line deliver nothing, and quotes keep "NAME=a value" and
    // "second file.c" whole. The error about "-o" ends only its own line: reading goes on, and
    // "out.elf" arrives as a plain argument.
    const QString args = file("build.args", "# a comment line\n"
                                            "-D \"NAME=a value\"\n"
                                            "   \n"
                                            "first.c \"second file.c\"\n"
                                            "-o\n"
                                            "out.elf\n");
    RecordingParser p;
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // the whole parse.
    p.parse(("@" + args.toStdString()).c_str(), 1);
    EXPECT_EQ(p.seen, std::vector<std::string>{"-D=NAME=a value"});
    // An option and its argument must share a line: "-o" alone lacks its argument.
    EXPECT_EQ(p.arguments, (std::vector<std::string>{"first.c", "second file.c", "out.elf"}));
    EXPECT_EQ(out.str(), "dravobuild: error: expected argument for option -o\n");

    // Values taken from an indirect file stay valid after parsing.
    const QString value = file("value.args", "-o from-file.elf\n");
    RecordingParser q;
    q.parse(("@" + value.toStdString()).c_str(), 1);
    EXPECT_STREQ(q.output, "from-file.elf");

    // A line longer than 1023 characters is read in pieces, each split as a line of its own.
    std::string longLine = "-v " + std::string(1020, 'x') + "-v\n";
    const QString longFile = file("long.args", QByteArray::fromStdString(longLine));
    RecordingParser r;
    r.parse(("@" + longFile.toStdString()).c_str(), 1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"-v=(null)", "-v=(null)"}));
    ASSERT_EQ(r.arguments.size(), 1u);
    EXPECT_EQ(r.arguments[0], std::string(1020, 'x'));
}

TEST_F(ArgParseTest, SelfReferencingFileStopsAtTheDepthLimit)
{
    // The path is worked out before the file exists, because the contents have to name the file
    // itself. It must match the path that file() builds.
    const std::string self = (tmp.path() + QStringLiteral("/self.args")).toStdString();
    file("self.args", QByteArray::fromStdString("-v\n@" + self + "\n"));
    RecordingParser p;
    p.parse(("@" + self).c_str(), 1);
    // Each level records one "-v" before it opens the next, so the number of entries is the number
    // of levels entered. The limit is reported once, not again by each level on the way back.
    EXPECT_EQ(p.seen.size(), size_t(ArgParse::maxIndirectDepth));
    EXPECT_EQ(out.str(), "dravobuild: error: too many indirect files\n");
    EXPECT_EQ(reporter.errorCount, 1);

    // All levels returned: the next top-level parse starts from depth 0 again.
    p.seen.clear();
    p.parse(("@" + self).c_str(), 1);
    EXPECT_EQ(p.seen.size(), size_t(ArgParse::maxIndirectDepth));
    // The count was not reset, so 2 means one further error from the second parse.
    EXPECT_EQ(reporter.errorCount, 2);
}

TEST_F(ArgParseTest, SplittingLinesIntoWords)
{
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    std::string many;
    std::vector<std::string> manyWords;
    for (int i = 0; i < 300; ++i) {
        // Neighbouring words differ, so a lost or swapped word shows in the comparison.
        manyWords.push_back(std::string(1, char('a' + i % 26))); // 600 characters: one read
        many += manyWords.back() + " ";
    }
    // A quote opens a quoted word only at the start of a word; inside one, as in mid"quote", it is
    // an ordinary character. The closing quote ends the word even with no space after it, and an
    // empty pair of quotes gives an empty word rather than none.
    const Case cases[] = {
        {"-D \"A B\"", {"-D", "A B"}},
        {"\"\"", {""}},
        {"\"\"\"\"", {"", ""}},
        {"\"quoted\"tail next", {"quoted", "tail", "next"}},
        {"mid\"quote\" x", {"mid\"quote\"", "x"}},
        {"   ", {}},
        {"", {}},
        {"a\tb  c", {"a\tb", "c"}},             // tabs belong to words
        {"last\r\n", {"last\r"}},                // a carriage return is an ordinary character
        {"one\ntwo", {"one"}},                   // the line ends at its line feed
        {"  lead  trail  ", {"lead", "trail"}},
        {many, manyWords},                       // more words than any fixed table
    };
    for (const Case &c : cases) {
        RecordingParser p;
        std::vector<char *> words;
        const int count = p.argifyLine(nullptr, 0, c.line.c_str(), words);
        // Stops the test on a wrong count, because the loop below indexes words by the expected
        // size.
        ASSERT_EQ(count, int(c.words.size())) << c.line;
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(std::string(words[i]), c.words[i]) << c.line;
    }
    EXPECT_EQ(reporter.errorCount, 0);

    // 300 words also arrive whole through a command-line text and an indirect file.
    RecordingParser p;
    p.parse(many.c_str(), 1);
    EXPECT_EQ(p.arguments, manyWords);
    RecordingParser q;
    q.parse(("@" + file("many.args", QByteArray::fromStdString(many + "\n")).toStdString()).c_str(), 1);
    EXPECT_EQ(q.arguments, manyWords);

    std::vector<char *> words;
    RecordingParser r;
    // An open quote rejects the whole line: "a" and "b" are complete, yet the result is 0 and
    // words stays empty. The name and number passed in serve the message, which reads "f.args(7)".
    EXPECT_EQ(r.argifyLine("f.args", 7, "a b \"c", words), 0);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(out.str(), "dravobuild: error: unterminated string in indirect file f.args(7)\n");
}

namespace {

// What a child process writes with stdout and stderr both on one file (stdout fully buffered, as
// for a file or pipe): first the sequence with the given reporter's messages, as bytes.
std::string combinedOutput(const QString &path, void (*sequence)(ErrorReporter &), bool toCerr)
{
    const pid_t child = fork();
    if (child == 0) {
        // Both descriptors are duplicates of this one and share its file position, so the bytes
        // land in the order in which they are written. Truncating lets successive cases reuse a
        // path.
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // With full buffering, printed text stays in memory until a flush. A reporter that did not
        // flush stdout first would put its message ahead of "out 1".
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        if (toCerr) {
            ErrorReporter reporter("prog", std::cerr);
            sequence(reporter);
        } else {
            ErrorReporter reporter("prog");
            sequence(reporter);
        }
        // _Exit runs no exit handlers or destructors, which keeps the child from finishing the
        // parent's test run. Text still buffered has to be flushed here, or "quiet" in the case
        // without a message would be lost.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no output)";
    return file.readAll().toStdString();
}

} // namespace

// A reporter made without a stream writes to standard error exactly as one on std::cerr: the
// same bytes, with what stdout held written before each message.
TEST(ErrorReporterStandardError, WritesAsStdCerr)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        void (*sequence)(ErrorReporter &);
    };
    // The sequences travel as plain function pointers, so these lambdas must not capture anything.
    // The first should give "out 1", "prog: error: bad option '-x'", "out 2" and "prog: warning:
    // 42 16", in that order.
    const Case cases[] = {
        {"stdout before and after", [](ErrorReporter &r) {
             std::printf("out 1\n");
             r.error() << "bad option '" << "-x" << "'\n";
             std::printf("out 2\n");
             r.warning() << 42 << ' ' << 0x10 << std::endl;
         }},
        {"single characters and a flush", [](ErrorReporter &r) {
             std::printf("partial line ");
             r.fatal() << 'c' << std::flush;
             std::printf("rest\n");
             r.error().put('\n');
         }},
        {"message only", [](ErrorReporter &r) { r.error() << "only\n"; }},
        {"nothing reported", [](ErrorReporter &) { std::printf("quiet\n"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = combinedOutput(dir.filePath("cerr"), c.sequence, true);
        EXPECT_EQ(combinedOutput(dir.filePath("own"), c.sequence, false), expected);
        // If neither child produced a file, the two texts would be equal and the comparison would
        // pass without having tested anything.
        EXPECT_NE(expected, "(no output)");
    }
}

TEST(ErrorReporterStandardError, CountsAsWithAStream)
{
    // Capturing has to start before the first message, and reading the captured text ends it.
    testing::internal::CaptureStderr();
    ErrorReporter reporter("p");
    reporter.error() << "e\n";
    reporter.warning() << "w\n";
    reporter.fatal() << "f\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "p: error: e\np: warning: w\np: fatal: f\n");
    // fatal() adds to neither counter, so three messages leave one error and one warning.
    EXPECT_EQ(reporter.errorCount, 1);
    EXPECT_EQ(reporter.warningCount, 1);
}
