// The index cache reader against caches that Qt's own serializer wrote, and damaged caches.
#include "ide/help/model/HelpStore.h"
#include "ide/help/tests/HelpTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tree as the JSON description writes it, for comparison with what was read.
QJsonObject dump(const HelpEntry *e, const QString &directory)
{
    QJsonObject o;
    o["title"] = e->title();
    QString url = e->url();
    if (!url.isEmpty() && !e->isExternal())
        url = QDir(directory).relativeFilePath(url);
    o["url"] = url;
    o["id"] = e->id();
    if (e->childCount()) {
        QJsonArray children;
        for (int i = 0; i < e->childCount(); ++i)
            children.append(dump(e->child(i), directory));
        o["children"] = children;
    }
    return o;
}

QJsonObject normalizedRecord(QJsonObject r)
{
    if (!r.contains("url"))
        r["url"] = QString();
    if (r.contains("children")) {
        QJsonArray c;
        for (const QJsonValue &v : r["children"].toArray())
            c.append(normalizedRecord(v.toObject()));
        r["children"] = c;
    }
    return r;
}

TEST(HelpCache, ReadsWhatQtsSerializerWrote)
{
    QTemporaryDir dir;
    const QByteArray json = readFileBytes(fixtureDirectory() + "/cache.json");
    const QString bin = dir.filePath("contents.bin");
    const QByteArray bytes = writeCache(json, bin);
    const QJsonObject d = QJsonDocument::fromJson(json).object();

    // Python's struct reads the first fields the same way (count, then UTF-16BE strings).
    const QByteArray head = runTool("python3", {"-c",
        "import struct,sys;b=open(sys.argv[1],'rb').read();n,=struct.unpack('>i',b[:4]);"
        "l,=struct.unpack('>I',b[4:8]);print(n,b[8:8+l].decode('utf-16-be'))", bin});
    EXPECT_EQ(QString::fromUtf8(head).trimmed(), QStringLiteral("2 Getting started"));

    HelpStore store;
    EXPECT_EQ(store.load(bin), QString());
    ASSERT_EQ(store.contents().topLevelCount(), 1);
    EXPECT_EQ(dump(store.contents().topLevel(0), dir.path()), normalizedRecord(d["root"].toObject()));
    EXPECT_TRUE(store.contents().topLevel(0)->isOpen());

    QJsonArray links;
    for (const QuickLink &l : store.quickLinks())
        links.append(QJsonArray{l.title, l.url});
    EXPECT_EQ(links, d["quicklinks"].toArray());

    QJsonArray words;
    for (int i = 0; i < store.index().size(); ++i) {
        QJsonArray pages;
        for (const HelpIndexPage &p : store.index().at(i).pages)
            pages.append(QJsonArray{p.id, p.count});
        words.append(QJsonObject{{"word", store.index().at(i).word}, {"pages", pages}});
    }
    EXPECT_EQ(words, d["words"].toArray());

    // URL rules: relative joins the cache directory, http stays and is external, empty stays.
    const HelpEntry *root = store.contents().topLevel(0);
    EXPECT_EQ(root->child(0)->url(), QDir(dir.path()).absolutePath() + "/start.htm");
    EXPECT_TRUE(root->child(2)->isExternal());
    EXPECT_EQ(root->child(2)->url(), QStringLiteral("http://example.com/arm"));
    EXPECT_EQ(root->child(1)->url(), QString());

    // A second cache goes first among the top-level entries; a cache under a parent entry goes
    // first among the parent's children.
    EXPECT_EQ(store.load(bin), QString());
    EXPECT_EQ(store.contents().topLevelCount(), 2);
    HelpEntry *parent = store.contents().topLevel(1)->child(1);
    EXPECT_EQ(store.load(bin, parent), QString());
    EXPECT_EQ(parent->child(0)->title(), QStringLiteral("DravoOmbrel Help"));
    EXPECT_EQ(store.quickLinks().size(), 6);
}

// Every cut of a good cache, and caches with impossible counts: each is rejected as a whole with
// a message naming the file and offset, and nothing of it is added; negative counts read as 0.
TEST(HelpCache, DamagedCachesAddNothing)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("good.bin");
    const QByteArray good = writeCache(readFileBytes(fixtureDirectory() + "/cache.json"), bin);
    for (int cut = 0; cut < good.size(); ++cut) {
        HelpCacheData data;
        QString error;
        ASSERT_FALSE(readHelpCache(good.left(cut), "c.bin", data, &error)) << cut;
        EXPECT_TRUE(error.startsWith("'c.bin': ")) << error.toStdString();
        EXPECT_TRUE(error.contains(" at offset 0x")) << error.toStdString();
    }

    struct Case
    {
        const char *name;
        const char *json;
        bool ok;
        const char *message;
    } cases[] = {
        {"huge quick-link count", R"({"quickLinkCount": 2000000000, "quicklinks": [], "root": {"title": "r"}, "words": []})",
         false, "'x.bin': quick link count at offset 0x0: 2000000000 records cannot fit in the 22 bytes left"},
        {"huge child count", R"({"root": {"title": "r", "childCount": 1000000}, "words": []})",
         false, "'x.bin': contents record at offset 0x4: 1000000 records cannot fit in the 18 bytes left"},
        {"huge page count", R"({"root": {"title": "r"}, "words": [{"word": "a", "pageCount": 99999999, "pages": []}]})",
         false, "'x.bin': page count at offset 0x20: 99999999 records cannot fit in the 0 bytes left"},
        {"negative quick-link count", R"({"quickLinkCount": -3, "quicklinks": [], "root": {"title": "r"}, "words": []})", true, ""},
        {"negative child count", R"({"root": {"title": "r", "childCount": -1}, "words": []})", true, ""},
        {"negative page count", R"({"root": {"title": "r"}, "words": [{"word": "a", "pageCount": -7, "pages": []}]})", true, ""},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath("x.bin");
        QFile::remove(path);
        writeCache(c.json, path);
        HelpStore store;
        const QString error = store.load(path);
        const QString shown = QString(error).replace(path, "x.bin");
        if (c.ok) {
            EXPECT_EQ(shown, QString()) << c.name;
            EXPECT_EQ(store.contents().topLevelCount(), 1) << c.name;
            EXPECT_EQ(store.contents().topLevel(0)->childCount(), 0) << c.name;
        } else {
            EXPECT_EQ(shown, QString::fromLatin1(c.message)) << c.name;
            EXPECT_EQ(store.contents().topLevelCount(), 0) << c.name;
            EXPECT_EQ(store.index().size(), 0) << c.name;
            EXPECT_TRUE(store.quickLinks().isEmpty()) << c.name;
        }
    }

    // A good cache followed by a gigabyte of zero bytes (sparse: no disk space taken) is
    // refused unread.
    {
        const QString path = dir.filePath("huge.bin");
        writeCache(readFileBytes(fixtureDirectory() + "/cache.json"), path);
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        ASSERT_TRUE(huge.resize(qint64(1) << 30));
        huge.close();
        HelpStore store;
        EXPECT_EQ(store.load(path), QStringLiteral("'%1': the file is larger than the limit of 268435456 bytes").arg(path));
        EXPECT_EQ(store.contents().topLevelCount(), 0);
    }

    // An odd string length and nesting deeper than the limit.
    QByteArray odd = good;
    odd[7] = char(3);
    HelpCacheData data;
    QString error;
    EXPECT_FALSE(readHelpCache(odd, "o.bin", data, &error));
    EXPECT_EQ(error, QStringLiteral("'o.bin': quick link title at offset 0x4: a string of 3 bytes with %1 bytes left").arg(good.size() - 8));
    QByteArray deep;
    deep.append(QByteArray::fromHex("00000000"));
    for (int i = 0; i <= maxCacheDepth + 1; ++i)
        deep.append(QByteArray::fromHex("00000001ffffffffffffffff00000000"));
    HelpCacheData deepData;
    EXPECT_FALSE(readHelpCache(deep, "d.bin", deepData, &error));
    EXPECT_TRUE(error.contains("nested deeper than 200 levels")) << error.toStdString();
}

} // namespace

// The writer gives back, byte for byte, what Qt's serializer wrote for the same data.
TEST(HelpCache, WriterMatchesQtsSerializer)
{
    QTemporaryDir dir;
    const QByteArray bytes = writeCache(readFileBytes(fixtureDirectory() + "/cache.json"), dir.filePath("c.bin"));
    HelpCacheData data;
    QString error;
    ASSERT_TRUE(readHelpCache(bytes, "c.bin", data, &error)) << error.toStdString();
    EXPECT_EQ(writeHelpCache(data), bytes);
}

// A definition file and its pages, indexed by the builder and written as a cache, read back by
// a fresh store as the IDE reads its installation's cache: the same titles, relative URLs made
// absolute again, and a search that finds each page by its words.
TEST(HelpCache, BuilderIndexSurvivesTheCache)
{
    QTemporaryDir root;
    const QString html = root.filePath("html");
    QDir().mkpath(html);
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(html + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("contents.xml", "<help><contents><content url=\"home.htm\"><content url=\"a.htm\"/>"
                          "<content url=\"b.htm\"/></content></contents><index/></help>");
    write("home.htm", "<html><head><title>Home Page</title></head><body><p>welcome</p></body></html>");
    write("a.htm", "<html><head><title>1.2 Alpha</title></head><body><p>breakpoint breakpoint</p></body></html>");
    write("b.htm", "<html><head><title>Beta</title></head><body><p>breakpoint &amp; watch</p></body></html>");

    HelpStore built;
    built.contents().setRootDirectory(root.path());
    ASSERT_TRUE(built.loadDefinitionFile(html + "/contents.xml"));
    built.processHtmlFile();
    const HelpCacheData data = built.cacheData(html);
    EXPECT_EQ(data.root.url, "home.htm");
    ASSERT_EQ(data.root.children.size(), 2u);
    EXPECT_EQ(data.root.children[0].url, "a.htm");
    EXPECT_EQ(data.root.children[0].title, "Alpha");
    {
        QFile f(html + "/contents.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(writeHelpCache(data));
    }

    HelpStore read;
    read.contents().setRootDirectory(root.path());
    EXPECT_EQ(read.load(html + "/contents.bin"), QString());
    ASSERT_EQ(read.contents().topLevelCount(), 1);
    const HelpEntry *home = read.contents().topLevel(0);
    EXPECT_EQ(home->title(), "Home Page");
    EXPECT_EQ(home->url(true), QDir::cleanPath(html + "/home.htm"));
    ASSERT_EQ(home->childCount(), 2);
    EXPECT_EQ(home->child(1)->title(), "Beta");

    struct Case
    {
        const char *query;
        QStringList titles; // most hits first
    };
    const Case cases[] = {
        {"breakpoint", {"Alpha", "Beta"}},
        {"WATCH", {"Beta"}},
        {"welcome", {"Home Page"}},
        {"absent", {}},
    };
    for (const Case &c : cases) {
        QStringList titles;
        for (const auto &row : read.index().search(c.query))
            titles << row.title;
        EXPECT_EQ(titles, c.titles) << c.query;
    }
}
