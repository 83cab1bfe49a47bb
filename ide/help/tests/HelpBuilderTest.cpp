// Definition files, and the index builder over real HTML pages (git's manual from git-doc)
// against xmllint's reading of their titles, headings and body text.
#include "ide/help/model/HelpStore.h"
#include "ide/help/model/HelpText.h"
#include "ide/help/tests/HelpTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

TEST(HelpDefinition, EntriesIdsWrappersAndQuickLinks)
{
    QTemporaryDir dir;
    writeText(dir.filePath("contents.xml"), R"(<?xml version="1.0"?>
<help>
  <contents>
    <book title="1. Manual" url="manual.htm" ctags="h1|h2" quicklink="Manual">
      <contents>
        <page title="10.2.1 Startup code" url="startup.htm"/>
        <page title="Vendor" url="http://example.com/x"/>
      </contents>
      <group><page title="Wrapped" url="sub/w.htm"><deep><x quicklink="Deep" url="deep.htm"/></deep></page></group>
      <page title="1.2.3" url="" quicklink=""/>
    </book>
    <other title="Second" url="second.htm"/>
    <third title="Third"/>
  </contents>
  <index><word regex="^[0-9]+$"/><word/></index>
</help>)");
    HelpStore store;
    store.contents().setRootDirectory(dir.path());
    ASSERT_TRUE(store.loadDefinitionFile(dir.filePath("contents.xml")));
    ASSERT_EQ(store.contents().topLevelCount(), 1);
    HelpEntry *book = store.contents().topLevel(0);
    EXPECT_EQ(book->title(), QStringLiteral("Manual"));
    EXPECT_EQ(book->url(), dir.path() + "/manual.htm");
    EXPECT_EQ(book->ctags(), QStringLiteral("h1|h2"));
    QStringList titles, urls;
    QList<int> ids;
    for (int i = 0; i < book->childCount(); ++i) {
        titles << book->child(i)->title();
        urls << book->child(i)->url();
        ids << book->child(i)->id();
    }
    EXPECT_EQ(titles, QStringList({"Startup code", "Vendor", "Wrapped", "", "Second", "Third"}));
    EXPECT_EQ(urls[1], QStringLiteral("http://example.com/x"));
    EXPECT_TRUE(book->child(1)->isExternal());
    EXPECT_EQ(urls[2], dir.path() + "/sub/w.htm");
    EXPECT_EQ(urls[3], QString());
    EXPECT_EQ(book->child(2)->childCount(), 1); // the element without attributes is transparent
    const int first = book->id();
    EXPECT_EQ(ids[0], first + 1);
    EXPECT_EQ(ids[4], first + 6); // "Deep" under "Wrapped" took first + 4
    const QList<QuickLink> expectedLinks{{"Manual", "manual.htm"}, {"Deep", "deep.htm"}};
    EXPECT_EQ(store.quickLinks(), expectedLinks);
    EXPECT_EQ(store.index().discardPatterns(), QStringList({"^[0-9]+$", ""}));

    // A second file continues the numbering; a file that cannot be read changes nothing.
    HelpStore second;
    ASSERT_TRUE(second.loadDefinitionFile(dir.filePath("contents.xml")));
    EXPECT_EQ(second.contents().topLevel(0)->id(), first + 8);
    EXPECT_FALSE(second.loadDefinitionFile(dir.filePath("missing.xml")));
    EXPECT_EQ(second.quickLinks(), expectedLinks);
    EXPECT_EQ(second.contents().topLevelCount(), 1);
}

QString xmllint(const QString &xpath, const QString &page)
{
    return QString::fromUtf8(runTool("sh", {"-c", "xmllint --html --xpath \"$0\" \"$1\" 2>/dev/null; true", xpath, page}));
}

TEST(HelpBuilder, TitlesHeadingsAndWordsOfRealPagesEqualXmllint)
{
    const QDir git(QStringLiteral("/usr/share/doc/git/html"));
    const QStringList all = git.entryList({"git-*.html"}, QDir::Files, QDir::Name);
    ASSERT_GE(all.size(), 100) << "git-doc is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    QStringList pages;
    for (int i = 0; i < all.size(); i += all.size() / 24)
        pages << all.at(i);
    QByteArray xml = "<help><contents><book title=\"Git\">";
    QHash<QString, QByteArray> before;
    for (const QString &p : std::as_const(pages)) {
        ASSERT_TRUE(QFile::copy(git.filePath(p), dir.filePath(p)));
        before.insert(p, QCryptographicHash::hash(readFileBytes(dir.filePath(p)), QCryptographicHash::Sha256));
        xml += "<page url=\"" + p.toUtf8() + "\" ctags=\"h2\"/>";
    }
    xml += "</book></contents></help>";
    writeText(dir.filePath("contents.xml"), xml);
    HelpStore store;
    ASSERT_TRUE(store.loadDefinitionFile(dir.filePath("contents.xml")));
    int total = -1, lastProgress = 0;
    store.started = [&](int n) { total = n; };
    store.progress = [&](int n) { lastProgress = n; };
    store.processHtmlFile();
    EXPECT_EQ(total, pages.size() + 1);
    EXPECT_EQ(lastProgress, pages.size() + 1);

    HelpEntry *book = store.contents().topLevel(0);
    ASSERT_EQ(book->childCount(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        const QString page = dir.filePath(pages.at(i));
        HelpEntry *e = book->child(i);
        SCOPED_TRACE(pages.at(i).toStdString());
        EXPECT_EQ(e->title(), HelpText::normalizeTitle(xmllint("string(//title)", page).trimmed()));
        EXPECT_EQ(QString::number(e->childCount()), xmllint("count(//h2)", page).trimmed());
        for (int c = 0; c < e->childCount(); ++c)
            EXPECT_TRUE(e->child(c)->isAnchor());

        // Words: occurrences of a few plain-letter words on the page against xmllint's body text
        // cut into words of the index's word characters by tr and counted by grep. The title
        // counts for the index too, so allow a small excess.
        for (const char *w : {"commit", "the", "option"}) {
            const int grep = QString::fromUtf8(runTool("sh", {"-c",
                "xmllint --html --xpath 'string(//body)' \"$0\" 2>/dev/null | tr -cs 'A-Za-z0-9!#$%&/@\\\\_-' '\\n'"
                " | grep -c -i -x \"$1\"; true", page, w})).trimmed().toInt();
            int ours = 0;
            const int at = store.index().findExact(w);
            if (at >= 0)
                for (const HelpIndexPage &p : store.index().at(at).pages)
                    if (store.index().page(const_cast<HelpIndexPage &>(p)) == e)
                        ours = p.count;
            EXPECT_LE(std::abs(ours - grep), 1 + grep / 50) << w << ": ours " << ours << ", grep " << grep;
        }
        // The installed page stays as it was; the anchors the builder named live in memory.
        EXPECT_EQ(QCryptographicHash::hash(readFileBytes(page), QCryptographicHash::Sha256), before.value(pages.at(i)));
        if (e->childCount()) {
            const QString annotated = store.annotatedPage(page);
            ASSERT_FALSE(annotated.isNull());
            const QString anchor = e->child(0)->url().section('#', 1);
            EXPECT_TRUE(annotated.contains("name=\"" + anchor + "\"")) << anchor.toStdString();
        }
    }
    // Indexing the same pages again adds titles and sub-entries but no words.
    const int words = store.index().size();
    const qint32 count = store.index().at(0).pages.value(0).count;
    store.processHtmlFile();
    EXPECT_EQ(store.index().size(), words);
    EXPECT_EQ(store.index().at(0).pages.value(0).count, count);
}

TEST(HelpBuilder, HeadingLevelsAndUntitledPages)
{
    QTemporaryDir dir;
    writeText(dir.filePath("a.htm"), "<html><head><title>A page</title></head><body><h1>1 Intro</h1><h2>Part &amp; one</h2><h2 name=\"two\">Two</h2>"
                                     "<h1>Next</h1><h2>Deep</h2></body></html>");
    writeText(dir.filePath("notitle.htm"), "<p>nothing</p>");
    writeText(dir.filePath("contents.xml"), "<help><contents><b title=\"Root\"><p url=\"a.htm\" ctags=\"h1|h2\"><x title=\"Old child\"/></p>"
                                            "<p url=\"notitle.htm\"/><p url=\"gone.htm\"/></b></contents></help>");
    HelpStore store;
    ASSERT_TRUE(store.loadDefinitionFile(dir.filePath("contents.xml")));
    store.processHtmlFile();
    HelpEntry *root = store.contents().topLevel(0);
    HelpEntry *page = root->child(0);
    // Headings go in front of the page's own children, level 1 under level 0.
    ASSERT_EQ(page->childCount(), 3);
    EXPECT_EQ(page->title(), QStringLiteral("A page"));
    EXPECT_EQ(page->child(0)->title(), QStringLiteral("Intro"));
    EXPECT_EQ(page->child(0)->url(), page->url() + "#Intro");
    QStringList sub;
    for (int i = 0; i < page->child(0)->childCount(); ++i)
        sub << page->child(0)->child(i)->title() + "=" + page->child(0)->child(i)->url().section('#', 1);
    EXPECT_EQ(sub, QStringList({"Part & one=Part &amp; one", "Two=two"}));
    EXPECT_EQ(page->child(1)->title(), QStringLiteral("Next"));
    EXPECT_EQ(page->child(1)->childCount(), 1);
    EXPECT_EQ(page->child(2)->title(), QStringLiteral("Old child"));
    EXPECT_EQ(root->child(1)->title(), "no title provided in either content.xml or " + dir.path() + "/notitle.htm");
    EXPECT_EQ(root->child(2)->title(), QString());
    EXPECT_EQ(store.annotatedPage(dir.filePath("a.htm")).count(" name=\""), 5);
}

} // namespace
