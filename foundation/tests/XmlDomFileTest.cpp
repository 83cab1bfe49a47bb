// Files read into DOM documents within limits: damaged, cut, deep and huge files are refused
// with the file, line and column, a deep or huge one before a tree is built.
#include "foundation/XmlDomFile.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

TEST(XmlDomFile, DamagedDeepAndHugeFilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = "<?xml version=\"1.0\"?>\n<session>\n  <Files/>\n</session>\n";
    auto nested = [](int levels) {
        QByteArray text = "<session>\n";
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text + "\n</session>\n";
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message; // after "<path>:"; null: reads
    } cases[] = {
        {"good", good, nullptr},
        {"deepest allowed", nested(255), nullptr},
        {"one level too deep", nested(256), "2:768: elements nested deeper than 256 levels"},
        {"100,000 levels deep", nested(100000), "2:768: elements nested deeper than 256 levels"},
        {"cut short", good.left(30), "2:8: Premature end of document."},
        {"zero bytes after the root", good + QByteArray(4096, '\0'), "5:1: Extra content at end of document."},
        {"a second root", good + "<session/>\n", "5:10: Extra content at end of document."},
        {"empty", QByteArray(), "1:0: Premature end of document."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();
        QDomDocument document;
        QString error;
        const bool read = XmlDom::readFile(path, document, &error);
        EXPECT_EQ(read, c.message == nullptr);
        EXPECT_EQ(error.toStdString(), c.message ? (path + QLatin1Char(':') + QString::fromLatin1(c.message)).toStdString() : std::string());
        EXPECT_EQ(document.documentElement().isNull(), !read);
    }
}

// A good file followed by a gigabyte of zero bytes (sparse: no disk space taken) is refused
// unread; so is one a byte over a given limit, and one just at it is read.
TEST(XmlDomFile, AHugeFileIsRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    const QByteArray good = "<settings/>\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(good), good.size());
    ASSERT_TRUE(f.resize(qint64(1) << 30));
    f.close();
    QDomDocument document;
    QString error;
    EXPECT_FALSE(XmlDom::readFile(path, document, &error));
    EXPECT_EQ(error, QStringLiteral("%1: the file is larger than the limit of %2 bytes").arg(path).arg(XmlDom::defaultMaxBytes));

    ASSERT_TRUE(f.resize(good.size()));
    EXPECT_FALSE(XmlDom::readFile(path, document, &error, good.size() - 1));
    EXPECT_EQ(error, QStringLiteral("%1: the file is larger than the limit of %2 bytes").arg(path).arg(good.size() - 1));
    EXPECT_TRUE(XmlDom::readFile(path, document, &error, good.size())) << error.toStdString();

    EXPECT_FALSE(XmlDom::readFile(dir.filePath(QStringLiteral("missing.xml")), document, &error));
    EXPECT_EQ(error, dir.filePath(QStringLiteral("missing.xml")) + QStringLiteral(": No such file or directory"));
}
