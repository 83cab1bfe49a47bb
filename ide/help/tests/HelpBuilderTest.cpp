// Definition files, and the index builder over real HTML pages (git's manual from git-doc)
// against xmllint's reading of their titles, headings and body text.
#include "ide/help/model/HelpPageWords.h"
#include "ide/help/model/HelpStore.h"
#include "ide/help/model/HelpText.h"
#include "ide/help/tests/HelpTestSupport.h"

#include "foundation/TextUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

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

// The page reader as it was written on QString, the oracle of the builder's byte-level reader:
// the page read as Latin-1 text, its title and headings found with QString's case-insensitive
// comparisons, the anchors inserted into a copy of the text.
struct TextElement
{
    qsizetype at = -1;
    qsizetype tagEnd = 0;
    qsizetype end = 0;
    int name = -1;
};

TextElement findTextElement(const QString &text, qsizetype from, const QStringList &names)
{
    for (qsizetype at = text.indexOf(QLatin1Char('<'), from); at >= 0; at = text.indexOf(QLatin1Char('<'), at + 1)) {
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            if (at + 1 + name.size() > text.size() ||
                QStringView(text).mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), at + 1 + name.size());
            if (tagEnd < 0)
                continue;
            const QString endTag = "</" + name + ">";
            const qsizetype close = text.indexOf(endTag, tagEnd + 1, Qt::CaseInsensitive);
            if (close < 0)
                continue;
            return {at, tagEnd, close + endTag.size(), i};
        }
    }
    return {};
}

QString readTextPage(const QString &url, HelpEntry *entry, QHash<QString, QString> &annotatedPages)
{
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromLatin1(file.readAll());
    HelpText::preprocess(text);
    if (entry->title().isEmpty()) {
        const TextElement title = findTextElement(text, 0, {"title"});
        if (title.at >= 0) {
            QString t = text.mid(title.tagEnd + 1, title.end - 8 - title.tagEnd - 1);
            t.remove('\r');
            t.remove('\n');
            entry->setTitle(HelpText::normalizeTitle(HelpText::stripMarkUp(t)));
        } else {
            entry->setTitle("no title provided in either content.xml or " + url);
        }
    }
    const QStringList tags = entry->ctags().split('|', Qt::SkipEmptyParts);
    if (tags.isEmpty())
        return text;
    QList<std::pair<qsizetype, QString>> insertions;
    QList<HelpEntry *> stack{entry};
    HelpEntry *last = entry;
    HelpEntry *firstChildBefore = entry->childCount() ? entry->child(0) : nullptr;
    qsizetype from = 0;
    for (TextElement e; (e = findTextElement(text, from, tags)).at >= 0;) {
        const qsizetype nameEnd = e.at + 1 + tags.at(e.name).size();
        QString title = HelpText::normalizeTitle(HelpText::stripMarkUp(text.mid(e.at, e.end - e.at)));
        title.remove('\r');
        title.remove('\n');
        const QStringView attributes = QStringView(text).mid(nameEnd, e.tagEnd - nameEnd);
        const qsizetype n = attributes.indexOf(QLatin1String("name=\""), 0, Qt::CaseInsensitive);
        const qsizetype quote = n < 0 ? -1 : attributes.indexOf('"', n + 6);
        QString anchor;
        qsizetype inserted = 0;
        if (quote >= 0) {
            anchor = attributes.mid(n + 6, quote - n - 6).toString();
        } else {
            anchor = xmlEscapeEntities(title);
            insertions.append({nameEnd, QStringLiteral(" name=\"%1\"").arg(anchor)});
            inserted = insertions.last().second.size();
        }
        while (stack.size() - 1 < e.name)
            stack.append(last);
        while (stack.size() - 1 > e.name)
            stack.removeLast();
        last = stack.last()->appendItem(title, entry->url() + '#' + anchor, QString(),
                                        stack.last() == entry ? firstChildBefore : nullptr);
        from = std::max(nameEnd, e.end - inserted);
    }
    for (qsizetype i = insertions.size(); i-- > 0;)
        text.insert(insertions.at(i).first, insertions.at(i).second);
    if (!insertions.isEmpty())
        annotatedPages.insert(url, text);
    return text;
}

TEST(HelpBuilder, PageWordsEqualTheRulesOnPiecedTogetherPages)
{
    // Pages pieced together from what the splitter treats specially, from a fixed seed.
    static const char *const pieces[] = {"<", ">", "<b>", "&amp;", "&nbsp;", "&middot;", "&lt;", "&gt;", "&apos;",
                                         "&quot;", "&AMP;", "&am", "&", ";", "A", "Zz", "a", "q9", "-_/", " ",
                                         "\n", "\xe9", "\xb5", "#", "!"};
    quint32 seed = 151;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int page = 0; page < 2000; ++page) {
        QByteArray text;
        // Every fourth page is long enough that runs, tags and entity references cross the
        // splitter's 64-byte blocks.
        const quint32 length = next() % (page % 4 == 3 ? 400 : 40);
        for (quint32 i = 0; i < length; ++i)
            text += pieces[next() % (sizeof pieces / sizeof *pieces)];
        if (next() % 8 == 0)
            text += '\0';
        QStringList got;
        HelpText::forEachPageWord(text, [&](const QString &w) { got.append(w); });
        ASSERT_EQ(got, textPageWords(text)) << text.toStdString();
    }
}

// The vector classifiers of the splitter against the one that takes a byte at a time, on git's
// manual and on a page of every byte value at every offset of a block.
TEST(HelpBuilder, PageClassifiersAgreeWithTheByteClassifier)
{
    const QDir git(QStringLiteral("/usr/share/doc/git/html"));
    QList<QByteArray> pages;
    for (const QString &p : git.entryList({"*.html"}, QDir::Files, QDir::Name))
        pages << readFileBytes(git.filePath(p));
    ASSERT_GE(pages.size(), 100) << "git-doc is not installed (scripts/install-deps)";
    QByteArray all;
    for (int shift = 0; shift < 64; ++shift) {
        for (int b = 0; b < 256; ++b)
            all += char((b + shift) & 0xFF);
        all += QByteArray(shift, 'x');
    }
    pages << all << QByteArray("<A&") << QByteArray(64, 'Z');
    int compared = 0;
    for (const QByteArray &page : std::as_const(pages)) {
        const qsizetype blocks = (page.size() + 63) / 64;
        std::vector<char> expectedLower(static_cast<size_t>(blocks * 64)), lower(static_cast<size_t>(blocks * 64));
        std::vector<HelpText::PageBlock> expected(static_cast<size_t>(blocks)), got(static_cast<size_t>(blocks));
        ASSERT_TRUE(HelpText::classifyPageWith(HelpText::PageClassifier::Bytes, page.constData(), page.size(),
                                               expectedLower.data(), expected.data()));
        for (HelpText::PageClassifier kind : {HelpText::PageClassifier::Sse2, HelpText::PageClassifier::Avx2}) {
            if (!HelpText::classifyPageWith(kind, page.constData(), page.size(), lower.data(), got.data()))
                continue;
            ++compared;
            ASSERT_EQ(lower, expectedLower) << int(kind);
            for (qsizetype b = 0; b < blocks; ++b) {
                const HelpText::PageBlock &x = got[size_t(b)], &y = expected[size_t(b)];
                ASSERT_TRUE(x.word == y.word && x.open == y.open && x.close == y.close && x.amp == y.amp && x.ess == y.ess)
                    << "classifier " << int(kind) << ", block " << b << " of " << page.left(80).toStdString();
            }
        }
    }
#if defined(__x86_64__)
    EXPECT_GE(compared, pages.size()) << "the SSE2 classifier was not run";
#endif
}

// The tag bits of a page's blocks, block after block with the tag carried on, equal the rule read
// a byte at a time (a tag runs from a '<' outside a tag to the next '>'), on blocks where '<' and
// '>' alternate and on blocks where they do not (a '>' in text, a '<' inside a tag).
TEST(HelpBuilder, TagBitsEqualTheRuleByteByByte)
{
    std::vector<QByteArray> pages = {
        "<p>text</p>", "a > b < c > d", "<a title=\"x<y\">z</a>", "<<>>", ">>><<<", QByteArray(63, 'a') + "<b>",
        QByteArray(63, 'a') + "><", "<" + QByteArray(200, 'a') + ">", QByteArray(64, '<'), QByteArray(64, '>'),
    };
    std::mt19937 random(164);
    for (const double tags : {0.02, 0.1, 0.3}) {
        for (const double strays : {0.0, 0.01, 0.2}) {
            QByteArray page;
            std::uniform_real_distribution<double> u(0, 1);
            for (int i = 0; i < 64 * 40; ++i) {
                const double r = u(random);
                page += r < tags ? '<' : r < 2 * tags ? '>' : r < 2 * tags + strays ? (u(random) < 0.5 ? '<' : '>') : 'a';
            }
            pages.push_back(page);
        }
    }
    for (const QByteArray &page : pages) {
        bool inTag = false, expectedInTag = false;
        for (qsizetype base = 0; base < page.size(); base += 64) {
            quint64 open = 0, close = 0, expected = 0;
            for (int k = 0; k < 64; ++k) {
                const char c = base + k < page.size() ? page[base + k] : '\0'; // as the classifier pads
                open |= quint64(c == '<') << k;
                close |= quint64(c == '>') << k;
                if (!expectedInTag && c == '<')
                    expectedInTag = true;
                if (expectedInTag) {
                    expected |= quint64(1) << k;
                    if (c == '>')
                        expectedInTag = false;
                }
            }
            ASSERT_EQ(HelpText::pageTagBits(open, close, inTag), expected) << page.toStdString() << " at " << base;
            ASSERT_EQ(inTag, expectedInTag) << page.toStdString() << " at " << base;
        }
    }
}

// The builder over the text reader: one addWord a word occurrence.
struct TextBuilder
{
    HelpStore &store;
    QSet<QString> indexed;
    QHash<QString, QString> annotated;

    void walk(HelpEntry *entry)
    {
        if (!entry->isAnchor()) {
            const QString url = entry->url(true);
            if (!url.isEmpty()) {
                const QString text = readTextPage(url, entry, annotated);
                if (!indexed.contains(url)) {
                    for (const QString &w : textPageWords(text.toLatin1()))
                        store.index().addWord(w, entry);
                    indexed.insert(url);
                }
            }
        }
        for (int i = 0; i < entry->childCount(); ++i)
            walk(entry->child(i));
    }
};

// The contents (titles, URLs, tags), every word with its pages (by place in the contents) and
// counts, and the annotated pages, one line each.
QStringList dumpBuiltIndex(HelpStore &store, const std::function<QString(const QString &)> &annotatedPage)
{
    QStringList lines;
    const QList<HelpEntry *> entries = store.contents().preorder();
    for (HelpEntry *e : entries) {
        lines << QString("%1 [%2] [%3] [%4]").arg(e->depth()).arg(e->title(), e->url(), e->ctags());
        const QString annotated = annotatedPage(e->url(true));
        if (!annotated.isNull())
            lines << "  annotated: " + annotated;
    }
    for (int i = 0; i < store.index().size(); ++i) {
        const HelpIndexWord &w = store.index().at(i);
        QString line = "word [" + w.word + "]";
        for (const HelpIndexPage &p : w.pages)
            line += QString(" %1x%2").arg(entries.indexOf(store.index().page(const_cast<HelpIndexPage &>(p)))).arg(p.count);
        lines << line;
    }
    return lines;
}

// The words of the index with their pages by entry serial and counts, one line each: what a
// reader of the index sees, whatever the contents do meanwhile.
QStringList indexWords(HelpIndex &index)
{
    QStringList lines;
    for (int i = 0; i < index.size(); ++i) {
        const HelpIndexWord &w = index.at(i);
        QString line = "word [" + w.word + "]";
        for (const HelpIndexPage &p : w.pages)
            line += QString(" %1x%2").arg(p.serial).arg(p.count);
        lines << line;
    }
    return lines;
}

// Watches a build through its progress callback, which is where the GUI runs during a build:
// every time it finds the index as it was before the build (plus what the callback itself
// added), never some pages' words.
struct BuildWatcher
{
    explicit BuildWatcher(HelpStore &watched) : store(watched), before(indexWords(watched.index())) {}
    HelpStore &store;
    QStringList before;
    int calls = 0;
    int partial = 0;
    // Called at that page: adds a word to the index, which goes before the build's words.
    int addAt = -1;
    QString addWord;
    HelpEntry *addEntry = nullptr;

    void install()
    {
        store.progress = [this](int) {
            if (indexWords(store.index()) != before)
                ++partial;
            if (++calls == addAt) {
                store.index().addWord(addWord, addEntry);
                before = indexWords(store.index());
            }
        };
    }
};

void expectSameLines(const QStringList &got, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i)
        ASSERT_EQ(got.value(i), expected.value(i)) << "line " << i;
}

TEST(HelpBuilder, ByteReaderEqualsTheTextReaderOnAwkwardPages)
{
    struct Page
    {
        const char *file;
        QByteArray bytes;
    };
    // NUL bytes inside the page: its length is the literal's, less the terminating one.
    static constexpr char nulPage[] = "<title>nul\0title</title>\0word\0<h2>a\0b</h2> end <";
    const Page pages[] = {
        {"entities.htm", "<html><head><title>Caf&eacute; &amp; Bar 1.2</title></head><body><p>Hello&amp;World "
                         "one&nbsp;two a&middot;b &lt;c&gt; it&apos;s &quot;q&quot; R&reg; &AMP;x &amp;lt; &#183;z "
                         "&nbsp;&nbsp;lead&amp;</p><h2>Fish &amp; Chips &#x263A; &lt;tag&gt; &#183;</h2><p>&lt;h2&gt;"
                         "fake&lt;/h2&gt; tail x&amp"},
        {"latin1.htm", "<TITLE>\xc9t\xe9 \xb5s</TITLE><H\xb5 id=a>Micro \xe9l\xe8ve</H\xb5><h\xb5>second</H\xb5>"
                       "<p>caf\xe9 na\xefve \xff\xfe\x80 d\xe9j\xe0</p><h\xff>y umlaut</H\xff><\xdf>sharp</\xdf>"
                       "<SPAN>long s</span><kbd>Kelvin</KBD><h\xb5 name=\"\xe9t\xe9\">named</h\xb5>"},
        {"markup.htm", "<html><head><title>\r\n  <b>3.1</b> Marked &lt;up&gt;\r\n</title></head><body>"
                       "<h1 class=\"c\">1 <a href=\"#x\">Top</a> <i>level</i></h1><h2 NAME=\"given\" id=\"g\">Given name</h2>"
                       "<h2 title='name=\"inner\"'>Inner quote</h2><h2 name='single'>Single quote</h2>"
                       "<h3>Deep&nbsp;one</h3><h2>Line\r\nbreak</h2><h1>Back up</h1><h3>Skip a level</h3>"
                       "<h10>Ten</h10><h2>Unclosed heading<p>text after</p><h2 "},
        {"comments.htm", "<title>Comments</title><!-- <h2>Commented heading</h2> a > b words -->"
                         "<![CDATA[ x < y && z > w <h2>in cdata</h2> ]]><script>if (a < b && c > d) "
                         "{ document.write(\"<h2>script</h2>\"); }</script><p>after</p>"},
        {"upper.htm", "<HTML><HEAD><TITLE>UPPER Case</TITLE></HEAD><BODY><H2>First UPPER</H2><P>MiXeD WoRdS</P>"
                      "<h2>lower</H2><H2 NAME=\"n\">named</h2></BODY></HTML>"},
        {"sections.htm", "#htmlif platform=(MSP430)<h2>Other platform</h2>#endhtmlif #htmlifnot (DravoOmbrel)<h2>not us"
                         "</h2>#endhtmlif #htmlif (DravoOmbrel)<h2>Ours</h2>#endhtmlif #htmlif (X,\xe9)x"},
        {"greater.htm", "<p>before <b>x class=\"k\">Heading words</b>x> after</p>"},
        {"nul.htm", QByteArray(nulPage, sizeof nulPage - 1)},
    };
    QTemporaryDir dir;
    for (const Page &p : pages)
        writeText(dir.filePath(p.file), p.bytes);
    writeText(dir.filePath("contents.xml"), R"(<help><contents><book title="Awkward">
  <page url="entities.htm" ctags="h2"/>
  <page url="latin1.htm" ctags="h&#x3BC;|h&#x178;|&#x1E9E;|&#x17F;pan|&#x212A;bd"/>
  <page url="markup.htm" ctags="h1|h2|h3"><page title="Kept child" url="kept.htm"/></page>
  <page url="comments.htm" ctags="h2"/>
  <page url="upper.htm" ctags="H2"/>
  <page url="sections.htm" ctags="h2"/>
  <page title="Given title" url="greater.htm" ctags="b&gt;x"/>
  <page url="nul.htm" ctags="h2|title"/>
  <page url="entities.htm" ctags="h1|p"/>
  <page url="gone.htm"/>
</book></contents></help>)");

    HelpStore bytes;
    ASSERT_TRUE(bytes.loadDefinitionFile(dir.filePath("contents.xml")));
    bytes.processHtmlFile();
    HelpStore text;
    ASSERT_TRUE(text.loadDefinitionFile(dir.filePath("contents.xml")));
    TextBuilder builder{text, {}, {}};
    builder.walk(text.contents().topLevel(0));

    const QStringList got = dumpBuiltIndex(bytes, [&](const QString &url) { return bytes.annotatedPage(url); });
    const QStringList expected = dumpBuiltIndex(text, [&](const QString &url) { return builder.annotated.value(url); });
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i)
        ASSERT_EQ(got.value(i), expected.value(i)) << "line " << i;
    // The pages did what they are there for: folded tag names matched, an inserted name outside
    // a tag was indexed, a section was blanked.
    HelpEntry *book = bytes.contents().topLevel(0);
    EXPECT_EQ(bytes.contents().count(book->child(1)), 1 + 7);
    EXPECT_GE(bytes.index().findExact("name"), 0);
    EXPECT_LT(bytes.index().findExact("platform"), 0);
}

// The builder against one addWord a word occurrence over the manuals installed with the
// project's dependencies (git's whole manual at least): the contents, every word with its pages
// and counts in their order, and the annotated pages, entry for entry. Words added one at a time
// before and after the build (a page whose entry had words already, references read between
// pages) go through both the same way.
TEST(HelpBuilder, BuilderEqualsOneWordAtATimeOnInstalledManuals)
{
    struct Manual
    {
        const char *directory;
        bool required;
    };
    const Manual manuals[] = {{"/usr/share/doc/git-doc", true},
                              {"/usr/share/doc/openocd/openocd.html", false},
                              {"/usr/share/doc/libusb-dev/html", false},
                              {"/usr/share/doc/valgrind/html", false},
                              {"/usr/share/doc/qemu-system-common/system", false}};
    QTemporaryDir dir;
    QByteArray xml = "<help><contents><book title=\"Manuals\">";
    int pages = 0;
    for (const Manual &m : manuals) {
        QStringList files;
        QDirIterator it(QString::fromLatin1(m.directory), {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        if (m.required) {
            ASSERT_GE(files.size(), 200) << m.directory << " is not installed (scripts/install-deps)";
        }
        xml += "<book title=\"" + QByteArray(m.directory) + "\">";
        for (const QString &f : std::as_const(files))
            xml += "<page url=\"" + xmlEscapeEntities(QDir(dir.path()).relativeFilePath(f)).toUtf8() + "\" ctags=\"h1|h2|h3\"/>";
        xml += "</book>";
        pages += int(files.size());
    }
    xml += "</book></contents></help>";
    writeText(dir.filePath("contents.xml"), xml);

    // Built without a progress callback (the words are looked up while pages are read) and with
    // one (looked up after the last page).
    HelpStore bytes, watched;
    ASSERT_TRUE(bytes.loadDefinitionFile(dir.filePath("contents.xml")));
    ASSERT_TRUE(watched.loadDefinitionFile(dir.filePath("contents.xml")));
    HelpStore text;
    ASSERT_TRUE(text.loadDefinitionFile(dir.filePath("contents.xml")));
    ASSERT_GE(bytes.contents().topLevel(0)->child(0)->childCount(), 3);
    // The third page's entry has words before its page is read; the words of the first page's
    // are read between the pages of the second book.
    for (HelpStore *store : {&bytes, &watched, &text}) {
        HelpEntry *book = store->contents().topLevel(0)->child(0);
        store->index().addWord("commit", book->child(2), 3);
        store->index().addWord("zzz-before", book->child(2));
    }
    BuildWatcher watcher(watched);
    watcher.install();
    const int entries = watched.contents().count(nullptr);
    bytes.processHtmlFile();
    watched.processHtmlFile();
    EXPECT_EQ(watcher.calls, entries);
    EXPECT_EQ(watcher.partial, 0) << "the progress callback saw some pages' words";
    TextBuilder builder{text, {}, {}};
    builder.walk(text.contents().topLevel(0));
    for (HelpStore *store : {&bytes, &watched, &text}) {
        HelpEntry *book = store->contents().topLevel(0)->child(0);
        store->index().addWord("commit", book->child(0));
        store->index().addWord("zzz-after", book->child(1), 2);
    }

    const QStringList expected = dumpBuiltIndex(text, [&](const QString &url) { return builder.annotated.value(url); });
    for (HelpStore *store : {&bytes, &watched}) {
        SCOPED_TRACE(store == &bytes ? "looked up while read" : "looked up after the last page");
        const QStringList got = dumpBuiltIndex(*store, [&](const QString &url) { return store->annotatedPage(url); });
        ASSERT_GT(store->index().size(), 10000) << pages << " pages";
        expectSameLines(got, expected);
    }
}

// Pages whose words fall into every shard of the builder's word table in every order, so that
// a merge of the shards' new words or references that is not by page, and by place on the page,
// shows: words new on the same page in shards taken in the other order, a word first seen on a
// later page in a shard that comes earlier, a page listed twice, a page whose entry had words
// before, two builds into one index, and a word added by the progress callback in the middle of
// a build (it goes before the build's words, which are added in one step at the end).
TEST(HelpBuilder, BuilderEqualsOneWordAtATimeWhateverTheShardsOfTheWords)
{
    QTemporaryDir dir;
    quint32 seed = 4711;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    QByteArray xml = "<help><contents><book title=\"Shards\">";
    constexpr int pages = 40;
    for (int p = 0; p < pages; ++p) {
        QByteArray page = "<html><body><p>";
        // A vocabulary growing with the pages, so that every page has new words and old ones.
        const quint32 words = 40 + next() % 160;
        for (quint32 k = 0; k < words; ++k)
            page += "w" + QByteArray::number(next() % (30 * quint32(p + 1))) + (k % 9 == 8 ? "</p><p>" : " ");
        page += "</p></body></html>";
        writeText(dir.filePath(QString("p%1.htm").arg(p)), page);
        xml += "<page url=\"p" + QByteArray::number(p) + ".htm\"/>";
        if (p == 20)
            xml += "<page url=\"p3.htm\"/>";
    }
    xml += "<book title=\"Second\"><page url=\"p7.htm\"/><page url=\"extra.htm\"/></book></book></contents></help>";
    writeText(dir.filePath("extra.htm"), "<p>w1 w2 w3 w2 extra w9999</p>");
    writeText(dir.filePath("contents.xml"), xml);

    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "with a progress callback" : "without a progress callback");
        HelpStore bytes, text;
        ASSERT_TRUE(bytes.loadDefinitionFile(dir.filePath("contents.xml")));
        ASSERT_TRUE(text.loadDefinitionFile(dir.filePath("contents.xml")));
        for (HelpStore *store : {&bytes, &text})
            store->index().addWord("w5", store->contents().topLevel(0)->child(4), 2);
        // The inner book (three page entries), then the whole into the same index; the callback
        // adds its word in the second build.
        BuildWatcher watcher(bytes);
        if (watch) {
            watcher.addAt = 10;
            watcher.addWord = "w7";
            watcher.addEntry = bytes.contents().topLevel(0)->child(12);
            watcher.install();
        }
        const auto second = [](HelpStore &store) {
            HelpEntry *book = store.contents().topLevel(0);
            return book->child(book->childCount() - 1);
        };
        ASSERT_EQ(second(bytes)->title(), QStringLiteral("Second"));
        bytes.processHtmlFile(second(bytes));
        watcher.before = indexWords(bytes.index());
        bytes.processHtmlFile(bytes.contents().topLevel(0));
        TextBuilder builder{text, {}, {}};
        builder.walk(second(text));
        if (watch)
            text.index().addWord("w7", text.contents().topLevel(0)->child(12));
        builder.walk(text.contents().topLevel(0));
        EXPECT_EQ(watcher.partial, 0) << "the progress callback saw some pages' words";
        if (watch) {
            EXPECT_EQ(watcher.calls, 3 + 1 + pages + 1 + 3); // a call for each page entry of each build
        }
        const QStringList got = dumpBuiltIndex(bytes, [&](const QString &url) { return bytes.annotatedPage(url); });
        const QStringList expected = dumpBuiltIndex(text, [&](const QString &url) { return builder.annotated.value(url); });
        ASSERT_GT(bytes.index().size(), 500);
        expectSameLines(got, expected);
    }
}

// Pages pieced together, from a fixed seed, from a few style sheets and scripts that recur
// from page to page (the builder reads such a segment once and takes its words and '<' from that
// reading wherever the same bytes begin a tag) and what could make a segment read differently in
// its place: a start tag inside another tag, upper and mixed case, one without its end tag, one
// that only begins like another, scripts whose '<' and '>' open and close tags, headings whose end
// tag lies beyond a script or inside one, entity references, runs of word characters right before
// the start tag, and the segments at every offset of the splitter's 64-byte blocks. The builder,
// with and without a progress callback, against one addWord a word occurrence.
TEST(HelpBuilder, BuilderEqualsOneWordAtATimeOnPagesSharingStylesAndScripts)
{
    QByteArray sheet = "<style type=\"text/css\">\nbody { font-family: sans-serif; color: #333; }\n";
    for (int k = 0; k < 12; ++k)
        sheet += "div.sect" + QByteArray::number(k) + " h2 { margin-top: " + QByteArray::number(k) + "em; border: 1px solid #ddd; }\n";
    const QByteArray style = sheet + "</style>";
    const QByteArray script =
        "<script type=\"text/javascript\">\n/*<![CDATA[*/\nfunction toc(n) { for (i = 0; i < n; i++) { if (a > b && c) "
        "{ s += \"<h2>Made &amp; written</h2><a href='#x'>\" + i + \"</a>\"; } } return it&apos;s; }\n"
        "var note = \"footnote &lt;b&gt; text &nbsp;&middot; end\"; // words the page shows nowhere\n/*]]>*/\n</script>";
    const QByteArray pieces[] = {
        style, style, script, script,
        sheet.toUpper() + "</STYLE>",                                   // upper case
        "<Style>" + sheet.mid(24) + "</Style>",                         // mixed case: read as it goes
        sheet,                                                          // no end tag
        style.left(style.size() - 9) + " extra { x: y; }</style>",     // begins like the sheet
        style + "trailing words",                                        // the sheet, then words
        "<script src=\"a.js\"></script>",                                // too short to keep
        "<a title=\"", "\">", "<a title=\"<style>\">inside a tag</a>", // start tags inside a tag
        "<h2>", "</h2>", "<h3 class=\"s\">", "</h3>", "<h2 name=\"given\">", "<title>", "</title>",
        "Heading words", "plain text here", "word", "x", "-", "&amp;", "&nbsp;", "&lt;", "&gt;", "A&amp;B",
        "&#8217;", " ", "\n", "<", ">", "<s>", "<span>", "</span>", "<b>", "s", "<st", "<sc",
    };
    constexpr size_t pieceCount = sizeof pieces / sizeof *pieces;
    QTemporaryDir dir;
    quint32 seed = 2024;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    QByteArray xml = "<help><contents><book title=\"Segments\">";
    constexpr int pageCount = 48;
    for (int p = 0; p < pageCount; ++p) {
        QByteArray page = "<html><head>" + QByteArray(int(next() % 64), 'y');
        if (p % 3)
            page += "<title>Page " + QByteArray::number(p) + "</title>";
        const quint32 length = 20 + next() % 60;
        for (quint32 i = 0; i < length; ++i) {
            // The recurring segments and the awkward ones come often.
            const size_t k = next() % 3 == 0 ? next() % 13 : next() % pieceCount;
            page += pieces[k];
        }
        writeText(dir.filePath(QString("s%1.htm").arg(p)), page);
        const char *ctags = p % 11 == 5 ? "h2&gt;x|h3" : "h2|h3";
        xml += "<page url=\"s" + QByteArray::number(p) + ".htm\" ctags=\"" + ctags + "\"/>";
    }
    xml += "</book></contents></help>";
    writeText(dir.filePath("contents.xml"), xml);

    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "with a progress callback" : "without a progress callback");
        HelpStore bytes, text;
        ASSERT_TRUE(bytes.loadDefinitionFile(dir.filePath("contents.xml")));
        ASSERT_TRUE(text.loadDefinitionFile(dir.filePath("contents.xml")));
        BuildWatcher watcher(bytes);
        if (watch)
            watcher.install();
        bytes.processHtmlFile();
        TextBuilder builder{text, {}, {}};
        builder.walk(text.contents().topLevel(0));
        EXPECT_EQ(watcher.partial, 0) << "the progress callback saw some pages' words";
        const QStringList got = dumpBuiltIndex(bytes, [&](const QString &url) { return bytes.annotatedPage(url); });
        const QStringList expected = dumpBuiltIndex(text, [&](const QString &url) { return builder.annotated.value(url); });
        ASSERT_GT(bytes.index().size(), 100);
        expectSameLines(got, expected);
    }
}

// Every query over git's manual answers on the built index as on the index built one addWord a
// word occurrence (the builder's rules, which the index caches on users' disks were written by):
// the full-text query of each word of the index, the global find of a share of them and of
// their prefixes, and the cache file written of each, byte for byte, which reads back into the
// same answers.
TEST(HelpBuilder, EveryQueryOverGitsManualAnswersAsOverTheIndexBuiltAWordAtATime)
{
    const QDir git("/usr/share/doc/git/html");
    const QStringList files = git.entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 200) << "git-doc is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    QByteArray xml = "<help><contents><book title=\"Git\">";
    for (const QString &f : files) {
        ASSERT_TRUE(QFile::copy(git.filePath(f), dir.filePath(f)));
        xml += "<page url=\"" + f.toUtf8() + "\" ctags=\"h2|h3\"/>";
    }
    xml += "</book></contents></help>";
    writeText(dir.filePath("contents.xml"), xml);
    HelpStore built, text;
    ASSERT_TRUE(built.loadDefinitionFile(dir.filePath("contents.xml")));
    ASSERT_TRUE(text.loadDefinitionFile(dir.filePath("contents.xml")));
    built.processHtmlFile();
    TextBuilder builder{text, {}, {}};
    builder.walk(text.contents().topLevel(0));

    const auto rows = [](HelpStore &store, const QString &query) {
        QStringList lines;
        for (const HelpSearchResultList::Row &r : store.index().search(query))
            lines << r.title + " | " + r.url + " | " + r.hits;
        return lines;
    };
    const auto hits = [](HelpStore &store, const QString &query) {
        QStringList lines;
        for (const HelpSpotlightHit &h : store.index().spotlightFind(query))
            lines << h.bookmark.title() + " | " + h.bookmark.url() + " | " + QString::number(h.relevance) + " | " + h.content;
        return lines;
    };
    ASSERT_EQ(built.index().size(), text.index().size());
    ASSERT_GT(text.index().size(), 10000);
    QStringList sample;
    for (int i = 0; i < text.index().size(); ++i) {
        const QString word = text.index().at(i).word;
        ASSERT_EQ(built.index().at(i).word, word) << "word " << i;
        SCOPED_TRACE("query '" + word.toStdString() + "'");
        const QStringList expected = rows(text, word);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(rows(built, word), expected);
        if (i % 101 == 0)
            sample << word << word.left(1 + i % 3).toUpper();
    }
    sample << "the" << "git commit --amend" << "zzzz";
    for (const QString &query : std::as_const(sample)) {
        SCOPED_TRACE("global find '" + query.toStdString() + "'");
        ASSERT_EQ(hits(built, query), hits(text, query));
    }

    // The caches differ only in the entries' ids (every store numbers its entries on from the
    // last): read back, they hold the same entries, words, pages and counts.
    const auto readBack = [&dir](HelpStore &store, const QString &name, HelpStore &into) {
        const QString path = dir.filePath(name);
        writeText(path, writeHelpCache(store.cacheData(dir.path())));
        ASSERT_EQ(into.load(path), QString());
    };
    HelpStore fromBuilt, fromText;
    readBack(built, "built.bin", fromBuilt);
    readBack(text, "text.bin", fromText);
    const auto noAnnotation = [](const QString &) { return QString(); };
    expectSameLines(dumpBuiltIndex(fromBuilt, noAnnotation), dumpBuiltIndex(fromText, noAnnotation));
    for (const QString &query : std::as_const(sample)) {
        SCOPED_TRACE("query '" + query.toStdString() + "' on the cache read back");
        ASSERT_EQ(rows(fromBuilt, query), rows(text, query));
    }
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

// A page is read whole whatever the file: its bytes as QFile reads them, preprocessed; none for a
// file that is not there or a directory; a pipe (which tells no size) up to its end.
TEST(HelpBuilder, PagesAreReadWholeFromEveryKindOfFile)
{
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; big.size() < (300 << 10); ++i)
        big += "<p>line " + QByteArray::number(i) + " of a long page</p>\n";
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"empty.htm", ""},
        {"small.htm", "<html><title>T</title><body>caf\xc3\xa9 &amp; tea</body></html>"},
        {"nul.htm", QByteArray("a\0b<p>c</p>", 11)},
        {"big.htm", big},
    };
    for (const auto &f : files) {
        const QString path = dir.filePath(f.name);
        writeText(path, f.bytes);
        QByteArray expected = f.bytes;
        HelpText::preprocess(expected);
        const std::optional<QByteArray> read = HelpStore::loadPage(path);
        ASSERT_TRUE(read) << f.name;
        EXPECT_EQ(*read, expected) << f.name;
    }
    EXPECT_FALSE(HelpStore::loadPage(dir.filePath("missing.htm")));
    EXPECT_FALSE(HelpStore::loadPage(dir.path()));
    EXPECT_FALSE(HelpStore::loadPage(QString()));

    // A pipe, written by a shell while the page is read.
    const QString fifo = dir.filePath("pipe.htm");
    ASSERT_EQ(runTool("mkfifo", {fifo}), QByteArray());
    QProcess writer;
    writer.start("sh", {"-c", "cat \"$1\" > \"$2\"", "sh", dir.filePath("big.htm"), fifo});
    ASSERT_TRUE(writer.waitForStarted());
    const std::optional<QByteArray> piped = HelpStore::loadPage(fifo);
    writer.waitForFinished();
    QByteArray expected = big;
    HelpText::preprocess(expected);
    ASSERT_TRUE(piped);
    EXPECT_EQ(*piped, expected);
}

} // namespace
