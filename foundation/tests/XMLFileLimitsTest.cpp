// Files read by the own XML model: damaged, padded and huge files are refused with the file,
// line and column, by a load and by a stream alike, and a huge file is refused unread.
#include "foundation/XMLDocument.h"
#include "foundation/XMLParser.h"
#include "foundation/tests/XMLEventDump.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

struct Case
{
    const char *name;
    std::string bytes;
    std::string message; // errorMessage() with "@" for the file's path; empty: loads
    bool root = true;    // a load has a root element
};

std::string withPath(const std::string &message, const std::string &path)
{
    std::string out = message;
    if (const auto at = out.find('@'); at != std::string::npos)
        out.replace(at, 1, path);
    return out;
}

const std::string good = "<?xml version=\"1.0\"?>\n<map>\n  <segment name=\"a\"/>\n</map>\n";

} // namespace

TEST(XMLFileLimits, DamagedFilesAreRefusedWithFileLineAndColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Case cases[] = {
        {"good", good, ""},
        {"trailing whitespace and comments", good + "\n  <!-- end -->\n<?pi after?>\n", ""},
        {"zero bytes after the root", good + std::string(4096, '\0'), "@:5:1: a zero byte at offset 57"},
        // The lenient rule for elements stands: the last top-level element is the root.
        {"a second root", good + "<map/>\n", ""},
        {"text after the root", good + "  trailing text\n", "@:5:3: junk after the root element"},
        // A file cut short loads without a root (the readers name what is missing, reading
        // it strictly); cut inside a tag it is a mismatch.
        {"cut after an element", good.substr(0, 50), "", false},
        {"cut inside an end tag", good.substr(0, 53), "@:4:2: tagName mismatch: expected </map>, found </m"},
        {"cut to zero bytes", good.substr(0, 40) + std::string(100, '\0'), "@:3:13: a zero byte at offset 40"},
        {"mismatched end tag", "<map>\n  <a>\n  </b>\n</map>\n",
         "@:3:4: tagName mismatch: expected </a>, found </b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath(QStringLiteral("case.xml")).toStdString();
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(c.bytes.data(), qint64(c.bytes.size())), qint64(c.bytes.size()));
        f.close();

        XMLDocument document(true);
        const bool loaded = document.load(path.c_str());
        EXPECT_EQ(loaded, c.message.empty());
        EXPECT_EQ(loaded ? std::string() : document.errorMessage(), withPath(c.message, path));
        if (loaded)
            EXPECT_EQ(document.rootElement() != nullptr, c.root);

        // The same bytes streamed give the same answer.
        xmltest::EventDump events;
        XMLFileStream stream;
        EXPECT_EQ(stream.parse(path.c_str(), events), loaded);
        if (!loaded) {
            EXPECT_EQ(stream.errorText(), document.errorText());
            EXPECT_EQ(stream.errorLine(), document.errorLine());
        }

        // Text in memory keeps the lenient reading: what follows the root is passed over.
        XMLDocument text(true);
        text.loadFromBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text.errorMessage().find(path), std::string::npos);
    }
}

// A good file followed by a gigabyte of zero bytes (made sparse here: no disk space taken) is
// refused before a byte is read, by a load and by a stream.
TEST(XMLFileLimits, AHugeFileIsRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("huge.xml"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(good.data(), qint64(good.size())), qint64(good.size()));
    ASSERT_TRUE(f.resize(qint64(1) << 30));
    f.close();
    const std::string path = name.toStdString();
    const std::string expected =
        path + ": the file is larger than the limit of " + std::to_string(XMLDocument::defaultMaxFileSize) + " bytes";

    XMLDocument document(false);
    EXPECT_FALSE(document.load(path.c_str()));
    EXPECT_EQ(document.errorMessage(), expected);

    xmltest::EventDump events;
    XMLFileStream stream;
    EXPECT_FALSE(stream.parse(path.c_str(), events));
    EXPECT_EQ(stream.errorText(), std::string(document.errorText()));

    // Just at a smaller limit the file is read; one byte over it is not.
    XMLDocument bounded(false);
    bounded.setMaxFileSize(good.size() - 1);
    ASSERT_TRUE(f.resize(qint64(good.size())));
    EXPECT_FALSE(bounded.load(path.c_str()));
    EXPECT_EQ(bounded.errorMessage(),
              path + ": the file is larger than the limit of " + std::to_string(good.size() - 1) + " bytes");
    bounded.setMaxFileSize(good.size());
    EXPECT_TRUE(bounded.load(path.c_str())) << bounded.errorMessage();
}
