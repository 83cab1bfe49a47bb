// How a recorded run's stamp holds the folders it consulted: one only looked up in (a build's
// handle on its sources' or objects' folder) by what it is, one also read otherwise (listed) by
// all of its status, whichever came first.
#include "foundation/ConsultedFiles.h"
#include "foundation/uptodate/UpToDateStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const UpToDateOption options[] = {{"-config", true}, {nullptr, false}};

// {path: the letters of its lines} of the stamp's items, by its format.
std::map<std::string, std::set<char>> stampItems(const QString &stamp)
{
    QFile file(stamp);
    std::map<std::string, std::set<char>> items;
    if (!file.open(QIODevice::ReadOnly))
        return items;
    const QByteArray data = file.readAll();
    for (qsizetype at = 0; (at = data.indexOf('\n', at)) >= 0;) {
        ++at;
        if (at + 2 > data.size() || data[at + 1] != ' ' || !QByteArray("FLD").contains(data[at]))
            continue;
        const qsizetype end = data.indexOf('\n', at);
        const QList<QByteArray> words = data.mid(at, end - at).split(' ');
        const qsizetype length = words.last().toLongLong();
        items[data.mid(end + 1, length).toStdString()].insert(data[at]);
        at = end + 1 + length;
    }
    return items;
}

struct Recorded {
    // "prog -config Debug <dir>/s.wzp", recorded from start to finish with the notes given.
    std::map<std::string, std::set<char>> run(const QString &dir, const std::function<void()> &notes)
    {
        std::string solution = (dir + QStringLiteral("/s.wzp")).toStdString();
        std::vector<std::string> words = {"prog", "-config", "Debug", solution};
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        char stamp[PATH_MAX];
        if (!upToDateStampPath(int(argv.size()), argv.data(), options, stamp, sizeof stamp)
            || !ConsultedFiles::start(int(argv.size()), argv.data(), options))
            return {};
        notes();
        ConsultedFiles::finish(true);
        return stampItems(QString::fromLocal8Bit(stamp));
    }
};

TEST(ConsultedFiles, AFolderOnlyLookedUpInIsKnownByWhatItIsAndOneAlsoListedByAllItHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/src");
    const QString absent = dir.path() + QStringLiteral("/none");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string name = QFile::encodeName(folder).toStdString();
    const std::string absentName = QFile::encodeName(absent).toStdString();
    // What the stamp holds must be older than its run by more than the file system's clock
    // step, or no stamp is written: the folder's own times are made well before.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto lookedUp = [&] {
        struct stat status;
        ASSERT_EQ(::stat(name.c_str(), &status), 0);
        ConsultedFiles::noteFolder(name.c_str(), &status);
    };
    const auto listed = [&] { ConsultedFiles::note(folder); };
    struct Case {
        const char *name;
        std::function<void()> notes;
        std::string path;
        std::set<char> lines;
    };
    const Case cases[] = {
        {"looked up in only", lookedUp, name, {'D'}},
        {"looked up in, then listed", [&] { lookedUp(); listed(); }, name, {'F'}},
        {"listed, then looked up in", [&] { listed(); lookedUp(); }, name, {'F'}},
        // A folder that could not be opened is looked for as any path: not there.
        {"not there", [&] { ConsultedFiles::noteFolder(absentName.c_str(), nullptr); }, absentName, {'F'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = Recorded().run(dir.path(), c.notes);
        ASSERT_FALSE(items.empty()) << "no stamp was written";
        const auto found = items.find(c.path);
        ASSERT_NE(found, items.end());
        EXPECT_EQ(found->second, c.lines);
    }
}

} // namespace
