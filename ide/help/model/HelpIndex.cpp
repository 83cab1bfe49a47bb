#include "ide/help/model/HelpIndex.h"

#include "ide/help/model/HelpContents.h"
#include "ide/help/model/HelpText.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <string>

void HelpSearchResultList::addHitCount(const QString &title, const QString &url, int n)
{
    auto it = std::lower_bound(m_results.begin(), m_results.end(), url,
                               [](const HelpSearchResult &r, const QString &u) { return r.url < u; });
    if (it == m_results.end() || it->url != url) {
        HelpSearchResult r;
        r.title = title;
        r.url = url;
        it = m_results.insert(it, r);
    }
    it->combinedHitCount += quint32(n);
    it->additions += 1;
}

QList<HelpSearchResultList::Row> HelpSearchResultList::generateResults()
{
    // Ascending by count, then each row goes to the top: the most hits come first and, of
    // equal counts, the greater URL.
    std::stable_sort(m_results.begin(), m_results.end(), [](const HelpSearchResult &a, const HelpSearchResult &b) {
        return a.combinedHitCount < b.combinedHitCount;
    });
    QList<Row> rows;
    rows.reserve(qsizetype(m_results.size()));
    for (auto it = m_results.rbegin(); it != m_results.rend(); ++it)
        rows.append(Row{it->title, it->url, QString::number(it->combinedHitCount, 16)});
    m_results.clear();
    return rows;
}

static std::optional<QString> readLocalPage(const QString &url)
{
    QString path = url;
    if (path.startsWith(QLatin1String("file:")))
        path = path.mid(5);
    if (!HelpContents::protocol(path).isEmpty())
        return std::nullopt;
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        path.truncate(hash);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

// The builder's words: an open-addressed table of slots (a power of two, at most half of them
// taken by words or by words removed), the word texts in one buffer.
struct HelpIndex::WordSlot
{
    quint32 hash = 0;
    quint32 length = 0;
    quint32 offset = 0;   // of the text in `texts`
    quint32 stamp = 0;    // the PageWords that counted the word last
    quint32 pageSlot = 0; // where in that page's words
    bool removed = false; // a word was here: a look-up goes on past it
    HelpIndexWord *word = nullptr;
};

struct HelpIndex::WordTable
{
    using Slot = WordSlot;

    std::vector<Slot> table = std::vector<Slot>(1024); // the slots
    std::string texts;
    size_t taken = 0;
    quint32 stamp = 0;

    static quint32 hashOf(QByteArrayView text)
    {
        const char *p = text.data();
        size_t n = size_t(text.size());
        quint64 h = 0x9E3779B97F4A7C15ull ^ n;
        while (n >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
            p += 8;
            n -= 8;
        }
        quint64 x = 0;
        for (size_t i = 0; i < n; ++i)
            x |= quint64(uchar(p[i])) << (8 * i);
        h = (h ^ x) * 0x94D049BB133111EBull;
        h ^= h >> 29;
        return quint32(h) ^ quint32(h >> 32);
    }

    bool holds(const Slot &s, quint32 hash, QByteArrayView text) const
    {
        return s.word && s.hash == hash && s.length == size_t(text.size()) &&
               std::memcmp(texts.data() + s.offset, text.data(), size_t(text.size())) == 0;
    }

    // The slot of the word, or the free slot where it would go.
    Slot &find(QByteArrayView text, quint32 hash)
    {
        const size_t mask = table.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &s = table[i];
            if (holds(s, hash, text) || (!s.word && !s.removed))
                return s;
        }
    }

    // Takes the free slot that find() gave for the word; the table may grow, so that the
    // slot's reference is then gone: the word's new slot is returned.
    Slot &take(Slot &free, QByteArrayView text, quint32 hash, HelpIndexWord *word)
    {
        free.hash = hash;
        free.length = quint32(text.size());
        free.offset = quint32(texts.size());
        free.word = word;
        texts.append(text.data(), size_t(text.size()));
        if (2 * ++taken <= table.size())
            return free;
        std::vector<Slot> old(table.size() * 2);
        old.swap(table);
        taken = 0;
        const size_t mask = table.size() - 1;
        Slot *moved = nullptr;
        for (const Slot &s : old) {
            if (!s.word)
                continue;
            size_t i = s.hash & mask;
            while (table[i].word)
                i = (i + 1) & mask;
            table[i] = s;
            ++taken;
            if (s.word == word)
                moved = &table[i];
        }
        return *moved;
    }

    void remove(QByteArrayView text, const HelpIndexWord *word)
    {
        Slot &s = find(text, hashOf(text));
        if (s.word == word && word) {
            s.word = nullptr;
            s.removed = true;
        }
    }

    // A number no page in the table has counted words with.
    quint32 nextStamp()
    {
        if (++stamp == 0) {
            for (Slot &s : table)
                s.stamp = 0;
            stamp = 1;
        }
        return stamp;
    }
};

HelpIndex::HelpIndex(HelpContents &contents)
    : m_contents(contents), m_wordMap(std::make_unique<WordTable>()), m_reader(readLocalPage)
{
}

HelpIndex::~HelpIndex() = default;

void HelpIndex::clear()
{
    m_currentSerial = noSerial;
    m_leftSerials.clear();
    m_wordMap = std::make_unique<WordTable>();
    m_words.clear();
    m_lookup.clear();
    m_lookupValid = false;
}

void HelpIndex::addWord(const QString &word, HelpEntry *entry, qint32 count)
{
    const QByteArray utf8 = word.toUtf8();
    addWord(utf8, &word, entry, count);
}

void HelpIndex::addAsciiWord(QByteArrayView word, HelpEntry *entry, qint32 count)
{
    addWord(word, nullptr, entry, count);
}

HelpIndex::WordSlot &HelpIndex::builderSlot(QByteArrayView utf8, const QString *text)
{
    const quint32 hash = WordTable::hashOf(utf8);
    WordSlot &s = m_wordMap->find(utf8, hash);
    if (s.word)
        return s;
    m_words.push_back(std::make_unique<HelpIndexWord>());
    HelpIndexWord *w = m_words.back().get();
    w->word = text ? *text : QString::fromUtf8(utf8);
    if (m_lookupValid && !m_lookup.contains(w->word))
        m_lookup.insert(w->word, int(m_words.size()) - 1);
    return m_wordMap->take(s, utf8, hash, w);
}

void HelpIndex::addWord(QByteArrayView utf8, const QString *text, HelpEntry *entry, qint32 count)
{
    HelpIndexWord *w = builderSlot(utf8, text).word;
    const quint64 serial = entry ? entry->serial() : 0;
    addReference(w, entry, serial, enterSerial(serial), count);
}

bool HelpIndex::enterSerial(quint64 serial)
{
    if (serial != m_currentSerial) {
        if (m_currentSerial != noSerial)
            m_leftSerials.insert(m_currentSerial);
        m_currentSerial = serial;
    }
    return m_leftSerials.contains(serial);
}

void HelpIndex::addReference(HelpIndexWord *w, HelpEntry *entry, quint64 serial, bool left, qint32 count)
{
    // A word has one page reference per entry. The builder adds a page's words in one run of
    // calls for its entry, so a reference made in the entry's run is the word's last one; only an
    // entry whose run was left before (another entry's words came in between) has to be looked
    // for among all of them.
    if (!w->pages.isEmpty() && w->pages.last().serial == serial && page(w->pages.last()) == entry) {
        w->pages.last().count += count;
        return;
    }
    if (left)
        for (HelpIndexPage &p : w->pages)
            if (p.serial == serial && page(p) == entry) {
                p.count += count;
                return;
            }
    HelpIndexPage p;
    p.count = count;
    p.serial = serial;
    p.entry = entry;
    p.generation = m_contents.generation();
    if (entry && entry->hasId())
        p.id = entry->id();
    w->pages.append(p);
}

HelpIndex::PageWords::PageWords(HelpIndex &index, HelpEntry *entry)
    : m_index(index), m_entry(entry), m_stamp(index.m_wordMap->nextStamp())
{
}

void HelpIndex::PageWords::add(QByteArrayView word)
{
    WordSlot &s = m_index.builderSlot(word, nullptr);
    if (s.stamp == m_stamp) {
        ++m_words[s.pageSlot].second;
        return;
    }
    s.stamp = m_stamp;
    s.pageSlot = quint32(m_words.size());
    m_words.emplace_back(s.word, 1);
}

void HelpIndex::PageWords::finish()
{
    if (m_words.empty())
        return;
    const quint64 serial = m_entry ? m_entry->serial() : 0;
    const bool left = m_index.enterSerial(serial);
    // Each word and its pages lie somewhere else in memory: they are fetched a few words ahead.
    const size_t n = m_words.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 8 < n)
            __builtin_prefetch(m_words[k + 8].first);
        if (k + 4 < n) {
            const QList<HelpIndexPage> &pages = m_words[k + 4].first->pages;
            // A list with no pages yet has no storage to fetch (its data is null).
            if (const HelpIndexPage *data = pages.constData()) {
                __builtin_prefetch(reinterpret_cast<const char *>(data) - 16, 1);
                __builtin_prefetch(data + pages.size(), 1);
            }
        }
        m_index.addReference(m_words[k].first, m_entry, serial, left, m_words[k].second);
    }
    m_words.clear();
}

void HelpIndex::appendLoaded(std::vector<HelpIndexWord> &&words)
{
    m_words.reserve(m_words.size() + words.size());
    for (HelpIndexWord &w : words) {
        m_words.push_back(std::make_unique<HelpIndexWord>(std::move(w)));
        if (m_lookupValid && !m_lookup.contains(m_words.back()->word))
            m_lookup.insert(m_words.back()->word, int(m_words.size()) - 1);
    }
}

void HelpIndex::discard()
{
    for (const QString &pattern : std::as_const(m_discard)) {
        const QRegularExpression re(pattern);
        if (!re.isValid())
            continue;
        auto keep = m_words.begin();
        for (auto it = m_words.begin(); it != m_words.end(); ++it) {
            if (re.match((*it)->word).hasMatch()) {
                m_wordMap->remove((*it)->word.toUtf8(), it->get());
                it->reset();
            } else {
                if (keep != it)
                    *keep = std::move(*it);
                ++keep;
            }
        }
        m_words.erase(keep, m_words.end());
    }
    m_lookupValid = false;
}

void HelpIndex::removeOrigin(int origin)
{
    if (!origin)
        return;
    m_words.erase(std::remove_if(m_words.begin(), m_words.end(),
                                 [origin](const auto &w) { return w->origin == origin; }),
                  m_words.end());
    m_lookupValid = false;
}

void HelpIndex::rebuildLookup() const
{
    m_lookup.clear();
    m_lookup.reserve(qsizetype(m_words.size()));
    for (std::size_t i = 0; i < m_words.size(); ++i)
        m_lookup.insert(m_words[i]->word, int(i)); // later duplicates overwritten below
    for (std::size_t i = m_words.size(); i-- > 0;)
        m_lookup.insert(m_words[i]->word, int(i));
    m_lookupValid = true;
}

int HelpIndex::findExact(const QString &word) const
{
    if (!m_lookupValid)
        rebuildLookup();
    return m_lookup.value(word, -1);
}

int HelpIndex::findPrefix(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (std::size_t i = 0; i < m_words.size(); ++i)
        if (m_words[i]->word.startsWith(text, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

HelpEntry *HelpIndex::page(HelpIndexPage &reference) const
{
    if (reference.serial) {
        // The pointer is good while no entry has been deleted since it was taken.
        if (reference.entry && reference.generation == m_contents.generation())
            return reference.entry;
        reference.entry = m_contents.entry(reference.serial);
        reference.generation = m_contents.generation();
        return reference.entry;
    }
    if (reference.entry && reference.generation == m_contents.generation())
        return reference.entry;
    reference.entry = m_contents.findId(reference.id);
    reference.generation = m_contents.generation();
    return reference.entry;
}

void HelpIndex::compilePages(int word, HelpSearchResultList &list)
{
    if (word < 0 || word >= size())
        return;
    for (HelpIndexPage &p : m_words[std::size_t(word)]->pages)
        if (HelpEntry *e = page(p))
            list.addHitCount(e->title(), e->url(true), p.count);
}

QList<HelpSearchResultList::Row> HelpIndex::search(const QString &query)
{
    HelpSearchResultList list;
    const QStringList words = HelpText::getWordList(query.toLatin1());
    for (const QString &w : words)
        compilePages(findExact(w.toLower()), list);
    return list.generateResults();
}

QString HelpIndex::breadcrumb(const QStringList &path)
{
    const qsizetype n = path.size();
    // The last levels of the path: one level for a top-level page, the last two of three or
    // four, the last four of five or more. A page two levels deep shows its whole path.
    qsizetype start = 0;
    if (n == 6 || n == 8)
        start = n - 4;
    else if (n >= 10)
        start = n - 8;
    start = std::max<qsizetype>(0, start & ~qsizetype(1));
    QStringList titles;
    for (qsizetype i = start; i < n; i += 2)
        titles.append(HelpText::normalizeTitle(path.at(i)));
    return titles.join(QStringLiteral(" > "));
}

static bool isRunChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

int HelpIndex::compareFuzzy(const QString &word, const QString &key)
{
    if (!word.contains(key))
        return -1;
    qsizetype p = 0;
    while (p < word.size() && !isRunChar(word.at(p)))
        ++p;
    if (p == word.size())
        return -1;
    qsizetype e = p;
    while (e < word.size() && isRunChar(word.at(e)))
        ++e;
    return QStringView(word).mid(p, e - p) == key ? int(p) : -1;
}

static bool endsClause(const QString &w)
{
    return w.endsWith(QLatin1Char('.')) || w.endsWith(QLatin1Char(';')) || w.endsWith(QLatin1Char(':'));
}

static QString marked(const QString &w, int k, qsizetype keyLength)
{
    return w.left(k) + QStringLiteral("<b>") + w.mid(k, keyLength) + QStringLiteral("</b>") + w.mid(k + keyLength);
}

void HelpIndex::highlight(QStringList &words, const QString &key)
{
    const QStringList w = words;
    const qsizetype n = w.size();
    QStringList out;
    for (qsizetype i = 0; i < n; ++i) {
        const int k = compareFuzzy(w.at(i).toLower(), key);
        if (k >= 0) {
            qsizetype s = i;
            for (;;) {
                s = s - 1;
                if (s <= 0) {
                    s = 0;
                    break;
                }
                if (i - s > 4)
                    break;
                if (endsClause(w.at(s - 1)))
                    break;
            }
            if (s > 0 && (out.isEmpty() || out.last() != QLatin1String("...")))
                out.append(QStringLiteral("..."));
            for (qsizetype c = s; c < i; ++c)
                out.append(w.at(c));
            out.append(marked(w.at(i), k, key.size()));
            const qsizetype j0 = i + 1;
            bool ranOut = true;
            qsizetype j = j0;
            for (; j < n; ++j) {
                const int kj = compareFuzzy(w.at(j).toLower(), key);
                out.append(kj >= 0 ? marked(w.at(j), kj, key.size()) : w.at(j));
                if (endsClause(w.at(j)) || j - j0 > 20) {
                    ranOut = false;
                    break;
                }
            }
            if (ranOut)
                break;
            i = j;
            out.append(QStringLiteral("..."));
        }
        if (out.size() > 30)
            break;
    }
    if (!out.isEmpty())
        words = out;
    else
        words = words.mid(0, 30);
}

QString HelpIndex::snippet(const QString &page, const QString &key)
{
    static const QRegularExpression drop(
        QStringLiteral("<title.*>.*</title>|\\n|<h1.*>.*</h1>|<h2.*>.*</h2>|<h3.*>.*</h3>|<h4.*>.*</h4>"
                       "|<h5.*>.*</h5>|<h6.*>.*</h6>|<br.*/>|<br.*>"),
        QRegularExpression::InvertedGreedinessOption | QRegularExpression::DotMatchesEverythingOption);
    QString text = page;
    text.replace(drop, QStringLiteral(" "));
    QString plain;
    plain.reserve(text.size());
    bool inTag = false;
    for (const QChar c : std::as_const(text)) {
        if (inTag) {
            if (c == QLatin1Char('>'))
                inTag = false;
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else {
            plain.append(c);
        }
    }
    QStringList words = plain.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString(QLatin1String(""));
    highlight(words, key);
    return words.join(QLatin1Char(' ')) + QStringLiteral("<br/>");
}

QList<HelpSpotlightHit> HelpIndex::spotlightFind(const QString &text)
{
    QList<HelpSpotlightHit> hits;
    const int word = findPrefix(text);
    if (word < 0)
        return hits;
    HelpSearchResultList list;
    compilePages(word, list);
    const QString key = text.toLower();
    for (const HelpSearchResult &r : list.results()) {
        qsizetype d = 0;
        while (d < r.title.size() && (r.title.at(d).isDigit() || r.title.at(d) == QLatin1Char('.')))
            ++d;
        QString title = r.title.mid(d).simplified();
        if (HelpEntry *e = m_contents.findUrl(m_contents.absoluteURL(r.url)))
            title = breadcrumb(m_contents.path(e));
        HelpSpotlightHit hit;
        hit.bookmark = Bookmark(r.url, -1, -1, title, Bookmark::Find, GradientFill::NoFill, 0,
                                QStringLiteral("Index"), 0);
        const std::optional<QString> data = m_reader ? m_reader(r.url) : std::nullopt;
        hit.content = data ? snippet(*data, key) : QString();
        hit.relevance = r.combinedHitCount;
        hits.append(hit);
    }
    return hits;
}
