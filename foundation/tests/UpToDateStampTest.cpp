#include "foundation/uptodate/UpToDateStamp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const UpToDateOption options[] = {{"-config", true}, {"-verbose", false}, {nullptr, false}};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A new file renamed over path: another inode, whatever the clock's step.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path + QStringLiteral(".new"), bytes);
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()),
              0);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// upToDateReplay's status and what it wrote on standard output (through a pipe in place of
// descriptor 1).
std::pair<int, std::string> replay(int argc, char **argv, const char *body)
{
    std::fflush(stdout);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {-2, {}};
    const int saved = ::dup(1);
    ::dup2(pipeEnds[1], 1);
    ::close(pipeEnds[1]);
    const int status = upToDateReplay(argc, argv, options, body);
    ::dup2(saved, 1);
    ::close(saved);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    return {status, out};
}

// A stamped start in a scratch folder: "prog -config Debug <dir>/s.wzp", an input file that
// exists, one that does not, a folder only looked up in (<dir>/src), and the output "hello\n".
class Stamped : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        solution = (dir.path() + QStringLiteral("/s.wzp")).toStdString();
        input = dir.path() + QStringLiteral("/input.c");
        body = dir.path() + QStringLiteral("/body.so");
        writeFile(input, "int x;\n");
        writeFile(body, "body");
        folder = dir.path() + QStringLiteral("/src");
        ASSERT_TRUE(QDir().mkpath(folder));
        words = {"prog", "-config", "Debug", solution};
        ASSERT_TRUE(write());
    }

    std::vector<char *> argv()
    {
        std::vector<char *> out;
        for (std::string &w : words)
            out.push_back(w.data());
        return out;
    }

    // The stamp as the body writes one, with edit applied to its text before the hash line.
    bool write(const std::function<void(UpToDateBuffer &)> &edit = nullptr)
    {
        std::vector<char *> v = argv();
        char path[4096];
        if (!upToDateStampPath(int(v.size()), v.data(), options, path, sizeof path))
            return false;
        stampPath = QString::fromLocal8Bit(path);
        UpToDateBuffer content;
        const QByteArray bodyPath = body.toLocal8Bit();
        if (!upToDateHeader(content, int(v.size()), v.data(), bodyPath.constData()))
            return false;
        for (const QString &item : {input, dir.path() + QStringLiteral("/absent.h")}) {
            const QByteArray name = item.toLocal8Bit();
            UpToDateIdentity id;
            upToDateIdentityOf(name.constData(), id);
            content.append("F ");
            content.appendIdentity(&id);
            content.appendField(name.constData(), size_t(name.size()));
        }
        const QByteArray folderName = folder.toLocal8Bit();
        UpToDateIdentity folderId;
        upToDateFolderIdentityOf(folderName.constData(), folderId);
        content.append("D ");
        content.appendIdentity(&folderId);
        content.appendField(folderName.constData(), size_t(folderName.size()));
        content.append("O ");
        content.appendField("hello\n", 6);
        if (edit)
            edit(content);
        return upToDateWriteStamp(path, content);
    }

    std::pair<int, std::string> run()
    {
        std::vector<char *> v = argv();
        const QByteArray bodyPath = body.toLocal8Bit();
        return replay(int(v.size()), v.data(), bodyPath.constData());
    }

    QTemporaryDir dir;
    std::string solution;
    QString input, body, folder, stampPath;
    std::vector<std::string> words;
};

TEST_F(Stamped, UnchangedReplaysTheRecordedBytesExactly)
{
    EXPECT_TRUE(stampPath.startsWith(dir.path() + QStringLiteral("/.dravo_uptodate/")));
    EXPECT_EQ(run(), std::make_pair(0, std::string("hello\n")));
    // No temporary file is left beside the stamp.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/.dravo_uptodate")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Stamped, AnyChangeOrDamageIsNotReplayedAndPrintsNothing)
{
    struct Case {
        const char *name;
        std::function<void(Stamped &)> change;
    };
    const Case cases[] = {
        // Replaced as an editor saves (a new file renamed over it), its size and time kept.
        {"input replaced, same size and time",
         [](Stamped &t) {
             struct stat before;
             ASSERT_EQ(::stat(QFile::encodeName(t.input).constData(), &before), 0);
             replaceFile(t.input, "int y;\n");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(t.input).constData(), times, 0), 0);
         }},
        {"input's time set back a second",
         [](Stamped &t) {
             struct stat before;
             ASSERT_EQ(::stat(QFile::encodeName(t.input).constData(), &before), 0);
             struct timespec times[2] = {before.st_atim, before.st_mtim};
             times[1].tv_sec -= 1;
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(t.input).constData(), times, 0), 0);
         }},
        {"input removed", [](Stamped &t) { QFile::remove(t.input); }},
        {"absent file made", [](Stamped &t) { writeFile(t.dir.path() + QStringLiteral("/absent.h"), ""); }},
        {"body replaced", [](Stamped &t) { replaceFile(t.body, "body"); }},
        {"other arguments", [](Stamped &t) { t.words.push_back("-verbose"); }},
        {"cut short", [](Stamped &t) { writeFile(t.stampPath, readFile(t.stampPath).chopped(7)); }},
        {"empty", [](Stamped &t) { writeFile(t.stampPath, QByteArray()); }},
        {"hash digit changed",
         [](Stamped &t) {
             QByteArray text = readFile(t.stampPath);
             text[text.size() - 2] = text[text.size() - 2] == '0' ? '1' : '0';
             writeFile(t.stampPath, text);
         }},
        {"output byte changed, hash kept",
         [](Stamped &t) {
             QByteArray text = readFile(t.stampPath);
             text.replace("hello", "jello");
             writeFile(t.stampPath, text);
         }},
        // Well hashed, yet not the format: each is refused by the reader, not by the hash.
        {"another version", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 text.replace(text.find("uptodate 2"), 10, "uptodate 3");
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
        {"bytes after the output", [](Stamped &t) { ASSERT_TRUE(t.write([](UpToDateBuffer &b) { b.append("F "); })); }},
        {"no output line", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 text.erase(text.rfind("O "));
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
        {"field length past the end", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 text.replace(text.rfind("O 6\n"), 4, "O 60\n");
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
        // The largest length the reader takes: past every buffer, and length + 1 wraps to 0.
        {"output's length 2^64-1, at the end", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 text.replace(text.rfind("O 6\nhello\n\n"), 11, "O 18446744073709551615\n");
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
        {"path's length 2^64-1", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 const size_t at = text.find("/input.c");
                 const size_t start = text.rfind(' ', at) + 1;
                 text.replace(start, at - start, "18446744073709551615\n");
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
        // Larger than any stamp is read (a sparse file: no disk is spent on it).
        {"huge", [](Stamped &t) {
             const QByteArray name = QFile::encodeName(t.stampPath);
             ASSERT_EQ(::truncate(name.constData(), (off_t(1) << 30) + 1), 0);
         }},
        {"a NUL in a path", [](Stamped &t) {
             ASSERT_TRUE(t.write([](UpToDateBuffer &b) {
                 std::string text(b.data(), b.size());
                 const size_t at = text.find("/input.c");
                 text[at + 1] = '\0';
                 b.clear();
                 b.append(text.data(), text.size());
             }));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(run(), std::make_pair(0, std::string("hello\n")));
        c.change(*this);
        EXPECT_EQ(run(), std::make_pair(-1, std::string()));
    }
}

// The variables a shell keeps for itself do not keep a start from its stamp; every other
// change of the environment does, a variable whose name only begins like one of them too.
TEST_F(Stamped, OnlyTheShellsOwnVariablesMayDifferFromTheStampedEnvironment)
{
    const struct {
        const char *name;
        const char *value; // null: removed
        bool replays;
    } cases[] = {
        {"OLDPWD", "/somewhere/else", true}, {"OLDPWD", nullptr, true}, {"SHLVL", "7", true},
        {"_", "/usr/bin/env", true},         {"_", nullptr, true},      {"PATH", "/nowhere", false},
        {"CPATH", "/extra/include", false},  {"OLDPWDX", "1", false},   {"SHLVL_", "1", false},
        {"__", "1", false},                  {"LC_ALL", "C", false},    {"DRAVO_BUILD_RUN", "2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const char *was = std::getenv(c.name);
        const std::optional<std::string> before = was ? std::optional<std::string>(was) : std::nullopt;
        // The stamp of an environment where the variable has another value than the one set below.
        if (c.value)
            ::setenv(c.name, (std::string(c.value) + "-stamped").c_str(), 1);
        else
            ::setenv(c.name, "stamped", 1);
        SetUp();
        ASSERT_EQ(run(), std::make_pair(0, std::string("hello\n")));
        if (c.value)
            ::setenv(c.name, c.value, 1);
        else
            ::unsetenv(c.name);
        const auto answer = run();
        if (before)
            ::setenv(c.name, before->c_str(), 1);
        else
            ::unsetenv(c.name);
        EXPECT_EQ(answer, c.replays ? std::make_pair(0, std::string("hello\n")) : std::make_pair(-1, std::string()));
    }
}

TEST_F(Stamped, AFolderOnlyLookedUpInIsKnownByWhatItIsNotByWhatItHolds)
{
    struct Case {
        const char *name;
        std::function<void(Stamped &)> change;
        bool replays;
    };
    const auto path = [](const QString &p) { return QFile::encodeName(p); };
    const Case cases[] = {
        {"a file made in it", [](Stamped &t) { writeFile(t.folder + QStringLiteral("/.a.c.swp"), "swap"); }, true},
        {"a file made and removed",
         [](Stamped &t) {
             writeFile(t.folder + QStringLiteral("/scratch"), "x");
             QFile::remove(t.folder + QStringLiteral("/scratch"));
         },
         true},
        {"a folder made in it", [](Stamped &t) { ASSERT_TRUE(QDir().mkpath(t.folder + QStringLiteral("/old"))); },
         true},
        {"its time set back", [&](Stamped &t) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path(t.folder).constData(), times, 0), 0);
         }, true},
        // Another folder at the same path (made while the first is there, so another inode):
        // what it is differs, whatever it holds.
        {"replaced by another empty folder",
         [&](Stamped &t) {
             ASSERT_TRUE(QDir().mkpath(t.folder + QStringLiteral(".new")));
             ASSERT_TRUE(QDir().rmdir(t.folder));
             ASSERT_EQ(::rename(path(t.folder + QStringLiteral(".new")).constData(), path(t.folder).constData()), 0);
         },
         false},
        {"its mode changed", [&](Stamped &t) { ASSERT_EQ(::chmod(path(t.folder).constData(), 0700), 0); }, false},
        {"removed", [](Stamped &t) { ASSERT_TRUE(QDir().rmdir(t.folder)); }, false},
        {"a file in its place",
         [](Stamped &t) {
             ASSERT_TRUE(QDir().rmdir(t.folder));
             writeFile(t.folder, "");
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from an empty folder.
        QDir(folder).removeRecursively();
        SetUp();
        ASSERT_EQ(run(), std::make_pair(0, std::string("hello\n")));
        c.change(*this);
        EXPECT_EQ(run(), c.replays ? std::make_pair(0, std::string("hello\n")) : std::make_pair(-1, std::string()));
    }
}

TEST(UpToDateStampPath, OnlyPlainStartsWithASolutionHaveOne)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    struct Case {
        std::vector<std::string> words;
        const char *folder; // where the stamp goes, null when there is none
    };
    const std::string here = cwd;
    const Case cases[] = {
        {{"p", "-config", "D", "s.wzp"}, cwd},
        {{"p", "-config", "D", "sub/s.wzp"}, nullptr}, // folder checked below
        {{"p", "-config", "D", "/abs/dir/s.wzp"}, "/abs/dir"},
        {{"p", "-config", "-verbose", "s.wzp"}, cwd}, // "-verbose" is -config's value
        {{"p", "-config", "D"}, nullptr},
        {{"p", "-config"}, nullptr},
        {{"p", "-rebuild", "-config", "D", "s.wzp"}, nullptr},
        {{"p", "-config", "D", "@more", "s.wzp"}, nullptr},
        {{"p", "-config", "D", ""}, nullptr},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = c.words;
        std::vector<char *> v;
        for (std::string &w : words)
            v.push_back(w.data());
        char path[4096];
        const bool made = upToDateStampPath(int(v.size()), v.data(), options, path, sizeof path);
        SCOPED_TRACE(c.words.back());
        if (c.words.back() == "sub/s.wzp") {
            ASSERT_TRUE(made);
            EXPECT_EQ(std::string(path).rfind(here + "/sub/.dravo_uptodate/", 0), 0u) << path;
        } else if (c.folder) {
            ASSERT_TRUE(made);
            EXPECT_EQ(std::string(path).rfind(std::string(c.folder) + "/.dravo_uptodate/", 0), 0u) << path;
            // 16 hex digits name the stamp.
            EXPECT_EQ(std::string(path).size(), std::string(c.folder).size() + 17 + 16);
        } else {
            EXPECT_FALSE(made);
        }
    }
}

} // namespace

// The buffer's numbers are the C library's own decimal forms ("%llu", "%lld"), at the ends of
// their ranges and at each change in the count of digits.
TEST(UpToDateBuffer, NumbersAreThoseOfPrintf)
{
    std::vector<uint64_t> unsignedValues = {0, UINT64_MAX, UINT64_MAX - 1};
    for (uint64_t p = 1; p <= UINT64_MAX / 10; p *= 10)
        for (uint64_t v : {p - 1, p, p + 1, 10 * p - 1})
            unsignedValues.push_back(v);
    for (uint64_t v : unsignedValues) {
        UpToDateBuffer b;
        b.appendNumber(v);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(v));
        EXPECT_EQ(std::string(b.data(), b.size()), expected);
    }
    for (int64_t v : {INT64_MIN, INT64_MIN + 1, int64_t(-1000000000), int64_t(-1), int64_t(0), int64_t(1),
                      int64_t(1798813151387779275), INT64_MAX}) {
        UpToDateBuffer b;
        b.appendSigned(v);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
        EXPECT_EQ(std::string(b.data(), b.size()), expected);
    }
}

// The identity's six numbers written in place read as printf prints them, whatever their
// lengths, into a buffer that grows on the way (the room each needs asked for up front).
TEST(UpToDateBuffer, IdentitiesAreThoseOfPrintf)
{
    const std::vector<uint64_t> values = {0, 9, 10, 99, 100, 12345678901234567ull, UINT64_MAX};
    UpToDateBuffer b;
    std::string expected;
    for (uint64_t a : values)
        for (uint64_t m : values) {
            UpToDateIdentity id;
            id.present = true;
            id.device = a;
            id.inode = m;
            id.size = a ^ m;
            id.modified = int64_t(m) < 0 ? INT64_MIN : -int64_t(m);
            id.changed = int64_t(a & uint64_t(INT64_MAX));
            id.mode = uint32_t(m);
            b.appendIdentity(&id);
            char text[200];
            std::snprintf(text, sizeof text, "%llu %llu %llu %lld %lld %u ", static_cast<unsigned long long>(id.device),
                          static_cast<unsigned long long>(id.inode), static_cast<unsigned long long>(id.size),
                          static_cast<long long>(id.modified), static_cast<long long>(id.changed), id.mode);
            expected += text;
            b.appendIdentity(nullptr);
            expected += "- ";
        }
    ASSERT_TRUE(b.good());
    EXPECT_EQ(std::string(b.data(), b.size()), expected);
}

// The stamp's last line tells a stamp from any other text of its length that differs in one
// byte, and from every text it is cut short to (a write cut short by a crash), at every
// alignment of the lanes.
TEST(UpToDateChecksum, EveryByteChangedAndEveryCutIsTold)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "F 2049 " + std::to_string(1000 + i) + " 417 1767229200000000000 1767229200000000000 33188 \n";
    const uint64_t whole = upToDateChecksum(text.data(), text.size());
    std::vector<uint64_t> seen;
    for (size_t n = 0; n < text.size(); ++n)
        seen.push_back(upToDateChecksum(text.data(), n));
    seen.push_back(whole);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two lengths share a checksum";
    for (size_t at = 0; at < text.size(); ++at)
        for (const unsigned char flip : {0x01, 0x20, 0x80}) {
            std::string changed = text;
            changed[at] = char(changed[at] ^ flip);
            ASSERT_NE(upToDateChecksum(changed.data(), changed.size()), whole) << "byte " << at;
        }
    // Two bytes swapped: what a sum of the bytes would not see.
    for (size_t at = 0; at + 1 < text.size(); ++at)
        if (text[at] != text[at + 1]) {
            std::string swapped = text;
            std::swap(swapped[at], swapped[at + 1]);
            ASSERT_NE(upToDateChecksum(swapped.data(), swapped.size()), whole) << "bytes " << at;
        }
    EXPECT_EQ(upToDateChecksum(nullptr, 0), upToDateChecksum("", 0));
}
