#include "ide/help/model/HelpStore.h"

#include "foundation/ByteReader.h"
#include "foundation/TextUtils.h"
#include "foundation/XmlPP.h"
#include "ide/help/model/HelpText.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <string>
#include <vector>

qint32 HelpStore::s_entryCounter = 0;

namespace {

// The reader of one cache file. Sizes of the smallest records, so that a count can be checked
// against the bytes left before anything is allocated for it.
constexpr std::size_t minQuickLink = 8; // two empty strings
constexpr std::size_t minRecord = 16;   // child count, two empty strings, id
constexpr std::size_t minWord = 8;      // empty word, page count
constexpr std::size_t minPage = 8;      // id, count

class CacheReader
{
public:
    CacheReader(const QByteArray &bytes, const QString &file)
        : r(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()), ByteReader::Big),
          fileName(file)
    {
    }

    bool ok() const { return error.isEmpty() && r.ok(); }

    void fail(const char *what, const QString &detail, std::size_t at)
    {
        if (error.isEmpty())
            error = QStringLiteral("'%1': %2 at offset 0x%3: %4")
                        .arg(fileName, QLatin1String(what), QString::number(qulonglong(at), 16), detail);
        r.fail();
    }

    qint32 int32(const char *what)
    {
        const std::size_t at = r.offset();
        const qint32 v = r.s32();
        if (!r.ok() && error.isEmpty())
            fail(what, QStringLiteral("the file ends"), at);
        return v;
    }

    // A count whose records of at least `minSize` bytes each must fit in the bytes left.
    qint32 count(const char *what, std::size_t minSize)
    {
        const std::size_t at = r.offset();
        qint32 n = int32(what);
        if (!ok())
            return 0;
        if (n < 0)
            n = 0;
        if (std::size_t(n) > r.remaining() / minSize) {
            fail(what, QStringLiteral("%1 records cannot fit in the %2 bytes left").arg(n).arg(r.remaining()), at);
            return 0;
        }
        return n;
    }

    QString string(const char *what)
    {
        const std::size_t at = r.offset();
        const quint32 n = r.u32();
        if (!r.ok()) {
            fail(what, QStringLiteral("the file ends"), at);
            return QString();
        }
        if (n == 0xFFFFFFFFu)
            return QString();
        if (n % 2 || n > r.remaining()) {
            fail(what, QStringLiteral("a string of %1 bytes with %2 bytes left").arg(n).arg(r.remaining()), at);
            return QString();
        }
        const unsigned char *b = r.bytes(n);
        QString s(qsizetype(n / 2), Qt::Uninitialized);
        QChar *d = s.data();
        for (quint32 i = 0; i < n / 2; ++i)
            d[i] = QChar(char16_t((b[2 * i] << 8) | b[2 * i + 1]));
        return s;
    }

    void record(HelpCacheRecord &rec, int depth)
    {
        if (depth > maxCacheDepth) {
            fail("contents record", QStringLiteral("entries nested deeper than %1 levels").arg(maxCacheDepth), r.offset());
            return;
        }
        const qint32 children = count("contents record", minRecord);
        rec.title = string("entry title");
        rec.url = string("entry URL");
        rec.id = int32("entry id");
        if (!ok())
            return;
        rec.children.resize(std::size_t(children));
        for (auto &c : rec.children) {
            record(c, depth + 1);
            if (!ok())
                return;
        }
    }

    ByteReader r;
    QString fileName;
    QString error;
};

} // namespace

bool readHelpCache(const QByteArray &bytes, const QString &fileName, HelpCacheData &data, QString *error)
{
    CacheReader in(bytes, fileName);
    const qint32 links = in.count("quick link count", minQuickLink);
    for (qint32 i = 0; i < links && in.ok(); ++i) {
        QuickLink l;
        l.title = in.string("quick link title");
        l.url = in.string("quick link URL");
        data.quickLinks.append(l);
    }
    if (in.ok())
        in.record(data.root, 0);
    const qint32 words = in.ok() ? in.count("word count", minWord) : 0;
    if (in.ok())
        data.words.reserve(std::size_t(words));
    for (qint32 i = 0; i < words && in.ok(); ++i) {
        HelpIndexWord w;
        w.word = in.string("word");
        const qint32 pages = in.count("page count", minPage);
        w.pages.reserve(pages);
        for (qint32 p = 0; p < pages && in.ok(); ++p) {
            HelpIndexPage page;
            page.id = in.int32("page entry id");
            page.count = in.int32("page occurrences");
            w.pages.append(page);
        }
        data.words.push_back(std::move(w));
    }
    if (!in.ok()) {
        if (error)
            *error = in.error;
        return false;
    }
    return true;
}

HelpStore::HelpStore() : m_index(m_contents) {}

HelpStore::~HelpStore() = default;

void HelpStore::addDefinitionFile(const QString &path)
{
    if (!m_definitionFiles.contains(path))
        m_definitionFiles.append(path);
}

QString HelpStore::binFileName(const QString &definitionFile)
{
    const qsizetype slash = definitionFile.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QStringLiteral(".") : definitionFile.left(slash);
    const QString name = definitionFile.mid(slash + 1);
    return dir + QLatin1Char('/') + name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".bin");
}

static bool isExternalUrl(const QString &url)
{
    const QString p = HelpContents::protocol(url);
    return p == QLatin1String("http") || p == QLatin1String("https");
}

void HelpStore::fill(HelpEntry *entry, const HelpCacheRecord &record, const QString &directory)
{
    entry->setTitle(record.title);
    const bool external = isExternalUrl(record.url);
    entry->setExternal(external);
    entry->setUrl(!external && !record.url.isEmpty() ? directory + QLatin1Char('/') + record.url : record.url);
    entry->setId(record.id);
    HelpEntry *previous = nullptr;
    for (const HelpCacheRecord &c : record.children) {
        previous = m_contents.create(entry, previous, QString(), QString(), QString());
        fill(previous, c, directory);
    }
}

QString HelpStore::load(const QString &cachePath, HelpEntry *parent, int origin)
{
    QFile file(cachePath);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? QStringLiteral("'%1': %2").arg(cachePath, file.errorString()) : QString();
    HelpCacheData data;
    QString error;
    if (!readHelpCache(file.readAll(), cachePath, data, &error)) {
        qDebug().noquote() << error;
        return error;
    }
    m_quickLinks.append(data.quickLinks);
    const QString directory = QFileInfo(cachePath).absolutePath();
    HelpEntry *root = m_contents.create(parent, nullptr, QString(), QString(), QString());
    fill(root, data.root, directory);
    root->setOpen(true);
    for (HelpIndexWord &w : data.words)
        w.origin = origin;
    m_index.appendLoaded(std::move(data.words));
    return QString();
}

void HelpStore::fillFromElement(HelpEntry *entry, const QDomElement &element, const QString &directory)
{
    entry->setTitle(HelpText::normalizeTitle(element.attribute(QStringLiteral("title"))));
    const QString url = element.attribute(QStringLiteral("url"));
    const bool external = isExternalUrl(url);
    entry->setExternal(external);
    entry->setUrl(url.isEmpty() || external ? url : directory + QLatin1Char('/') + url);
    entry->setId(s_entryCounter++);
    entry->setCtags(element.attribute(QStringLiteral("ctags")));
    appendChildren(entry, element, directory);
}

void HelpStore::appendChildren(HelpEntry *entry, const QDomElement &element, const QString &directory)
{
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (!e.isNull() && e.tagName() != QLatin1String("contents") && e.attributes().count() > 0) {
            HelpEntry *last = entry->childCount() ? entry->child(entry->childCount() - 1) : nullptr;
            fillFromElement(m_contents.create(entry, last, QString(), QString(), QString()), e, directory);
        } else if (!e.isNull()) {
            appendChildren(entry, e, directory);
        }
    }
}

void HelpStore::loadDefinitionContents(const QDomElement &contents, const QString &directory)
{
    // The first node makes the top-level entry; every later one becomes its child after the
    // children made so far, so that the entries keep document order.
    HelpEntry *first = nullptr;
    for (QDomNode n = contents.firstChild(); !n.isNull(); n = n.nextSibling()) {
        HelpEntry *e;
        if (!first) {
            e = first = m_contents.create(nullptr, nullptr, QString(), QString(), QString());
        } else {
            HelpEntry *last = first->childCount() ? first->child(first->childCount() - 1) : nullptr;
            e = m_contents.create(first, last, QString(), QString(), QString());
        }
        fillFromElement(e, n.toElement(), directory);
    }
}

void HelpStore::loadQuickLinks(const QDomNode &start)
{
    // Document order over start, its following siblings and everything below them, walked
    // without recursion: a help file may nest as deep as it likes.
    const QDomNode top = start.parentNode();
    QDomNode n = start;
    while (!n.isNull()) {
        const QDomElement e = n.toElement();
        if (!e.isNull() && !e.attribute(QStringLiteral("quicklink")).isEmpty())
            m_quickLinks.append(QuickLink{e.attribute(QStringLiteral("quicklink")), e.attribute(QStringLiteral("url"))});
        if (n.hasChildNodes()) {
            n = n.firstChild();
            continue;
        }
        while (!n.isNull() && n.nextSibling().isNull()) {
            n = n.parentNode();
            if (n == top)
                return;
        }
        if (!n.isNull())
            n = n.nextSibling();
    }
}

bool HelpStore::loadDefinitionFile(const QString &path)
{
    XmlPP pp;
    QString error;
    if (!pp.load(path, QString(), true, error)) {
        qDebug().noquote() << QStringLiteral("'%1': %2").arg(path, error);
        return false;
    }
    QDomElement help;
    for (QDomNode n = pp.document.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement() && n.toElement().tagName() == QLatin1String("help")) {
            help = n.toElement();
            break;
        }
    const QString directory = QFileInfo(path).absolutePath();
    loadDefinitionContents(help.firstChildElement(QStringLiteral("contents")), directory);
    const QDomElement index = help.firstChildElement(QStringLiteral("index"));
    for (QDomNode n = index.firstChild(); !n.isNull(); n = n.nextSibling())
        m_index.discardPatterns().append(n.toElement().attribute(QStringLiteral("regex")));
    m_quickLinks.clear();
    loadQuickLinks(pp.document.firstChild());
    return true;
}

void HelpStore::clear()
{
    m_contents.clear();
    m_index.clear();
}

void HelpStore::initialize()
{
    clear();
    for (const QString &def : std::as_const(m_definitionFiles)) {
        const QString bin = binFileName(def);
        if (QFileInfo::exists(bin))
            load(bin);
    }
}

bool HelpStore::indexCacheUpToDate(const QString &cachePath, HelpEntry *entry)
{
    if (!entry) {
        load(cachePath);
        entry = m_contents.topLevelCount() ? m_contents.topLevel(0) : nullptr;
        if (!entry)
            return true;
    }
    const QString url = entry->url(true);
    if (url.isEmpty() || url.contains(QLatin1Char('#')))
        return true;
    // The reference file record is never assigned: an invalid time, which every page is later
    // than, as long as the page exists.
    const QFileInfo reference;
    return !(QFileInfo(url).lastModified() > reference.lastModified());
}

void HelpStore::processHtmlFile(HelpEntry *entry)
{
    if (!entry) {
        entry = m_contents.topLevelCount() ? m_contents.topLevel(0) : nullptr;
        m_processed = 0;
        if (started)
            started(m_contents.count(nullptr));
        if (!entry)
            return;
    }
    walk(entry);
}

void HelpStore::walk(HelpEntry *entry)
{
    if (!entry->isAnchor()) {
        ++m_processed;
        if (progress)
            progress(m_processed);
        processHtmlFile(entry->url(true), entry);
    }
    for (int i = 0; i < entry->childCount(); ++i)
        walk(entry->child(i));
}

void HelpStore::processHtmlFile(const QString &url, HelpEntry *entry)
{
    if (url.isEmpty())
        return;
    const QString text = getFile(url, entry);
    if (!m_indexedSet.contains(url)) {
        addWordList(text.toLatin1(), entry);
        m_indexedPages.append(url);
        m_indexedSet.insert(url);
    }
}

namespace {

bool startsWithAt(const QString &text, qsizetype at, QStringView what)
{
    return at + what.size() <= text.size() &&
           QStringView(text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// An element "<tag ...>...</tag>" whose start tag begins with one of the names (tried in their
// order, case ignored; the name may run on into a longer one, as "h1" in "<h10>"): its start tag
// ends at the first '>' after the name, and it ends at the first "</name>" after that.
struct Element
{
    qsizetype at = -1;      // the '<'
    qsizetype tagEnd = 0;   // the start tag's '>'
    qsizetype end = 0;      // just after the end tag
    int name = -1;          // which of the names
};

Element findElement(const QString &text, qsizetype from, const QStringList &names, const QStringList &endTags)
{
    for (qsizetype at = text.indexOf(QLatin1Char('<'), from); at >= 0; at = text.indexOf(QLatin1Char('<'), at + 1)) {
        for (int i = 0; i < names.size(); ++i) {
            if (!startsWithAt(text, at + 1, names.at(i)))
                continue;
            const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), at + 1 + names.at(i).size());
            if (tagEnd < 0)
                continue;
            const qsizetype close = text.indexOf(endTags.at(i), tagEnd + 1, Qt::CaseInsensitive);
            if (close < 0)
                continue;
            return {at, tagEnd, close + endTags.at(i).size(), i};
        }
    }
    return {};
}

// The value of the first name="..." among a start tag's attributes (from the first "name=\""
// to the first '"' after it); false when there is none.
bool nameAttribute(QStringView attributes, QString &value)
{
    const qsizetype n = attributes.indexOf(QLatin1String("name=\""), 0, Qt::CaseInsensitive);
    if (n < 0)
        return false;
    const qsizetype quote = attributes.indexOf(QLatin1Char('"'), n + 6);
    if (quote < 0)
        return false;
    value = attributes.mid(n + 6, quote - n - 6).toString();
    return true;
}

} // namespace

QString HelpStore::getFile(const QString &url, HelpEntry *entry)
{
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromLatin1(file.readAll());
    HelpText::preprocess(text);

    if (entry->title().isEmpty()) {
        static const QStringList titleTag{QStringLiteral("title")};
        static const QStringList titleEnd{QStringLiteral("</title>")};
        const Element title = findElement(text, 0, titleTag, titleEnd);
        if (title.at >= 0) {
            QString t = text.mid(title.tagEnd + 1, title.end - titleEnd.first().size() - title.tagEnd - 1);
            t.remove(QLatin1Char('\r'));
            t.remove(QLatin1Char('\n'));
            entry->setTitle(HelpText::normalizeTitle(HelpText::stripMarkUp(t)));
        } else {
            entry->setTitle(QStringLiteral("no title provided in either content.xml or ") + url);
        }
    }

    const QStringList tags = entry->ctags().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (tags.isEmpty())
        return text;
    QStringList endTags;
    for (const QString &t : tags)
        endTags.append(QStringLiteral("</") + t + QLatin1Char('>'));

    // Headings without an anchor get one, name="<their title>", inserted after the tag name.
    // The insertions are collected and made once at the end; an inserted text holds no '<' or
    // '>' (the title is escaped), so it never changes what the scan finds. Where the scan goes
    // on is counted in the annotated text, as the page has always been read: the heading's
    // length on from its start, less what was inserted into it.
    QList<std::pair<qsizetype, QString>> insertions;
    QList<HelpEntry *> stack{entry};
    int depth = 0;
    HelpEntry *last = entry;
    HelpEntry *firstChildBefore = entry->childCount() ? entry->child(0) : nullptr;
    qsizetype from = 0;
    for (;;) {
        const Element e = findElement(text, from, tags, endTags);
        if (e.at < 0)
            break;
        const int level = e.name;
        const qsizetype nameEnd = e.at + 1 + tags.at(level).size();
        const QString whole = text.mid(e.at, e.end - e.at);
        QString title = HelpText::normalizeTitle(HelpText::stripMarkUp(whole));
        title.remove(QLatin1Char('\r'));
        title.remove(QLatin1Char('\n'));
        QString anchor;
        qsizetype inserted = 0;
        if (!nameAttribute(QStringView(text).mid(nameEnd, e.tagEnd - nameEnd), anchor)) {
            anchor = xmlEscapeEntities(title);
            const QString attribute = QStringLiteral(" name=\"%1\"").arg(anchor);
            insertions.append({nameEnd, attribute});
            inserted = attribute.size();
        }
        while (depth < level) {
            stack.append(last);
            ++depth;
        }
        while (depth > level) {
            stack.removeLast();
            --depth;
        }
        HelpEntry *top = stack.last();
        last = top->appendItem(title, entry->url() + QLatin1Char('#') + anchor, QString(),
                               top == entry ? firstChildBefore : nullptr);
        from = std::max(nameEnd, e.end - inserted);
    }
    if (!insertions.isEmpty()) {
        QString annotated;
        qsizetype extra = 0;
        for (const auto &i : std::as_const(insertions))
            extra += i.second.size();
        annotated.reserve(text.size() + extra);
        qsizetype copied = 0;
        for (const auto &[at, attribute] : std::as_const(insertions)) {
            annotated += QStringView(text).mid(copied, at - copied);
            annotated += attribute;
            copied = at;
        }
        annotated += QStringView(text).mid(copied);
        text = std::move(annotated);
        m_annotated.insert(url, text);
    }
    return text;
}

namespace {

// One page's words with how often each occurs, in the order they first appear: the texts in one
// buffer, found again through an open-addressed table of (hash, word number + 1).
class PageWordCounter
{
public:
    void add(QByteArrayView word)
    {
        if (2 * (m_words.size() + 1) > m_slots.size())
            grow();
        const quint32 hash = hashOf(word);
        for (size_t slot = hash & (m_slots.size() - 1);; slot = (slot + 1) & (m_slots.size() - 1)) {
            Slot &s = m_slots[slot];
            if (s.word == 0) {
                s = {hash, quint32(m_words.size() + 1)};
                m_words.push_back({m_text.size(), size_t(word.size()), 1});
                m_text.append(word.data(), size_t(word.size()));
                return;
            }
            if (s.hash == hash) {
                Word &w = m_words[s.word - 1];
                if (w.length == size_t(word.size()) && std::memcmp(m_text.data() + w.offset, word.data(), w.length) == 0) {
                    ++w.count;
                    return;
                }
            }
        }
    }

    template<typename F>
    void forEach(F &&f) const
    {
        for (const Word &w : m_words)
            f(QByteArrayView(m_text.data() + w.offset, qsizetype(w.length)), w.count);
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 word = 0; // word number + 1; 0: free
    };
    struct Word
    {
        size_t offset;
        size_t length;
        qint32 count;
    };

    static quint32 hashOf(QByteArrayView word)
    {
        // FNV-1a
        quint32 h = 2166136261u;
        for (char c : word)
            h = (h ^ uchar(c)) * 16777619u;
        return h;
    }

    void grow()
    {
        std::vector<Slot> table(std::max<size_t>(64, m_slots.size() * 2));
        for (const Slot &s : m_slots)
            if (s.word) {
                size_t slot = s.hash & (table.size() - 1);
                while (table[slot].word)
                    slot = (slot + 1) & (table.size() - 1);
                table[slot] = s;
            }
        m_slots = std::move(table);
    }

    std::string m_text;
    std::vector<Word> m_words;
    std::vector<Slot> m_slots;
};

} // namespace

void HelpStore::addWordList(const QByteArray &text, HelpEntry *entry)
{
    // A page repeats most of its words: they are counted here first and given to the index
    // once each, in the order they first appear, which builds the same index as one call a
    // word.
    PageWordCounter words;
    HelpText::forEachPageWordBytes(text, [&words](QByteArrayView word) { words.add(word); });
    words.forEach([&](QByteArrayView word, qint32 count) { m_index.addAsciiWord(word, entry, count); });
}
