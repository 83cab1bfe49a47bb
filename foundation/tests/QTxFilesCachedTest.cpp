/*
 * Checks that the text and binary file caches go back to disk only when the path's time, size or
 * tag differs from the last read. Each step rewrites the file and then sets its time by hand, so
 * that one property changes at a time. A failed read must throw and leave the cache as it was.
 */
#include "foundation/CachedFile.h"

#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

using namespace dravo::test;

namespace {

void setMtime(const QString &path, time_t t)
{
    // Access and modification time get the same whole second, so two calls with one value leave
    // the same time behind.
    utimbuf times{t, t};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

// A cache re-reads only when the time, size or tag changed: rewriting the bytes behind its back
// with the same time and size shows whether the file was read again.
TEST(QTxFilesCached, ReadsAgainOnlyAfterAChange)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = tmp.path() + QStringLiteral("/script.js");
    writeFile(name, "first \xc3\xa9");
    setMtime(name, 1500000000);

    CachedTextFile text;
    CachedBinaryFile binary;
    EXPECT_EQ(text.read(Path(name), QStringLiteral("utf8")), QStringLiteral("first \u00e9"));
    EXPECT_EQ(binary.read(Path(name), QStringLiteral("raw")), QByteArray("first \xc3\xa9"));

    // Also 8 bytes long, like the first text, so together with the same time nothing but the
    // contents differs.
    writeFile(name, "FIRST \xc3\xa9");
    setMtime(name, 1500000000);
    EXPECT_EQ(text.read(Path(name), QStringLiteral("utf8")), QStringLiteral("first \u00e9"));
    EXPECT_EQ(binary.read(Path(name), QStringLiteral("raw")), QByteArray("first \xc3\xa9"));

    // Another tag reads again.
    EXPECT_EQ(text.read(Path(name), QStringLiteral("latin1")), QStringLiteral("FIRST \u00e9"));
    EXPECT_EQ(binary.read(Path(name), QStringLiteral("other")), QByteArray("FIRST \xc3\xa9"));

    // A touched file reads again.
    writeFile(name, "third \xc3\xa9");
    // The size is still 8 bytes and the tags are those of the last reads, so the time alone
    // triggers the reading.
    setMtime(name, 1500000100);
    EXPECT_EQ(text.read(Path(name), QStringLiteral("latin1")), QStringLiteral("third \u00e9"));
    EXPECT_EQ(binary.read(Path(name), QStringLiteral("other")), QByteArray("third \xc3\xa9"));

    // Same time, other size: also a change.
    writeFile(name, "fourth!");
    // 7 bytes instead of 8 at an unchanged time.
    setMtime(name, 1500000100);
    EXPECT_EQ(binary.read(Path(name), QStringLiteral("other")), QByteArray("fourth!"));
    EXPECT_TRUE(binary.isFile(Path(name), QStringLiteral("other")));
    EXPECT_FALSE(binary.isFile(Path(name + QStringLiteral(".x")), QStringLiteral("other")));
}

TEST(QTxFilesCached, UnreadableFileThrowsAndKeepsTheCache)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = tmp.path() + QStringLiteral("/a.txt");
    writeFile(name, "kept");
    CachedTextFile text;
    ASSERT_EQ(text.read(Path(name), QString()), QStringLiteral("kept"));

    const QString missing = tmp.path() + QStringLiteral("/missing.txt");
    try {
        text.read(Path(missing), QString());
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open ") + missing);
    }
    // Path and contents must stay together: a path stored before the failed opening would label
    // the old contents with the wrong name.
    EXPECT_EQ(text.contents, QStringLiteral("kept"));
    EXPECT_EQ(text.path, Path(name));

    CachedBinaryFile binary;
    EXPECT_THROW(binary.read(Path(missing), QString()), HException);
    EXPECT_TRUE(binary.path.isEmpty());
}
