// Find in files over a real source tree (the target runtime library sources, copied with a few
// awkward extra files) compared with ripgrep's (path, line, column) of the first match of each
// line and with GNU grep's matching lines; replace all compared with perl -pi on a copy.
#include "ide/history/core/FindInFiles.h"

#include "ide/langs/CodeEditLineIterator.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace dravo::test;
using namespace findinfiles;

namespace {

using Hit = std::tuple<QString, int, int>; // path, line, column (1-based, in characters)
using HitSet = std::set<Hit>;

struct CollectingSink : FindInFilesSink
{
    void addResult(const FindResult &r) override { hits.insert({QDir::cleanPath(r.path), r.line, r.column}); }
    HitSet hits;
};

// The files the engine is given for the list scopes (documents, project, solution).
struct ListScope : FindInFilesScope
{
    QString currentDocument() override { return files.value(0); }
    QStringList openDocuments() override { return files; }
    std::optional<QStringList> projectFiles(bool) override { return files; }
    std::optional<QStringList> solutionFiles(bool) override { return files; }
    QStringList files;
};

QString tool(const char *name)
{
    const QString path = findTool(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is not installed (scripts/install-deps installs it)";
    return path;
}

// rg reports the column in bytes; the engine counts characters of the line as read.
int characterColumn(const QString &path, int line, int byteColumn)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray text;
    for (int i = 0; i < line; ++i)
        text = f.readLine();
    return int(QString::fromUtf8(text.left(byteColumn - 1)).size()) + 1;
}

// Output of rg -0 -n --column: "path\0line:column:text".
HitSet parseRipgrep(const QByteArray &out)
{
    HitSet hits;
    for (const QByteArray &row : out.split('\n')) {
        const qsizetype nul = row.indexOf('\0');
        if (nul < 0)
            continue;
        const QString path = QDir::cleanPath(QString::fromUtf8(row.left(nul)));
        const QList<QByteArray> fields = row.mid(nul + 1).split(':');
        if (fields.size() < 3)
            continue;
        const int line = fields[0].toInt();
        hits.insert({path, line, characterColumn(path, line, fields[1].toInt())});
    }
    return hits;
}

// Output of grep -n with -Z: "path\0line:text".
std::set<std::pair<QString, int>> parseGrep(const QByteArray &out)
{
    std::set<std::pair<QString, int>> lines;
    for (const QByteArray &row : out.split('\n')) {
        const qsizetype nul = row.indexOf('\0');
        if (nul < 0)
            continue;
        lines.insert({QDir::cleanPath(QString::fromUtf8(row.left(nul))), row.mid(nul + 1).split(':').value(0).toInt()});
    }
    return lines;
}

std::set<std::pair<QString, int>> linesOf(const HitSet &hits)
{
    std::set<std::pair<QString, int>> lines;
    for (const auto &[path, line, column] : hits)
        lines.insert({path, line});
    return lines;
}

QString describe(const HitSet &a, const HitSet &b)
{
    QStringList out;
    for (const Hit &h : a)
        if (!b.count(h))
            out << QStringLiteral("only ours: %1:%2:%3").arg(std::get<0>(h)).arg(std::get<1>(h)).arg(std::get<2>(h));
    for (const Hit &h : b)
        if (!a.count(h))
            out << QStringLiteral("only oracle: %1:%2:%3").arg(std::get<0>(h)).arg(std::get<1>(h)).arg(std::get<2>(h));
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

class FindInFilesOracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/tree");
        copyTree(sourcePath(QStringLiteral("targetlib")), root);
        // Awkward files beside the real ones: hidden ones (never searched), a UTF-8 line, CRLF
        // line ends, tab indentation, no final line end, and a link back to an ancestor (a
        // cycle), which must neither be followed twice nor make the walk endless.
        writeFile(root + QStringLiteral("/.hidden.c"), "int count_hidden;\n");
        QDir().mkpath(root + QStringLiteral("/.cache"));
        writeFile(root + QStringLiteral("/.cache/cached.c"), "int count_cached;\n");
        QDir().mkpath(root + QStringLiteral("/extra/deeper"));
        writeFile(root + QStringLiteral("/extra/unicode.c"),
                  "/* Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 count the \xc3\xa9l\xc3\xa9ments */\n"
                  "int count; /* na\xc3\xafve count */\n");
        writeFile(root + QStringLiteral("/extra/crlf.h"), "#define COUNT 3\r\n\tint count_of(void);\r\n");
        writeFile(root + QStringLiteral("/extra/deeper/last.c"), "\t\tif (x) return count;  /* COUNTER */");
        writeFile(root + QStringLiteral("/extra/notes.txt"), "count me not\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(".."), root + QStringLiteral("/extra/deeper/up")));
    }

    static void copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    QStringList sourceFiles() const
    {
        QStringList files;
        QDirIterator it(root, {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.contains(QLatin1String("/.")) && !f.contains(QLatin1String("/up/")))
                files << f;
        }
        files.sort();
        return files;
    }

    HitSet ours(const FindParameters &p, const QStringList &files = {})
    {
        ListScope scope;
        scope.files = files;
        CollectingSink sink;
        FindInFilesSearch search(&scope, &sink);
        EXPECT_TRUE(search.run(p));
        EXPECT_EQ(search.matches(), int(sink.hits.size()));
        return sink.hits;
    }

    HitSet ripgrep(const QStringList &options, const QString &text, const QStringList &targets)
    {
        QStringList args{QStringLiteral("--no-ignore"), QStringLiteral("--column"), QStringLiteral("-n"),
                         QStringLiteral("--no-heading"), QStringLiteral("-0"), QStringLiteral("--color=never"),
                         QStringLiteral("--no-messages"), QStringLiteral("-H")};
        args << options << QStringLiteral("-e") << text << QStringLiteral("--") << targets;
        const ToolResult r = runTool(tool("rg"), args);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 2) << r.err.constData();
        return parseRipgrep(r.out);
    }

    QTemporaryDir dir;
    QString root;
};

struct SearchCase
{
    const char *name;
    const char *text;
    quint32 flags;
};

// Literal texts (ripgrep -F), case folded unless match case is set; expressions of the common
// subset that cannot match an empty text (ripgrep -P, the same expression engine family).
const SearchCase searchCases[] = {
    {"literal folded", "count", 0},
    {"literal match case", "COUNT", FindParameters::MatchCase},
    {"literal with blanks", "return 0", 0},
    {"literal punctuation", "(void)", FindParameters::MatchCase},
    {"literal dot and star", "*.", 0},
    {"literal not found", "no-such-text-anywhere", 0},
    {"literal non-ASCII", "\xc3\xa9l\xc3\xa9", FindParameters::MatchCase},
    {"regex alternation", "uint32_t|int16_t", FindParameters::RegularExpression | FindParameters::MatchCase},
    {"regex class and repeat", "[A-Z][A-Z_]{3,}[0-9]", FindParameters::RegularExpression | FindParameters::MatchCase},
    {"regex anchored", "^#(if|define)", FindParameters::RegularExpression},
    {"regex folded", "r[0-9]+,", FindParameters::RegularExpression},
    {"regex escapes", "\\b(count|size)_\\w+", FindParameters::RegularExpression | FindParameters::MatchCase},
    {"regex classes that take line ends", "[^a-z]+return\\b", FindParameters::RegularExpression | FindParameters::MatchCase},
    {"regex blanks before a word", "\\s+int", FindParameters::RegularExpression},
    {"regex look-behind", "(?<=\\()void", FindParameters::RegularExpression},
};

TEST_F(FindInFilesOracle, FolderScopesEqualRipgrep)
{
    for (const SearchCase &c : searchCases) {
        SCOPED_TRACE(c.name);
        const bool regex = c.flags & FindParameters::RegularExpression;
        QStringList options{regex ? QStringLiteral("-P") : QStringLiteral("-F"), QStringLiteral("-g"),
                            QStringLiteral("*.c"), QStringLiteral("-g"), QStringLiteral("*.h"),
                            // a whitelist glob would let hidden files in again
                            QStringLiteral("-g"), QStringLiteral("!.*")};
        if (!(c.flags & FindParameters::MatchCase))
            options << QStringLiteral("-i");
        const QString text = QString::fromUtf8(c.text);

        FindParameters p;
        p.flags = c.flags;
        p.findText = text;
        p.lookIn = root;
        p.fileTypes = QStringLiteral("C Source (*.c *.h)");

        p.choice = FolderTree;
        // -L follows links to directories and stops at a link back to an ancestor, as the engine does.
        const HitSet tree = ours(p);
        const HitSet treeOracle = ripgrep(options + QStringList{QStringLiteral("-L")}, text, {root});
        EXPECT_TRUE(tree == treeOracle) << describe(tree, treeOracle).toStdString();

        p.choice = SingleFolder;
        p.lookIn = root + QStringLiteral("/extra");
        const HitSet single = ours(p);
        const HitSet singleOracle =
            ripgrep(options + QStringList{QStringLiteral("--max-depth"), QStringLiteral("1")}, text, {p.lookIn});
        EXPECT_TRUE(single == singleOracle) << describe(single, singleOracle).toStdString();

        if (regex) {
            // GNU grep's Perl expressions give the same lines.
            QStringList args{QStringLiteral("-rnZP"), QStringLiteral("--include=*.c"), QStringLiteral("--include=*.h"),
                             QStringLiteral("--exclude=.*"), QStringLiteral("--exclude-dir=.*")};
            if (!(c.flags & FindParameters::MatchCase))
                args << QStringLiteral("-i");
            args << QStringLiteral("-e") << text << root;
            const ToolResult g = runTool(tool("grep"), args);
            EXPECT_TRUE(linesOf(tree) == parseGrep(g.out)) << g.out.left(2000).constData();
        }
    }
}

TEST_F(FindInFilesOracle, ListScopesEqualRipgrepOnTheSameFiles)
{
    const QStringList files = sourceFiles();
    ASSERT_GT(files.size(), 20);
    for (int scope : {int(CurrentDocument), int(AllOpenDocuments), int(CurrentProject), int(EntireSolution)}) {
        for (const SearchCase &c : searchCases) {
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(scopeText(scope), QString::fromLatin1(c.name)).toStdString());
            const bool regex = c.flags & FindParameters::RegularExpression;
            QStringList options{regex ? QStringLiteral("-P") : QStringLiteral("-F")};
            if (!(c.flags & FindParameters::MatchCase))
                options << QStringLiteral("-i");
            FindParameters p;
            p.flags = c.flags;
            p.choice = scope;
            p.findText = QString::fromUtf8(c.text);
            const QStringList targets = scope == CurrentDocument ? files.mid(0, 1) : files;
            const HitSet found = ours(p, files);
            const HitSet oracle = ripgrep(options, p.findText, targets);
            EXPECT_TRUE(found == oracle) << describe(found, oracle).toStdString();
        }
    }
}

TEST_F(FindInFilesOracle, WholeWordEqualsGrepWithAsciiWords)
{
    for (const char *word : {"count", "COUNT", "int", "r0", "uint32_t", "return"}) {
        for (quint32 flags : {quint32(0), quint32(FindParameters::MatchCase)}) {
            SCOPED_TRACE(std::string(word) + (flags ? " match case" : " folded"));
            FindParameters p;
            p.flags = flags | FindParameters::WholeWord;
            p.choice = FolderTree;
            p.findText = QString::fromLatin1(word);
            p.lookIn = root;
            p.fileTypes = QStringLiteral("*.c;*.h");
            QStringList args{QStringLiteral("-rnZwF"), QStringLiteral("--include=*.c"), QStringLiteral("--include=*.h"),
                             QStringLiteral("--exclude=.*"), QStringLiteral("--exclude-dir=.*")};
            if (!flags)
                args << QStringLiteral("-i");
            args << QStringLiteral("-e") << p.findText << root;
            EnvironmentGuard env;
            env.set("LC_ALL", "C");
            const ToolResult g = runTool(tool("grep"), args);
            EXPECT_TRUE(linesOf(ours(p)) == parseGrep(g.out)) << g.out.left(2000).constData();
        }
    }
}

struct ReplaceCase
{
    const char *name;
    const char *find;
    const char *replace;
    quint32 flags;
    const char *perl; // the same substitution for perl -pi -e
};

// Searches match minimally, so an expression's quantifiers are given to perl as lazy ones.
const ReplaceCase replaceCases[] = {
    {"literal folded", "count", "tally", 0, "s/\\Qcount\\E/tally/gi"},
    {"literal match case", "uint32_t", "u32", FindParameters::MatchCase, "s/\\Quint32_t\\E/u32/g"},
    {"literal whole word", "r0", "rZero", FindParameters::WholeWord | FindParameters::MatchCase,
     "s/(?<![A-Za-z0-9_])\\Qr0\\E(?![A-Za-z0-9_])/rZero/g"},
    {"literal with backslash text", "(void)", "(\\1)", FindParameters::MatchCase, "s/\\Q(void)\\E/(\\\\1)/g"},
    {"regex captures swapped", "([a-z]+)_([a-z]+)\\(", "\\2_\\1(", FindParameters::RegularExpression | FindParameters::MatchCase,
     "s/([a-z]+?)_([a-z]+?)\\(/$2_$1(/g"},
    {"regex whole match", "0x[0-9A-Fa-f]+", "<\\0>", FindParameters::RegularExpression, "s/0x[0-9A-Fa-f]+?/<$&>/gi"},
};

TEST_F(FindInFilesOracle, ReplaceAllEqualsPerlOnACopy)
{
    const QString perl = tool("perl");
    const QString diff = tool("diff");
    for (const ReplaceCase &c : replaceCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        const QString mine = work.path() + QStringLiteral("/mine");
        const QString theirs = work.path() + QStringLiteral("/theirs");
        copyTree(root, mine);
        copyTree(root, theirs);
        // The same files perl is given, found by find(1): non-hidden *.c and *.h.
        const ToolResult listed = runTool(tool("find"), {theirs, QStringLiteral("-name"), QStringLiteral(".*"),
                                                         QStringLiteral("-prune"), QStringLiteral("-o"), QStringLiteral("-type"),
                                                         QStringLiteral("f"), QStringLiteral("("), QStringLiteral("-name"),
                                                         QStringLiteral("*.c"), QStringLiteral("-o"), QStringLiteral("-name"),
                                                         QStringLiteral("*.h"), QStringLiteral(")"), QStringLiteral("-print")});
        QStringList perlArgs{QStringLiteral("-pi"), QStringLiteral("-e"), QString::fromLatin1(c.perl)};
        perlArgs << QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const ToolResult r = runTool(perl, perlArgs);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();

        FindParameters p;
        p.flags = c.flags;
        p.choice = FolderTree;
        p.findText = QString::fromLatin1(c.find);
        p.replaceText = QString::fromLatin1(c.replace);
        p.lookIn = mine;
        p.fileTypes = QStringLiteral("*.c *.h");
        FindInFilesSearch search(nullptr, nullptr);
        // The count the question before the replace names writes nothing, and names as many
        // files as perl changed (diff -rq lists each) and as many matches as the replace makes.
        const QString before = work.path() + QStringLiteral("/before");
        copyTree(root, before);
        const FindInFilesSearch::ReplaceOutcome planned = search.countReplacements(p);
        const ToolResult untouched = runTool(diff, {QStringLiteral("-r"), mine, before});
        EXPECT_EQ(untouched.exitCode, 0) << "counting wrote files: " << untouched.out.left(3000).constData();
        const ToolResult changed = runTool(diff, {QStringLiteral("-rq"), before, theirs});
        EXPECT_EQ(planned.files, QString::fromUtf8(changed.out).count(QStringLiteral(" differ\n")))
            << changed.out.constData();
        const FindInFilesSearch::ReplaceOutcome outcome = search.replaceAll(p);
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(outcome.replacements, 0);
        EXPECT_EQ(planned.files, outcome.files);
        EXPECT_EQ(planned.replacements, outcome.replacements);

        const ToolResult d = runTool(diff, {QStringLiteral("-r"), mine, theirs});
        EXPECT_EQ(d.exitCode, 0) << d.out.left(3000).constData();
    }
}

} // namespace

namespace {

// Sources in ISO-8859-1 beside UTF-8 ones: found with the text as the editor shows it (grep
// given the text's bytes in each file's encoding), and replaced so that every byte outside the
// matches is kept (perl on the bytes of a copy).
TEST(FindInFilesEncodings, Latin1SourcesAreFoundAndReplacedAsTheEditorReadsThem)
{
    QTemporaryDir work;
    const QString mine = work.path() + QStringLiteral("/mine");
    const QString theirs = work.path() + QStringLiteral("/theirs");
    for (const QString &tree : {mine, theirs}) {
        QDir().mkpath(tree);
        // \xff\xfe and the lone \xe9 are bytes no UTF-8 text holds: the file stays ISO-8859-1.
        writeFile(tree + QStringLiteral("/latin1.c"),
                  "/* le caf\xe9 cr\xe8me, \xff\xfe */\nint cafe = 1; /* caf\xe9 */\r\nconst char *e = \"\xe9\";\n");
        writeFile(tree + QStringLiteral("/utf8.c"), "/* le caf\xc3\xa9 cr\xc3\xa8me */\nint x;\n");
    }

    FindParameters p;
    p.flags = FindParameters::MatchCase;
    p.choice = FolderTree;
    p.findText = QStringLiteral("caf\u00e9");
    p.lookIn = mine;
    p.fileTypes = QStringLiteral("*.c");
    CollectingSink sink;
    FindInFilesSearch search(nullptr, &sink);
    ASSERT_TRUE(search.run(p));
    std::set<std::pair<QString, int>> oracle;
    for (const auto &[file, bytes] : {std::pair{"latin1.c", QByteArray("caf\xe9")}, std::pair{"utf8.c", QByteArray("caf\xc3\xa9")}}) {
        // The pattern's bytes go in a file: an argument would be re-encoded for the locale.
        const QString pattern = work.path() + QStringLiteral("/pattern");
        writeFile(pattern, bytes + '\n');
        const ToolResult r = runTool(tool("grep"), {QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("-F"),
                                                    QStringLiteral("-f"), pattern, mine + QLatin1Char('/') + QLatin1String(file)});
        for (const QByteArray &row : r.out.split('\n'))
            if (!row.isEmpty())
                oracle.insert({QDir::cleanPath(mine + QLatin1Char('/') + QLatin1String(file)), row.split(':').value(0).toInt()});
    }
    EXPECT_EQ(oracle.size(), 3u);
    EXPECT_EQ(linesOf(sink.hits), oracle) << describe(sink.hits, {}).toStdString();

    p.replaceText = QStringLiteral("th\u00e9");
    const FindInFilesSearch::ReplaceOutcome outcome = search.replaceAll(p);
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.replacements, 3);
    ASSERT_EQ(runTool(tool("perl"), {QStringLiteral("-pi"), QStringLiteral("-e"), QStringLiteral("s/caf\\xe9/th\\xe9/g"),
                                     theirs + QStringLiteral("/latin1.c")}).exitCode, 0);
    ASSERT_EQ(runTool(tool("perl"), {QStringLiteral("-pi"), QStringLiteral("-e"), QStringLiteral("s/caf\\xc3\\xa9/th\\xc3\\xa9/g"),
                                     theirs + QStringLiteral("/utf8.c")}).exitCode, 0);
    const ToolResult d = runTool(tool("diff"), {QStringLiteral("-r"), mine, theirs});
    EXPECT_EQ(d.exitCode, 0) << d.out.left(3000).constData();

    // A replacement the file's encoding cannot hold leaves the file as it was, with a message.
    p.findText = QStringLiteral("cr\u00e8me");
    p.replaceText = QStringLiteral("\u2615");
    const FindInFilesSearch::ReplaceOutcome refused = search.replaceAll(p);
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_TRUE(refused.errors.first().contains(QLatin1String("latin1.c"))) << refused.errors.first().toStdString();
    ASSERT_EQ(runTool(tool("perl"), {QStringLiteral("-pi"), QStringLiteral("-e"), QStringLiteral("s/cr\\xc3\\xa8me/\\xe2\\x98\\x95/g"),
                                     theirs + QStringLiteral("/utf8.c")}).exitCode, 0);
    const ToolResult after = runTool(tool("diff"), {QStringLiteral("-r"), mine, theirs});
    EXPECT_EQ(after.exitCode, 0) << after.out.left(3000).constData();
}

} // namespace

// Expressions over a generated tree whose files hold a match on many lines, the largest a few
// megabytes (each match of the whole text is followed by the match on its line, the expression
// engine never checking the text again from the start), compared with grep -rnE: the same lines,
// each once, reported file by file in the engine's order and line by line in ascending order.
TEST(FindInFilesExpressions, ManyMatchesInLargeFilesEqualGrepExtended)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("generated"));
    QDir().mkpath(root + QStringLiteral("/sub"));
    const auto generate = [](int lines, int seed) {
        QByteArray text;
        for (int i = 0; i < lines; ++i) {
            switch ((i + seed) % 6) {
            case 0: text += "static uint" + QByteArray::number(8 << (i % 4)) + "_t table_" + QByteArray::number(i) + "[4];\n"; break;
            case 1: text += "int function_" + QByteArray::number(i) + "(uint8_t a, uint16_t b); /* two in */\n"; break;
            case 2: text += "{   return a + b * table_" + QByteArray::number(i - 2) + "[a & 3]; }\n"; break;
            case 3: text += "\t/* caf\xc3\xa9 uint32_t \xe2\x80\x94 uint64_t */ int32_t x" + QByteArray::number(i) + ";\n"; break;
            case 4: text += "\n"; break;
            default: text += "#define UINT16_T_MAX_" + QByteArray::number(i) + " 0xffffu\n"; break;
            }
        }
        return text;
    };
    const std::pair<const char *, QByteArray> files[] = {
        {"big.c", generate(60000, 0)},   // about 2.5 MB
        {"Mid.h", generate(5000, 1)},
        {"sub/small.c", generate(40, 2)},
        {"sub/none.h", QByteArray("int nothing_here;\n")},
        {"sub/unterminated.c", QByteArray("uint8_t last")},
        {"sub/tail.c", QByteArray("int y;\nint x9;")}, // a match at the very end, no final line feed
    };
    for (const auto &[name, text] : files) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Besides plain ones: matches at line ends, groups that only group, whole words, and
    // expressions whose match of the whole text begins on an earlier line or goes on past the
    // line's end (a class without the line feed, blanks, a look-ahead that sees the feed).
    struct Case {
        const char *text;
        bool matchCase;
        bool wholeWord = false;
    } cases[] = {
        {"uint(8|16|32)_t", true},
        {"uint(8|16|32)_t", false},
        {"table_[0-9]+\\[", true},
        {"^#define [A-Z0-9_]+ 0x", true},
        {"[0-9]+;$", true},
        {"(a|b) [*+] ", true},
        {"(u?int)(8|16)_t", true},
        {"int(8|16|32)_t", true, true},
        {"[0-9];?$", true},
        {"[^{]+return", true},
        {"[*/]\\s+", true},
        {";\\s+", true},
        {"in \\*/\\s*$", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FindParameters p;
        p.flags = FindParameters::RegularExpression | (c.matchCase ? quint32(FindParameters::MatchCase) : 0u)
            | (c.wholeWord ? quint32(FindParameters::WholeWord) : 0u);
        p.findText = QString::fromLatin1(c.text);
        p.lookIn = root;
        p.choice = FolderTree;
        p.fileTypes = QStringLiteral("*.c *.h");
        struct OrderedSink : FindInFilesSink {
            void addResult(const FindResult &r) override
            {
                rows.push_back({QDir::cleanPath(r.path), r.line});
                columns[rows.back()] = r.column;
            }
            std::vector<std::pair<QString, int>> rows;
            std::map<std::pair<QString, int>, int> columns;
        } sink;
        FindInFilesSearch search(nullptr, &sink);
        ASSERT_TRUE(search.run(p));
        QStringList args{QStringLiteral("-rnZE"), QStringLiteral("--include=*.c"), QStringLiteral("--include=*.h")};
        if (!c.matchCase)
            args << QStringLiteral("-i");
        if (c.wholeWord)
            args << QStringLiteral("-w");
        args << QStringLiteral("-e") << p.findText << root;
        const ToolResult g = runTool(tool("grep"), args);
        const std::set<std::pair<QString, int>> grepped = parseGrep(g.out);
        const std::set<std::pair<QString, int>> found(sink.rows.begin(), sink.rows.end());
        EXPECT_EQ(found.size(), sink.rows.size()) << "a line was reported twice";
        EXPECT_TRUE(found == grepped) << found.size() << " lines found, grep " << grepped.size();
        EXPECT_GT(grepped.size(), 100u);
        // Each line's first match begins where grep -o's first match on it does (its byte offset
        // in the file, counted in characters from the line's start).
        args.insert(1, QStringLiteral("-ob"));
        const ToolResult o = runTool(tool("grep"), args);
        std::map<std::pair<QString, int>, int> firstColumns;
        std::map<QString, QByteArray> contents;
        for (const QByteArray &row : o.out.split('\n')) {
            const qsizetype nul = row.indexOf('\0');
            if (nul < 0)
                continue;
            const QString path = QDir::cleanPath(QString::fromUtf8(row.left(nul)));
            const QList<QByteArray> fields = row.mid(nul + 1).split(':');
            const std::pair<QString, int> key{path, fields.value(0).toInt()};
            if (firstColumns.count(key))
                continue;
            QByteArray &bytes = contents[path];
            if (bytes.isEmpty()) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                bytes = f.readAll();
            }
            const qsizetype offset = fields.value(1).toLongLong();
            const qsizetype lineStart = offset > 0 ? bytes.lastIndexOf('\n', offset - 1) + 1 : 0;
            firstColumns[key] = int(QString::fromUtf8(bytes.mid(lineStart, offset - lineStart)).size()) + 1;
        }
        EXPECT_TRUE(firstColumns == sink.columns) << firstColumns.size() << " first matches by grep -o, "
                                                  << sink.columns.size() << " found";
        // File by file in the order of the folder listing, lines ascending within each.
        const QStringList order = FindInFilesSearch::folderFiles(root, p.fileTypes, true);
        for (size_t i = 1; i < sink.rows.size(); ++i) {
            const auto &[path, line] = sink.rows[i];
            const auto &[before, beforeLine] = sink.rows[i - 1];
            if (path == before)
                EXPECT_LT(beforeLine, line) << path.toStdString();
            else
                EXPECT_LT(order.indexOf(before), order.indexOf(path)) << path.toStdString();
        }
    }
}

// Lines that end in a carriage return and a line feed are the editor's lines without both: the
// same lines and columns as grep -nE finds in a copy whose lines end in a line feed alone,
// matches at the line ends too.
TEST(FindInFilesExpressions, CarriageReturnLinesEqualGrepOnTheirLineFeedCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString crlf = dir.filePath(QStringLiteral("crlf"));
    const QString lf = dir.filePath(QStringLiteral("lf"));
    QDir().mkpath(crlf);
    QDir().mkpath(lf);
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += i % 3 == 0 ? "uint" + QByteArray::number(8 << (i % 2)) + "_t x" + QByteArray::number(i) + ";\n"
              : i % 3 == 1 ? QByteArray("   /* uint16_t in a comment */\n")
                           : QByteArray("\n");
    text += "uint8_t last"; // no final line end
    for (const auto &[folder, bytes] : {std::pair{crlf, QByteArray(text).replace("\n", "\r\n")}, std::pair{lf, text}}) {
        QFile f(folder + QStringLiteral("/a.c"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    for (const char *expression : {"uint(8|16)_t", "[0-9];$", "\\*/$", "_t\\s", "^uint8_t", "t$"}) {
        SCOPED_TRACE(expression);
        FindParameters p;
        p.flags = FindParameters::RegularExpression | FindParameters::MatchCase;
        p.findText = QString::fromLatin1(expression);
        p.lookIn = crlf;
        p.choice = FolderTree;
        p.fileTypes = QStringLiteral("*.c");
        struct Sink : FindInFilesSink {
            void addResult(const FindResult &r) override { rows.insert({r.line, r.column}); }
            std::set<std::pair<int, int>> rows;
        } sink;
        FindInFilesSearch search(nullptr, &sink);
        ASSERT_TRUE(search.run(p));
        // All ASCII: grep -o's byte offsets are columns.
        const ToolResult g = runTool(tool("grep"), {QStringLiteral("-nobE"), QStringLiteral("-e"), p.findText,
                                                    lf + QStringLiteral("/a.c")});
        std::set<std::pair<int, int>> grepped;
        std::set<int> lines;
        for (const QByteArray &row : g.out.split('\n')) {
            const QList<QByteArray> fields = row.split(':');
            if (fields.size() < 3 || !lines.insert(fields[0].toInt()).second)
                continue;
            const qsizetype offset = fields[1].toLongLong();
            const qsizetype lineStart = offset > 0 ? text.lastIndexOf('\n', offset - 1) + 1 : 0;
            grepped.insert({fields[0].toInt(), int(offset - lineStart) + 1});
        }
        EXPECT_GT(grepped.size(), 0u);
        std::vector<std::pair<int, int>> apart;
        std::set_symmetric_difference(sink.rows.begin(), sink.rows.end(), grepped.begin(), grepped.end(),
                                      std::back_inserter(apart));
        EXPECT_TRUE(apart.empty()) << sink.rows.size() << " found, grep " << grepped.size() << "; first apart: line "
                                   << apart.front().first << " column " << apart.front().second;
    }
}
