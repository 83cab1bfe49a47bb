#include "ide/help/model/HelpStore.h"

#include "foundation/ByteReader.h"
#include "foundation/TextUtils.h"
#include "foundation/XmlPP.h"
#include "ide/help/model/HelpText.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <system_error>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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

namespace {

void writeRecord(QDataStream &out, const HelpCacheRecord &record)
{
    out << qint32(record.children.size()) << record.title << record.url << record.id;
    for (const HelpCacheRecord &child : record.children)
        writeRecord(out, child);
}

} // namespace

QByteArray writeHelpCache(const HelpCacheData &data)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_3_3);
    out << qint32(data.quickLinks.size());
    for (const QuickLink &link : data.quickLinks)
        out << link.title << link.url;
    writeRecord(out, data.root);
    out << qint32(data.words.size());
    for (const HelpIndexWord &word : data.words) {
        out << word.word << qint32(word.pages.size());
        for (const HelpIndexPage &page : word.pages)
            out << page.id << page.count;
    }
    return bytes;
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
    // Far above the index of every help book there is: a larger file is damage, refused unread.
    constexpr qint64 maxCacheBytes = qint64(256) << 20;
    if (file.size() > maxCacheBytes) {
        const QString error =
            QStringLiteral("'%1': the file is larger than the limit of %2 bytes").arg(cachePath).arg(maxCacheBytes);
        qDebug().noquote() << error;
        return error;
    }
    HelpCacheData data;
    QString error;
    if (!readHelpCache(file.read(maxCacheBytes), cachePath, data, &error)) {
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
    // The page entries of the subtree in pre-order: reading a page adds only anchor entries,
    // which are no pages, so this is the order in which the walk reads them.
    std::vector<HelpEntry *> pages;
    for (std::vector<HelpEntry *> stack{entry}; !stack.empty();) {
        HelpEntry *e = stack.back();
        stack.pop_back();
        if (!e->isAnchor())
            pages.push_back(e);
        for (int i = e->childCount(); i-- > 0;)
            stack.push_back(e->child(i));
    }
    // What each page is read for, taken before any is read.
    struct Job
    {
        QString url;
        bool wantTitle;
        QString ctags;
    };
    std::vector<Job> jobs;
    jobs.reserve(pages.size());
    for (HelpEntry *page : pages)
        jobs.push_back(Job{page->url(true), page->title().isEmpty(), page->ctags()});
    // The words of the pages go to the index in one step once every page is read: whoever reads
    // the index meanwhile (the progress callback) finds it as it was. Without a callback nothing
    // else can touch the index, and each page's words go to it as the page is read.
    HelpIndexBuild build(m_index, bool(progress));
    std::vector<qsizetype> opens; // the '<' of the page
    for (size_t i = 0; i < pages.size(); ++i) {
        HelpEntry *page = pages[i];
        ++m_processed;
        if (progress)
            progress(m_processed);
        const Job &job = jobs[i];
        if (job.url.isEmpty())
            continue;
        // Only the first page of a URL not indexed yet gives words.
        const bool count = !m_indexedSet.contains(job.url);
        const std::optional<QByteArray> text = loadPage(job.url);
        if (text) {
            bool asRead = true;
            // Names inserted into start tags are no words, unless a tag name holds a '>': then
            // the words are those of the annotated text, read after the outline. Else the page
            // is read once for its words and its '<', which the outline goes by.
            if (count && !job.ctags.contains(QLatin1Char('>'))) {
                build.countPage(*text, &opens);
                applyOutline(outlinePage(*text, job.wantTitle, job.ctags, &opens), *text, job.url, page, asRead);
                build.endPage(page);
            } else {
                const QByteArray words =
                    applyOutline(outlinePage(*text, job.wantTitle, job.ctags), *text, job.url, page, asRead);
                if (count) {
                    build.countPage(asRead ? *text : words);
                    build.endPage(page);
                }
            }
        }
        if (count) {
            m_indexedPages.append(job.url);
            m_indexedSet.insert(job.url);
        }
    }
    build.publish();
}

void HelpStore::processHtmlFile(const QString &url, HelpEntry *entry)
{
    if (url.isEmpty())
        return;
    const QByteArray text = readPage(url, entry);
    if (!m_indexedSet.contains(url)) {
        addWordList(text, entry);
        m_indexedPages.append(url);
        m_indexedSet.insert(url);
    }
}

namespace {

// Pages are read as Latin-1 bytes and tag names are compared ignoring case as QString compares
// them: each character case-folded (a byte's folding may leave Latin-1, as 0xB5 to U+03BC).
const std::array<char16_t, 256> foldedLatin1 = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = QChar(char16_t(b)).toCaseFolded().unicode();
    return table;
}();

std::u16string folded(const QString &text)
{
    std::u16string f;
    f.reserve(size_t(text.size()));
    for (const QChar c : text)
        f.push_back(c.toCaseFolded().unicode());
    return f;
}

bool startsWithAt(QByteArrayView text, qsizetype at, const std::u16string &what)
{
    if (at + qsizetype(what.size()) > text.size())
        return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (foldedLatin1[uchar(text[at + qsizetype(k)])] != what[k])
            return false;
    return true;
}

// The '<' of a text from a place on, one after the other: found in the text as they are asked
// for, or read off the list of every '<' of the text, in order, when there is one.
class OpenWalk
{
public:
    OpenWalk(const QByteArray &text, const std::vector<qsizetype> *opens, qsizetype from) : m_text(text), m_opens(opens)
    {
        if (m_opens) {
            m_k = size_t(std::lower_bound(m_opens->begin(), m_opens->end(), from) - m_opens->begin());
            m_at = m_k < m_opens->size() ? (*m_opens)[m_k] : -1;
        } else {
            m_at = text.indexOf('<', from);
        }
    }
    // The '<' reached, or -1 past the last.
    qsizetype at() const { return m_at; }
    void next()
    {
        if (m_opens)
            m_at = ++m_k < m_opens->size() ? (*m_opens)[m_k] : -1;
        else
            m_at = m_text.indexOf('<', m_at + 1);
    }

private:
    const QByteArray &m_text;
    const std::vector<qsizetype> *m_opens;
    size_t m_k = 0;
    qsizetype m_at = -1;
};

// The first place from `from` on where the text holds what begins with '<' (case ignored), or -1.
qsizetype indexOfTag(const QByteArray &text, const std::vector<qsizetype> *opens, qsizetype from, const std::u16string &what)
{
    Q_ASSERT_X(!what.empty() && what.front() == u'<', "indexOfTag", "the text looked for is a tag");
    for (OpenWalk w(text, opens, from); w.at() >= 0; w.next())
        if (startsWithAt(text, w.at(), what))
            return w.at();
    return -1;
}

// The tag names an element is looked for by, in their order, with their end tags, folded.
struct ElementNames
{
    explicit ElementNames(const QStringList &names)
    {
        for (const QString &n : names) {
            name.push_back(folded(n));
            endTag.push_back(folded(QStringLiteral("</") + n + QLatin1Char('>')));
            if (n.contains(QLatin1Char('>')))
                holdsGreater = true;
        }
        for (int b = 0; b < 256; ++b)
            for (const std::u16string &n : name)
                if (n.empty() || n.front() == foldedLatin1[size_t(b)])
                    mayStart[size_t(b)] = true;
    }
    std::vector<std::u16string> name;
    std::vector<std::u16string> endTag;
    // The bytes that may follow the '<' of one of the elements.
    std::array<bool, 256> mayStart{};
    bool holdsGreater = false;
};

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

Element findElement(const QByteArray &text, const std::vector<qsizetype> *opens, qsizetype from, const ElementNames &names)
{
    const qsizetype n = text.size();
    for (OpenWalk w(text, opens, from); w.at() >= 0; w.next()) {
        const qsizetype at = w.at();
        if (at + 1 < n && !names.mayStart[uchar(text[at + 1])])
            continue;
        for (size_t i = 0; i < names.name.size(); ++i) {
            const std::u16string &name = names.name[i];
            if (!startsWithAt(text, at + 1, name))
                continue;
            const qsizetype tagEnd = text.indexOf('>', at + 1 + qsizetype(name.size()));
            if (tagEnd < 0)
                continue;
            const qsizetype close = indexOfTag(text, opens, tagEnd + 1, names.endTag[i]);
            if (close < 0)
                continue;
            return {at, tagEnd, close + qsizetype(names.endTag[i].size()), int(i)};
        }
    }
    return {};
}

// The value of the first name="..." among a start tag's attributes (from the first "name=\""
// to the first '"' after it); false when there is none.
bool nameAttribute(QByteArrayView attributes, QString &value)
{
    static const std::u16string name = u"name=\"";
    for (qsizetype n = 0; n + 6 <= attributes.size(); ++n) {
        if (!startsWithAt(attributes, n, name))
            continue;
        const qsizetype quote = attributes.indexOf('"', n + 6);
        if (quote < 0)
            return false;
        value = QString::fromLatin1(attributes.sliced(n + 6, quote - n - 6));
        return true;
    }
    return false;
}

QString fromLatin1(const QByteArray &text, qsizetype at, qsizetype n)
{
    return QString::fromLatin1(QByteArrayView(text).sliced(at, n));
}

} // namespace

// The bytes of a local file read with the system's own calls (an open, a stat and a read for a
// page whose size the stat tells), or none when it cannot be opened or is a directory.
static std::optional<QByteArray> readLocalFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // A regular file is read up to the size it has now; one the stat tells no size of (as a
    // pipe) up to its end.
    const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
    QByteArray text;
    text.resize(sized ? qsizetype(st.st_size) : qsizetype(64) << 10);
    qsizetype got = 0;
    for (;;) {
        if (got == text.size()) {
            if (sized)
                break;
            text.resize(2 * text.size());
        }
        const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);
    return text;
}

std::optional<QByteArray> HelpStore::loadPage(const QString &url)
{
    std::optional<QByteArray> text;
    if (url.startsWith(QLatin1Char(':'))) {
        // A resource of the program.
        QFile file(url);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        text = file.readAll();
    } else {
        text = readLocalFile(url);
        if (!text)
            return std::nullopt;
    }
    HelpText::preprocess(*text);
    return text;
}

QByteArray HelpStore::readPage(const QString &url, HelpEntry *entry)
{
    const std::optional<QByteArray> text = loadPage(url);
    if (!text)
        return QByteArray();
    bool asRead = true;
    const QByteArray words = annotatePage(*text, url, entry, asRead);
    return asRead ? *text : words;
}

HelpPageOutline HelpStore::outlinePage(const QByteArray &text, bool wantTitle, const QString &ctags,
                                       const std::vector<qsizetype> *opens)
{
    HelpPageOutline outline;
    if (wantTitle) {
        static const ElementNames titleTag(QStringList{QStringLiteral("title")});
        const Element title = findElement(text, opens, 0, titleTag);
        if (title.at >= 0) {
            QString t = fromLatin1(text, title.tagEnd + 1, title.end - qsizetype(titleTag.endTag.front().size()) - title.tagEnd - 1);
            t.remove(QLatin1Char('\r'));
            t.remove(QLatin1Char('\n'));
            outline.title = HelpText::normalizeTitle(HelpText::stripMarkUp(t));
        } else {
            outline.titleMissing = true;
        }
    }
    // The pages of a book mostly share their tag names: the names of the last page are kept.
    struct LastNames
    {
        QString ctags;
        std::optional<ElementNames> names;
    };
    thread_local LastNames last;
    if (!last.names || last.ctags != ctags) {
        const QStringList tagNames = ctags.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        last.names.reset();
        if (!tagNames.isEmpty())
            last.names.emplace(tagNames);
        last.ctags = ctags;
    }
    if (!last.names)
        return outline;
    const ElementNames &tags = *last.names;
    outline.holdsGreater = tags.holdsGreater;

    // Headings without an anchor get one, name="<their title>", inserted after the tag name.
    // The insertions are collected and made once at the end; an inserted text holds no '<' or
    // '>' (the title is escaped), so it never changes what the scan finds. Where the scan goes
    // on is counted in the annotated text, as the page has always been read: the heading's
    // length on from its start, less what was inserted into it.
    qsizetype from = 0;
    for (;;) {
        const Element e = findElement(text, opens, from, tags);
        if (e.at < 0)
            break;
        const qsizetype nameEnd = e.at + 1 + qsizetype(tags.name[size_t(e.name)].size());
        HelpPageOutline::Heading &h = outline.headings.emplace_back();
        h.level = e.name;
        h.title = HelpText::normalizeTitle(HelpText::stripMarkUp(fromLatin1(text, e.at, e.end - e.at)));
        h.title.remove(QLatin1Char('\r'));
        h.title.remove(QLatin1Char('\n'));
        qsizetype inserted = 0;
        if (!nameAttribute(QByteArrayView(text).sliced(nameEnd, e.tagEnd - nameEnd), h.anchor)) {
            h.anchor = xmlEscapeEntities(h.title);
            const QString attribute = QLatin1String(" name=\"") + h.anchor + QLatin1Char('"');
            outline.insertions.append({nameEnd, attribute});
            inserted = attribute.size();
        }
        from = std::max(nameEnd, e.end - inserted);
    }
    return outline;
}

QByteArray HelpStore::annotatePage(const QByteArray &text, const QString &url, HelpEntry *entry, bool &asRead)
{
    return applyOutline(outlinePage(text, entry->title().isEmpty(), entry->ctags()), text, url, entry, asRead);
}

QByteArray HelpStore::applyOutline(HelpPageOutline &&outline, const QByteArray &text, const QString &url, HelpEntry *entry,
                                   bool &asRead)
{
    asRead = true;
    if (outline.title)
        entry->setTitle(*outline.title);
    else if (outline.titleMissing)
        entry->setTitle(QStringLiteral("no title provided in either content.xml or ") + url);

    QList<HelpEntry *> stack{entry};
    int depth = 0;
    HelpEntry *last = entry;
    HelpEntry *firstChildBefore = entry->childCount() ? entry->child(0) : nullptr;
    const QString pageUrl = entry->url() + QLatin1Char('#');
    for (const HelpPageOutline::Heading &h : outline.headings) {
        while (depth < h.level) {
            stack.append(last);
            ++depth;
        }
        while (depth > h.level) {
            stack.removeLast();
            --depth;
        }
        HelpEntry *top = stack.last();
        last = top->appendItem(h.title, pageUrl + h.anchor, QString(), top == entry ? firstChildBefore : nullptr);
    }
    if (outline.insertions.isEmpty())
        return text;
    AnnotatedPage &annotated = m_annotated[url];
    annotated.text = text;
    annotated.insertions = std::move(outline.insertions);
    // An inserted name lies inside its start tag (it holds no '>' and goes in before the tag's
    // first '>'), where the index takes no words: the words are those of the page as read,
    // unless a tag name itself holds a '>'.
    if (!outline.holdsGreater)
        return text;
    asRead = false;
    return annotatedPage(url).toLatin1();
}

QString HelpStore::annotatedPage(const QString &url) const
{
    const auto it = m_annotated.constFind(url);
    if (it == m_annotated.constEnd())
        return QString();
    const QByteArray &text = it->text;
    qsizetype extra = 0;
    for (const auto &i : it->insertions)
        extra += i.second.size();
    QString annotated;
    annotated.reserve(text.size() + extra);
    qsizetype copied = 0;
    for (const auto &[at, attribute] : it->insertions) {
        annotated += QLatin1String(text.constData() + copied, at - copied);
        annotated += attribute;
        copied = at;
    }
    annotated += QLatin1String(text.constData() + copied, text.size() - copied);
    return annotated;
}

void HelpStore::addWordList(const QByteArray &text, HelpEntry *entry)
{
    m_index.addPageText(text, entry);
}

HelpCacheData HelpStore::cacheData(const QString &directory)
{
    HelpCacheData data;
    data.quickLinks = m_quickLinks;
    if (m_contents.topLevelCount() == 0)
        return data;
    HelpEntry *root = m_contents.topLevel(0);

    // Ids: the entries' own, and fresh ones above the largest for the entries that have none.
    QHash<quint64, qint32> ids;
    qint32 next = 0;
    std::vector<HelpEntry *> stack{root};
    std::vector<HelpEntry *> order;
    while (!stack.empty()) {
        HelpEntry *e = stack.back();
        stack.pop_back();
        order.push_back(e);
        if (e->hasId())
            next = qMax(next, e->id() + 1);
        for (int i = e->childCount() - 1; i >= 0; --i)
            stack.push_back(e->child(i));
    }
    for (HelpEntry *e : order)
        ids.insert(e->serial(), e->hasId() ? e->id() : next++);

    const QString prefix = QDir::cleanPath(directory) + QLatin1Char('/');
    const auto relative = [&prefix](const HelpEntry *e) {
        const QString url = e->url();
        return url.startsWith(prefix) ? url.mid(prefix.size()) : url;
    };
    // The records, built without recursion: a record's children are filled after it is placed.
    struct Pending
    {
        HelpEntry *entry;
        HelpCacheRecord *record;
    };
    std::vector<Pending> pending{{root, &data.root}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        p.record->title = p.entry->title();
        p.record->url = relative(p.entry);
        p.record->id = ids.value(p.entry->serial());
        p.record->children.resize(std::size_t(p.entry->childCount()));
        for (int i = 0; i < p.entry->childCount(); ++i)
            pending.push_back({p.entry->child(i), &p.record->children[std::size_t(i)]});
    }

    for (int i = 0; i < m_index.size(); ++i) {
        HelpIndexWord word;
        word.word = m_index.at(i).word;
        for (HelpIndexPage reference : m_index.at(i).pages) {
            HelpEntry *e = m_index.page(reference);
            if (!e || !ids.contains(e->serial()))
                continue;
            HelpIndexPage page;
            page.id = ids.value(e->serial());
            page.count = reference.count;
            word.pages.append(page);
        }
        if (!word.pages.isEmpty())
            data.words.push_back(std::move(word));
    }
    return data;
}
