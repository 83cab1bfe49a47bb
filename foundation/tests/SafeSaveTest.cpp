// Every writer saves through one helper: a plain file is replaced whole, anything a rename would
// turn into something else (a device, a FIFO, a second link) is written into, and a failed
// write is reported.
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/Settings.h"
#include "foundation/XMLDocument.h"
#include "foundation/XmlObject.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

// A character device like /dev/full (every write fails) or /dev/null, made in the test's own
// directory so that a writer that replaces it harms nothing.
QString makeDevice(const QString &dir, const char *name, unsigned minor)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (::mknod(native(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0)
        return path;
    return QString();
}

// The writers of the foundation, each saving a few bytes to a path; false when it reports a
// failure. The source of a copy or compression is made beside the target.
struct Writer {
    const char *name;
    std::function<bool(const QString &)> save;
    bool keepsMode = true; // a copy takes the source's permission bits instead
};

std::vector<Writer> writers(const QString &dir)
{
    const QString source = dir + QStringLiteral("/source.txt");
    writeFile(source, "copied bytes\n");
    return {
        {"XML document",
         [](const QString &path) {
             QXMLDocument doc(false);
             return doc.loadFromString("<r a=\"1\"/>") && doc.save(path, 0);
         }},
        {"settings",
         [](const QString &path) {
             SettingsMap map;
             map.insert(QStringLiteral("k"), Setting(QStringLiteral("v")));
             return Settings::save(Path(path), map);
         }},
        {"copy", [source](const QString &path) { return QTx::copyFile(source, path, false); }, false},
        {"compressed copy", [source](const QString &path) { return QTx::compressFile(Path(source), Path(path)); }},
        {"object tree",
         [](const QString &path) {
             try {
                 return XmlObject::storeObjectsToFile(path, QStringLiteral("T"), {}, nullptr);
             } catch (...) {
                 return false;
             }
         }},
    };
}

} // namespace

TEST(SafeSave, WhatIsNotAPlainFileKeepsWhatItIs)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    int k = 0;
    for (const Writer &w : writers(tmp.path())) {
        SCOPED_TRACE(w.name);
        const QString dir = tmp.filePath(QStringLiteral("w%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(dir));

        // A device whose every write fails: reported, and still the device.
        QString full = makeDevice(dir, "full", 7);
        if (full.isEmpty())
            full = QStringLiteral("/dev/full"); // no device nodes here: the real one
        EXPECT_FALSE(w.save(full));
        EXPECT_TRUE(S_ISCHR(statOf(full).st_mode));

        // A device that takes everything.
        const QString null = makeDevice(dir, "null", 3);
        if (!null.isEmpty()) {
            EXPECT_TRUE(w.save(null));
            EXPECT_TRUE(S_ISCHR(statOf(null).st_mode));
        }

        // A FIFO: its reader receives the bytes, and it stays a FIFO.
        const QString fifo = dir + QStringLiteral("/fifo");
        ASSERT_EQ(::mkfifo(native(fifo).constData(), 0666), 0);
        // The test holds the FIFO open as well, so that its reader ends even when a writer
        // replaced the FIFO instead of writing into it.
        const int hold = ::open(native(fifo).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(hold, 0);
        const int readEnd = ::open(native(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(readEnd, 0);
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
        QByteArray received;
        std::thread reader([&] {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0)
                received.append(buffer, n);
            ::close(readEnd);
        });
        EXPECT_TRUE(w.save(fifo));
        ::close(hold);
        reader.join();
        EXPECT_FALSE(received.isEmpty());
        EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));

        // A file with a second link: both names see the new bytes.
        const QString linked = dir + QStringLiteral("/linked");
        const QString other = dir + QStringLiteral("/other-name");
        writeFile(linked, "old");
        ASSERT_EQ(::link(native(linked).constData(), native(other).constData()), 0);
        EXPECT_TRUE(w.save(linked));
        EXPECT_EQ(statOf(linked).st_nlink, nlink_t(2));
        EXPECT_EQ(statOf(linked).st_ino, statOf(other).st_ino);
        EXPECT_NE(readFile(other), QByteArray("old"));

        // A symbolic link is written through; a plain file is replaced whole, keeping its mode.
        const QString real = dir + QStringLiteral("/real");
        const QString symlink = dir + QStringLiteral("/symlink");
        writeFile(real, "old");
        ASSERT_EQ(::chmod(native(real).constData(), 0640), 0);
        ASSERT_EQ(::symlink("real", native(symlink).constData()), 0);
        const ino_t before = statOf(real).st_ino;
        EXPECT_TRUE(w.save(symlink));
        EXPECT_TRUE(S_ISLNK(statOf(symlink).st_mode));
        EXPECT_NE(readFile(real), QByteArray("old"));
        EXPECT_NE(statOf(real).st_ino, before);
        if (w.keepsMode) {
            EXPECT_EQ(statOf(real).st_mode & 07777, mode_t(0640));
        }

        // Nothing is left beside the targets.
        QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("symlink.bak")); // the settings' backups of the replaced files
        names.removeAll(QStringLiteral("linked.bak"));
        names.sort();
        QStringList expected{QStringLiteral("fifo"), QStringLiteral("linked"), QStringLiteral("other-name"),
                             QStringLiteral("real"), QStringLiteral("symlink")};
        if (!full.startsWith(QStringLiteral("/dev/")))
            expected << QStringLiteral("full");
        if (!null.isEmpty())
            expected << QStringLiteral("null");
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// The helper itself: an uncommitted save leaves the file as it was; a file the process may not
// write is refused rather than replaced.
TEST(SafeSave, UncommittedOrRefusedLeavesTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("f.txt"));
    writeFile(path, "old");
    {
        QTx::SafeSaveFile file(path);
        ASSERT_TRUE(file.open());
        EXPECT_FALSE(file.writesInPlace());
        EXPECT_TRUE(file.write(QByteArray("new")));
    }
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.txt")});

    QTx::SafeSaveFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.write(QByteArray("new")));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(path), QByteArray("new"));

    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(native(path).constData(), 0444), 0);
        QTx::SafeSaveFile refused(path);
        EXPECT_FALSE(refused.open());
        EXPECT_EQ(readFile(path), QByteArray("new"));
    }
}

// Two programs saving one settings file at once: each save writes a temporary of its own, the
// file is always whole, and the backup is a copy, never a second name of the live file.
TEST(SafeSave, TwoWritersOfOneSettingsFileNeverShareATemporaryOrAName)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("settings.xml"));
    SettingsMap first;
    for (int i = 0; i < 200; ++i)
        first.insert(QStringLiteral("k%1").arg(i), Setting(QStringLiteral("first %1").arg(i)));
    SettingsMap second = first;
    second.insert(QStringLiteral("other"), Setting(QStringLiteral("second")));
    ASSERT_TRUE(Settings::save(Path(path), first));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0}, torn{0};
    auto writer = [&](const SettingsMap &map) {
        for (int i = 0; i < 150; ++i)
            if (!Settings::save(Path(path), map))
                ++failures;
    };
    std::thread reader([&] {
        while (!stop) {
            SettingsMap read;
            if (!Settings::load(Path(path), read) || read.size() < 200)
                ++torn;
        }
    });
    std::thread a(writer, first), b(writer, second);
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(statOf(path).st_nlink, nlink_t(1));
    EXPECT_NE(statOf(path).st_ino, statOf(path + QStringLiteral(".bak")).st_ino);
    SettingsMap backup;
    EXPECT_TRUE(Settings::load(Path(path + QStringLiteral(".bak")), backup));
    EXPECT_GE(backup.size(), 200);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("settings.xml"), QStringLiteral("settings.xml.bak")}));
}

// A backup left by an earlier version as a second name of the live file is parted from it by the
// next save: from then on each has its own bytes.
TEST(SafeSave, ABackupThatIsASecondNameIsPartedFromTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("settings.xml"));
    SettingsMap map;
    map.insert(QStringLiteral("a"), Setting(QStringLiteral("1")));
    ASSERT_TRUE(Settings::save(Path(path), map));
    const QString bak = path + QStringLiteral(".bak");
    QFile::remove(bak);
    ASSERT_EQ(::link(native(path).constData(), native(bak).constData()), 0);
    const QByteArray before = readFile(path);
    map.insert(QStringLiteral("a"), Setting(QStringLiteral("2")));
    ASSERT_TRUE(Settings::save(Path(path), map));
    EXPECT_NE(statOf(path).st_ino, statOf(bak).st_ino);
    EXPECT_EQ(readFile(bak), before);
    EXPECT_NE(readFile(path), before);
}

// The copier's way: the destination name gets the new file whatever it was, the file a link
// named and the other names of a linked file keep their bytes, and a read-only file is replaced.
TEST(SafeSave, ReplacingTheNameLeavesWhatItNamedAlone)
{
    QTemporaryDir tmp;
    const QString real = tmp.filePath(QStringLiteral("real"));
    const QString link = tmp.filePath(QStringLiteral("link"));
    const QString linked = tmp.filePath(QStringLiteral("linked"));
    const QString other = tmp.filePath(QStringLiteral("other"));
    const QString locked = tmp.filePath(QStringLiteral("locked"));
    writeFile(real, "real");
    ASSERT_EQ(::symlink("real", native(link).constData()), 0);
    writeFile(linked, "linked");
    ASSERT_EQ(::link(native(linked).constData(), native(other).constData()), 0);
    writeFile(locked, "locked");
    ASSERT_EQ(::chmod(native(locked).constData(), 0444), 0);
    for (const QString &path : {link, linked, locked}) {
        QTx::SafeSaveFile file(path);
        file.setReplaceName(true);
        ASSERT_TRUE(file.open()) << file.errorString().toStdString();
        ASSERT_TRUE(file.write(QByteArray("new")));
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
        EXPECT_TRUE(S_ISREG(statOf(path).st_mode));
        EXPECT_EQ(readFile(path), QByteArray("new"));
    }
    EXPECT_EQ(readFile(real), QByteArray("real"));
    EXPECT_EQ(readFile(other), QByteArray("linked"));
    EXPECT_EQ(statOf(other).st_nlink, nlink_t(1));
}

// A damaged file is kept under a name of its own, never one a save writes, and a second copy
// never replaces the first.
TEST(SafeSave, DamagedCopiesAreKeptUnderNamesOfTheirOwn)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("s.xml"));
    writeFile(path, "<settings><setting name=\"a\">1</set");
    const QString first = QTx::keepDamagedCopy(path);
    writeFile(path, "<settings><setting name=\"b\">2</set");
    const QString second = QTx::keepDamagedCopy(path);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("s.xml.damaged-")));
    EXPECT_EQ(readFile(first), QByteArray("<settings><setting name=\"a\">1</set"));
    EXPECT_EQ(readFile(second), QByteArray("<settings><setting name=\"b\">2</set"));
}
