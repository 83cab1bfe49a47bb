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
    for (QDomNode n = start; !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (!e.isNull() && !e.attribute(QStringLiteral("quicklink")).isEmpty())
            m_quickLinks.append(QuickLink{e.attribute(QStringLiteral("quicklink")), e.attribute(QStringLiteral("url"))});
        if (n.hasChildNodes())
            loadQuickLinks(n.firstChild());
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

static QRegularExpression minimal(const QString &pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions o = QRegularExpression::InvertedGreedinessOption |
                                           QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        o |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, o);
}

QString HelpStore::getFile(const QString &url, HelpEntry *entry)
{
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromLatin1(file.readAll());
    HelpText::preprocess(text);

    if (entry->title().isEmpty()) {
        static const QRegularExpression titleRe = minimal(QStringLiteral("<title.*>(.*)</title>"), true);
        const QRegularExpressionMatch m = titleRe.match(text);
        if (m.hasMatch()) {
            QString t = m.captured(1);
            t.remove(QLatin1Char('\r'));
            t.remove(QLatin1Char('\n'));
            entry->setTitle(HelpText::normalizeTitle(HelpText::stripMarkUp(t)));
        } else {
            entry->setTitle(QStringLiteral("no title provided in either content.xml or ") + url);
        }
    }

    QStringList tags = entry->ctags().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (tags.isEmpty())
        return text;
    QStringList lower;
    for (const QString &t : std::as_const(tags))
        lower.append(QRegularExpression::escape(t.toLower()));
    const QString alternative = lower.join(QLatin1Char('|'));
    const QRegularExpression elementRe = minimal(QStringLiteral("<(%1).*>.*</\\1>").arg(alternative), true);
    const QRegularExpression startRe = minimal(QStringLiteral("<(%1)(.*)>").arg(alternative), true);
    static const QRegularExpression nameRe = minimal(QStringLiteral("name=\"(.*)\""), true);

    QList<HelpEntry *> stack{entry};
    int depth = 0;
    HelpEntry *last = entry;
    HelpEntry *firstChildBefore = entry->childCount() ? entry->child(0) : nullptr;
    bool changed = false;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = elementRe.match(text, from);
        if (!m.hasMatch())
            break;
        const qsizetype at = m.capturedStart();
        const qsizetype length = m.capturedLength();
        const QString whole = m.captured(0);
        const QString tag = m.captured(1).toLower();
        const QString attributes = startRe.match(whole).captured(2);
        QString title = HelpText::normalizeTitle(HelpText::stripMarkUp(whole));
        title.remove(QLatin1Char('\r'));
        title.remove(QLatin1Char('\n'));
        QString anchor = nameRe.match(attributes).captured(1);
        if (!nameRe.match(attributes).hasMatch()) {
            anchor = xmlEscapeEntities(title);
            text.insert(at + 1 + tag.size(), QStringLiteral(" name=\"%1\"").arg(anchor));
            changed = true;
        }
        int level = 0;
        for (int i = 0; i < tags.size(); ++i)
            if (tags.at(i).compare(tag, Qt::CaseInsensitive) == 0) {
                level = i;
                break;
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
        from = at + length;
    }
    if (changed)
        m_annotated.insert(url, text);
    return text;
}

void HelpStore::addWordList(const QByteArray &text, HelpEntry *entry)
{
    HelpText::forEachPageWord(text, [&](const QString &word) { m_index.addWord(word, entry); });
}
