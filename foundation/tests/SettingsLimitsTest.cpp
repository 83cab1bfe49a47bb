// The settings file's size limit: a huge file (a good one followed by a gigabyte of zero bytes,
// made sparse here) is refused without being read into memory, told, and kept aside whole.
#include "foundation/Path.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

long peakResidentKiB()
{
    struct rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST(SettingsLimits, AHugeFileIsRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.xml"));
    const QByteArray good = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n"
                            "  <setting name=\"Text Editor/Tab Size\">4</setting>\n</settings>\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(good), good.size());
    f.close();

    SettingsMap map;
    ASSERT_TRUE(Settings::load(Path(path), map));
    ASSERT_EQ(map.size(), 1);

    for (const qint64 size : {Settings::maxFileSize + 1, qint64(1) << 30}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(f.resize(size));
        const long before = peakResidentKiB();
        SettingsMap kept = map;
        EXPECT_FALSE(Settings::load(Path(path), kept));
        EXPECT_EQ(kept.size(), 1) << "the map is left as it was";
        // Reading the file would take its size in memory at least.
        EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
    }
}

// A store whose file is too large says so once (file, limit, where the original went), moves the
// file aside unread instead of dropping it, and its next save writes a new file of its own.
TEST(SettingsLimits, AHugeFileIsToldAndKeptAside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.xml"));
    const QByteArray good = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n"
                            "  <setting name=\"Text Editor/Tab Size\">4</setting>\n</settings>\n";
    const qint64 huge = qint64(1) << 30;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(good), good.size());
        ASSERT_TRUE(f.resize(huge));
    }

    const long before = peakResidentKiB();
    Settings s;
    s.setPath(Path(path));
    bool found = true;
    s.readEntry(QStringLiteral("Text Editor/Tab Size"), QString(), &found);
    EXPECT_FALSE(found);
    const QString damage = s.takeDamage();
    EXPECT_TRUE(s.takeDamage().isEmpty()) << "told once";
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
    EXPECT_TRUE(names.at(0).startsWith(QStringLiteral("settings.xml.damaged-"))) << names.at(0).toStdString();
    const QString kept = dir.filePath(names.at(0));
    EXPECT_EQ(QFileInfo(kept).size(), huge) << "the original is kept whole";
    EXPECT_EQ(damage,
              QStringLiteral("%1: the file is larger than the limit of %2 bytes (it has %3 bytes). None of its "
                             "settings were read; they have their default values. The file was kept as %4.")
                  .arg(path)
                  .arg(Settings::maxFileSize)
                  .arg(huge)
                  .arg(kept));

    // The next save writes a new file and leaves the kept one as it is; nothing read it whole.
    s.writeEntry(QStringLiteral("Text Editor/Tab Size"), QStringLiteral("8"));
    s.sync();
    Settings again;
    again.setPath(Path(path));
    EXPECT_EQ(again.readEntry(QStringLiteral("Text Editor/Tab Size")), QStringLiteral("8"));
    EXPECT_TRUE(again.damage().isEmpty());
    EXPECT_EQ(QFileInfo(kept).size(), huge);
    QFile k(kept);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.read(good.size()), good);
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

// A file that grows too large while the store is open (another program wrote it) is treated the
// same at the store's next sync: moved aside, not written over or copied whole as the backup.
TEST(SettingsLimits, AFileGrownTooLargeIsKeptAsideAtSync)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.xml"));
    Settings s;
    s.setPath(Path(path));
    s.writeEntry(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(s.save());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
        // A time other than the one the store saved, as another program's write leaves it.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    const long before = peakResidentKiB();
    s.writeEntry(QStringLiteral("b"), QStringLiteral("2"));
    s.sync();
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
    const QString damage = s.takeDamage();
    EXPECT_TRUE(damage.startsWith(path + QStringLiteral(": the file is larger than the limit of"))) << damage.toStdString();
    QStringList names = QDir(dir.path()).entryList({QStringLiteral("settings.xml.damaged-*")}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(QFileInfo(dir.filePath(names.at(0))).size(), qint64(1) << 30);
    EXPECT_TRUE(damage.contains(dir.filePath(names.at(0)))) << damage.toStdString();
    Settings again;
    again.setPath(Path(path));
    EXPECT_EQ(again.readEntry(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(again.readEntry(QStringLiteral("b")), QStringLiteral("2"));
}
