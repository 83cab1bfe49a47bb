// The settings file's size limit: a huge file (a good one followed by a gigabyte of zero bytes,
// made sparse here) is refused without being read into memory.
#include "foundation/Path.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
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
