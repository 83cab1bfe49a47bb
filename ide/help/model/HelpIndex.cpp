#include "ide/help/model/HelpIndex.h"

#include "ide/help/model/HelpContents.h"
#include "ide/help/model/HelpPageWords.h"
#include "ide/help/model/HelpText.h"

#include <QFile>
#include <QRegularExpression>
#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <system_error>
#include <thread>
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

// The file of a local page's URL (without "file:" and the fragment); empty for another protocol.
static QString localPagePath(const QString &url)
{
    QString path = url;
    if (path.startsWith(QLatin1String("file:")))
        path = path.mid(5);
    if (!HelpContents::protocol(path).isEmpty())
        return QString();
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        path.truncate(hash);
    return path;
}

// Reads from the file into the buffer at `at` until `end` or the end of the file; what was read
// in all, or -1 when nothing could be read.
static qsizetype readInto(int fd, QByteArray &buffer, qsizetype at, qsizetype end)
{
    if (buffer.size() < end)
        buffer.resize(end);
    const qsizetype from = at;
    while (at < end) {
        const ssize_t n = ::read(fd, buffer.data() + at, size_t(end - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && at == from)
                return -1;
            break;
        }
        at += n;
    }
    return at;
}

// The snippet of a local page read as the default reader reads it (null when it cannot be
// read). The bytes go into the caller's buffer, which one search keeps for all its pages, and
// only the first of a long page unless its snippet needs more.
static QString localSnippet(const QString &url, const QString &key, QByteArray &buffer)
{
    const QString path = localPagePath(url);
    if (path.isEmpty())
        return QString();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    constexpr qsizetype prefix = 24 << 10;
    qsizetype got = readInto(fd, buffer, 0, prefix);
    QString snippet; // null for a directory, which cannot be read
    if (got >= 0) {
        std::optional<QString> first;
        if (got == prefix)
            first = HelpIndex::snippetOfUtf8Prefix(QByteArrayView(buffer.constData(), got), key);
        if (first) {
            snippet = *first;
        } else {
            // The whole page: the rest, when the first read filled the prefix.
            for (qsizetype end = got == prefix ? got : -1; got == end && end < (qsizetype(1) << 31);) {
                end = std::max<qsizetype>(2 * end, 64 << 10);
                got = std::max(got, readInto(fd, buffer, got, end));
            }
            snippet = HelpIndex::snippetOfUtf8(QByteArrayView(buffer.constData(), got), key);
        }
    }
    ::close(fd);
    return snippet;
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

namespace {

[[gnu::always_inline]] inline quint64 load64(const char *p)
{
    quint64 x;
    std::memcpy(&x, p, 8);
    return x;
}

// The bytes of a word below n (at most 16) in its two 8-byte loads.
struct WordMasks
{
    quint64 low;
    quint64 high;
};
constexpr std::array<WordMasks, 17> wordMasks = [] {
    std::array<WordMasks, 17> m{};
    for (size_t n = 0; n <= 16; ++n) {
        m[n].low = n >= 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1;
        m[n].high = n >= 16 ? ~quint64(0) : n <= 8 ? 0 : (quint64(1) << (8 * (n - 8))) - 1;
    }
    return m;
}();

// The hash of a text of at most 16 bytes from its two 8-byte loads, masked (the zero bytes past
// the text tell its length, but for a text that holds NUL, which is compared in full).
[[gnu::always_inline]] inline quint32 hashOfHead(quint64 low, quint64 high)
{
    quint64 h = low * 0x9E3779B97F4A7C15ull ^ high * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return quint32(h >> 32);
}

// Words are short: the hash and the comparison load them as two 8-byte words, masked, which
// needs HelpText::pagePadding readable bytes after each text.
[[gnu::always_inline]] inline quint32 paddedHash(const char *p, size_t n)
{
    if (n <= 16) {
        const WordMasks &m = wordMasks[n];
        return hashOfHead(load64(p) & m.low, load64(p + 8) & m.high);
    }
    quint64 h = 0x165667B19E3779F9ull;
    size_t k = 0;
    for (; k + 8 <= n; k += 8)
        h = (h ^ load64(p + k)) * 0x9E3779B97F4A7C15ull;
    h ^= (load64(p + k) & wordMasks[n - k].low) * 0xC2B2AE3D27D4EB4Full;
    h ^= quint64(n) << 57;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return quint32(h >> 32);
}

[[gnu::always_inline]] inline bool paddedEqual(const char *a, const char *b, size_t n)
{
    if (n <= 16) {
        const WordMasks &m = wordMasks[n];
        return (((load64(a) ^ load64(b)) & m.low) | ((load64(a + 8) ^ load64(b + 8)) & m.high)) == 0;
    }
    return std::memcmp(a, b, n) == 0;
}

} // namespace

// The builder's words: an open-addressed table of 32-byte slots (a power of two, at most half of
// them taken by words or by words removed) naming the word records, and the word texts in one
// buffer. Records are numbered in the order they are made; there are fewer than 2^31, far more
// than memory holds index words. A slot holds the first 16 bytes of its word and the word's tally
// on the page being counted, so that counting an occurrence of a word of up to 16 bytes touches
// one slot and nothing else.
struct HelpIndex::WordTable
{
    static constexpr quint32 freeSlot = 0;
    static constexpr quint32 removedSlot = ~quint32(0); // a word was here: a look-up goes on past it
    static constexpr quint32 none = ~quint32(0);

    // A text of at most 16 bytes without NUL is its head (the bytes past it are 0); the others
    // are compared with their records.
    static constexpr quint32 fullCompare = 0x80000000u;
    struct Head
    {
        quint64 low;
        quint64 high;
        bool operator==(const Head &o) const { return ((low ^ o.low) | (high ^ o.high)) == 0; }
    };
    struct alignas(32) Slot
    {
        Head head{0, 0};
        quint32 hash = 0;
        quint32 word = freeSlot; // the record + 1, with fullCompare
        // The word's tally: how often it occurs on page `page` (of tallyPage's numbers).
        quint32 page = 0;
        qint32 count = 0;
    };
    static_assert(sizeof(Slot) == 32);
    struct Word
    {
        quint32 offset;      // of the text in `texts`
        quint32 length;
        HelpIndexWord *word; // null once the word is discarded
    };

    static Head headOf(const char *p, size_t n)
    {
        const WordMasks &m = wordMasks[std::min<size_t>(n, 16)];
        return Head{load64(p) & m.low, load64(p + 8) & m.high};
    }

    static quint32 compareOf(const Head &head, size_t n)
    {
        if (n > 16)
            return fullCompare;
        // A NUL byte among the first n (the bytes past them set, so that they are not NUL).
        const auto hasNul = [](quint64 x) { return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0; };
        return hasNul(head.low | ~wordMasks[n].low) || hasNul(head.high | ~wordMasks[n].high) ? fullCompare : 0;
    }

    std::vector<Slot> table = std::vector<Slot>(1024);
    size_t mask = 1023; // the table's size less one
    std::vector<Word> words;
    std::vector<quint32> slotOf; // of each record (its slot, while it has one)
    std::string texts; // each text followed by the next, the last by padding
    size_t textsEnd = 0;
    size_t taken = 0;
    // The number of the page being counted: a slot whose page differs has no tally yet. Every
    // build that counts into this table shares it, and a number is never used twice.
    quint32 tallyPage = 0;

    size_t size() const { return words.size(); }
    Word &record(quint32 id) { return words[id]; }
    const Word &record(quint32 id) const { return words[id]; }
    Slot &slotOfRecord(quint32 id) { return table[slotOf[id]]; }
    static quint32 recordOf(const Slot &s) { return (s.word & ~fullCompare) - 1; }
    // The record's text, followed by HelpText::pagePadding readable bytes.
    const char *text(quint32 id) const { return texts.data() + words[id].offset; }

    // A fresh page number for the tallies (after the last number, every tally is cleared).
    void nextTallyPage()
    {
        if (++tallyPage == 0) {
            for (Slot &s : table)
                s.page = 0;
            tallyPage = 1;
        }
    }

    // The word's record with `at` its slot, or none with `at` the free slot where it would go.
    // `NoNul`: the text holds no NUL byte (as no page word).
    template<bool NoNul = false>
    [[gnu::always_inline]] quint32 find(const char *p, size_t n, quint32 hash, size_t &at) const
    {
        const Head head = headOf(p, n);
        const quint32 compare = NoNul ? (n > 16 ? fullCompare : 0) : compareOf(head, n);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = table[i];
            if (s.word == freeSlot) {
                at = i;
                return none;
            }
            if (s.hash != hash || !(s.head == head) || s.word == removedSlot || (s.word & fullCompare) != compare)
                continue;
            const quint32 index = recordOf(s);
            if (!compare) {
                at = i;
                return index;
            }
            const Word &w = words[index];
            if (w.length == n && paddedEqual(texts.data() + w.offset, p, n)) {
                at = i;
                return index;
            }
        }
    }

    // find() for a text of at most 16 bytes without NUL, by its head and hash: its slot is the
    // one with the same head (no other word has it, and a free slot's head is zero).
    [[gnu::always_inline]] quint32 findShort(const Head &head, quint32 hash, size_t &at) const
    {
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = table[i];
            if (s.head == head && !(s.word & fullCompare)) {
                at = i;
                return recordOf(s);
            }
            if (s.word == freeSlot) {
                at = i;
                return none;
            }
        }
    }

    // Takes the free slot that find() gave for a new word; returns its record.
    quint32 add(size_t at, const char *p, size_t n, quint32 hash, HelpIndexWord *word)
    {
        if (words.size() >= fullCompare - 1 || textsEnd + n > ~quint32(0))
            throw std::length_error("more words than the help index's word table holds");
        words.push_back(Word{quint32(textsEnd), quint32(n), word});
        slotOf.push_back(quint32(at));
        if (texts.size() < textsEnd + n + HelpText::pagePadding)
            texts.resize(std::max(2 * texts.size(), textsEnd + n + HelpText::pagePadding));
        std::memcpy(texts.data() + textsEnd, p, n);
        textsEnd += n;
        const Head head = headOf(p, n);
        Slot &s = table[at];
        s.head = head;
        s.hash = hash;
        s.word = quint32(words.size()) | compareOf(head, n);
        s.page = 0;
        s.count = 0;
        if (2 * ++taken > table.size())
            grow();
        return quint32(words.size() - 1);
    }

    // The record leaves the table (a look-up goes on past its slot).
    void forget(quint32 id, quint32 hash)
    {
        words[id].word = nullptr;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
            if (table[i].word != removedSlot && (table[i].word & ~fullCompare) == id + 1) {
                table[i].word = removedSlot;
                return;
            }
    }

    void grow()
    {
        std::vector<Slot> old(table.size() * 2);
        old.swap(table);
        taken = 0;
        mask = table.size() - 1;
        for (const Slot &s : old) {
            if (s.word == freeSlot || s.word == removedSlot)
                continue;
            size_t i = s.hash & mask;
            while (table[i].word != freeSlot)
                i = (i + 1) & mask;
            table[i] = s;
            slotOf[recordOf(s)] = quint32(i);
            ++taken;
        }
    }

    // The text of `text` needs no padding.
    void remove(QByteArrayView text, const HelpIndexWord *word)
    {
        std::string padded(text.data(), size_t(text.size()));
        padded.append(HelpText::pagePadding, '\0');
        const size_t n = size_t(text.size());
        const quint32 hash = paddedHash(padded.data(), n);
        size_t at = 0;
        const quint32 index = find(padded.data(), n, hash, at);
        if (index == none || !word || words[index].word != word)
            return;
        forget(index, hash);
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
    m_pendingPages.clear();
    m_pendingRefs.clear();
    m_wordMap = std::make_unique<WordTable>();
    m_words.clear();
    m_wordBlocks.clear();
    m_wordBlockUsed = 0;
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

quint32 HelpIndex::builderWord(QByteArrayView utf8, const QString *text, quint32 hash)
{
    const char *const p = utf8.data();
    const size_t n = size_t(utf8.size());
    size_t at = 0;
    const quint32 found = m_wordMap->find(p, n, hash, at);
    if (found != WordTable::none)
        return found;
    return makeWord(at, p, n, hash, text);
}

HelpIndexWord *HelpIndex::newBuilderWord()
{
    constexpr size_t wordsPerBlock = 1024;
    if (m_wordBlocks.empty() || m_wordBlockUsed == wordsPerBlock) {
        m_wordBlocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(wordsPerBlock * sizeof(HelpIndexWord)));
        m_wordBlockUsed = 0;
    }
    static_assert(alignof(HelpIndexWord) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void *at = m_wordBlocks.back().get() + m_wordBlockUsed++ * sizeof(HelpIndexWord);
    return new (at) HelpIndexWord;
}

quint32 HelpIndex::makeWord(size_t at, const char *utf8, size_t length, quint32 hash, const QString *text, bool ascii)
{
    WordPointer made(newBuilderWord(), WordDeleter{true});
    Q_ASSERT(!ascii || std::all_of(utf8, utf8 + length, [](char c) { return uchar(c) < 0x80; }));
    if (text)
        made->word = *text;
    else if (ascii || std::all_of(utf8, utf8 + length, [](char c) { return uchar(c) < 0x80; }))
        made->word = QString::fromLatin1(utf8, qsizetype(length)); // as UTF-8, only faster
    else
        made->word = QString::fromUtf8(utf8, qsizetype(length));
    HelpIndexWord *w = made.get();
    const quint32 record = m_wordMap->add(at, utf8, length, hash, w);
    m_words.push_back(std::move(made));
    if (m_lookupValid && !m_lookup.contains(w->word))
        m_lookup.insert(w->word, int(m_words.size()) - 1);
    return record;
}

void HelpIndex::addWord(QByteArrayView utf8, const QString *text, HelpEntry *entry, qint32 count)
{
    completeReferences();
    QByteArray padded = utf8.toByteArray();
    padded.append(qsizetype(HelpText::pagePadding), '\0');
    const QByteArrayView view(padded.constData(), utf8.size());
    HelpIndexWord *w = m_wordMap->record(builderWord(view, text, paddedHash(view.data(), size_t(view.size())))).word;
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
    HelpIndexPage p;
    p.count = count;
    p.serial = serial;
    p.entry = entry;
    p.generation = m_contents.generation();
    if (entry && entry->hasId())
        p.id = entry->id();
    addReference(w, p, left);
}

void HelpIndex::addReference(HelpIndexWord *w, const HelpIndexPage &reference, bool left)
{
    // A word has one page reference per entry. The builder adds a page's words in one run of
    // calls for its entry, so a reference made in the entry's run is the word's last one; only an
    // entry whose run was left before (another entry's words came in between) has to be looked
    // for among all of them.
    if (!w->pages.isEmpty() && w->pages.last().serial == reference.serial && page(w->pages.last()) == reference.entry) {
        w->pages.last().count += reference.count;
        return;
    }
    if (left)
        for (HelpIndexPage &p : w->pages)
            if (p.serial == reference.serial && page(p) == reference.entry) {
                p.count += reference.count;
                return;
            }
    w->pages.append(reference);
}

void HelpIndex::addPageText(QByteArrayView latin1, HelpEntry *entry)
{
    HelpIndexBuild build(*this, false);
    build.countPage(latin1);
    build.endPage(entry);
}

void HelpIndex::addPageReferences(const PendingRef *refs, size_t n, HelpEntry *entry, quint64 serial, quint64 generation,
                                  qint32 id)
{
    if (!n)
        return;
    // An entry that had no words before can have no page reference yet: each of its words
    // gets a new one after the word's last, which is what completeReferences makes.
    const bool fresh = entry && serial != m_currentSerial && !m_leftSerials.contains(serial);
    const bool left = enterSerial(serial);
    if (fresh) {
        if (m_pendingRefs.size() + n >= 0x80000000u)
            completeReferences();
        m_pendingPages.push_back(PendingPage{entry, serial, generation, id, quint32(m_pendingRefs.size())});
        m_pendingRefs.insert(m_pendingRefs.end(), refs, refs + n);
        return;
    }
    completeReferences();
    HelpIndexPage p;
    p.serial = serial;
    p.entry = entry;
    p.generation = generation;
    p.id = id;
    for (size_t k = 0; k < n; ++k)
        if (HelpIndexWord *w = m_wordMap->record(refs[k].word).word) {
            p.count = refs[k].count;
            addReference(w, p, left);
        }
}

// A build's word table and tallies (the index's, or its own when deferred), the page being
// counted, the deferred pages, and the segments read so far.
struct HelpIndexBuild::State
{
    using WordTable = HelpIndex::WordTable;
    using PendingRef = HelpIndex::PendingRef;

    struct Page
    {
        HelpEntry *entry;
        quint64 serial;
        quint64 generation;
        qint32 id;
        size_t firstRef; // in `refs`, up to the next page's
    };
    // What a segment gives wherever it lies: its words by record with their counts, in the order
    // they first appear, its '<' by their place in it, and whether it ends inside a tag.
    struct Segment
    {
        std::string bytes;
        std::vector<PendingRef> words;
        std::vector<qsizetype> opens;
        bool endsInTag = false;
    };
    // Segments shorter than this are read as the page goes; longer ones are kept up to a limit.
    static constexpr qsizetype minSegment = 256;
    static constexpr size_t maxSegments = 16;
    static constexpr size_t maxSegmentBytes = size_t(32) << 20;

    State(HelpIndex &index, bool deferred) : index(index), deferred(deferred)
    {
        if (deferred) {
            own = std::make_unique<WordTable>();
            table = own.get();
        } else {
            table = index.m_wordMap.get();
        }
    }

    // The record of the word (made when the table has none).
    [[gnu::always_inline]] quint32 record(const char *p, size_t n) { return record(p, n, paddedHash(p, n)); }
    [[gnu::always_inline]] quint32 record(const char *p, size_t n, quint32 hash)
    {
        size_t at = 0;
        return record(p, n, hash, at);
    }
    // The same with `at` set to the word's slot.
    [[gnu::always_inline]] quint32 record(const char *p, size_t n, quint32 hash, size_t &at)
    {
        const quint32 found = table->find<true>(p, n, hash, at);
        if (found != WordTable::none) [[likely]]
            return found;
        const quint32 made = make(at, p, n, hash);
        at = table->slotOf[made];
        return made;
    }

    quint32 make(size_t at, const char *p, size_t n, quint32 hash)
    {
        // A page word is ASCII: the splitter's word characters are.
        return deferred ? table->add(at, p, n, hash, nullptr) : index.makeWord(at, p, n, hash, nullptr, true);
    }

    // n occurrences of the word in the slot on the page being counted.
    [[gnu::always_inline]] void countSlot(WordTable::Slot &s, qint32 n)
    {
        if (s.page != table->tallyPage) {
            s.page = table->tallyPage;
            s.count = 0;
            page.push_back(PendingRef{WordTable::recordOf(s), 0});
        }
        s.count += n;
    }
    void count(quint32 record, qint32 n) { countSlot(table->slotOfRecord(record), n); }

    // An occurrence of a word of the page (a text without NUL, as every page word).
    [[gnu::always_inline]] void countWord(const char *p, size_t n)
    {
        size_t at = 0;
        if (n <= 16) [[likely]] {
            const WordMasks &m = wordMasks[n];
            const WordTable::Head head{load64(p) & m.low, load64(p + 8) & m.high};
            const quint32 hash = hashOfHead(head.low, head.high);
            if (table->findShort(head, hash, at) == WordTable::none) [[unlikely]]
                at = table->slotOf[make(at, p, n, hash)];
        } else {
            record(p, n, paddedHash(p, n), at);
        }
        countSlot(table->table[at], 1);
    }

    void replay(const Segment &s, qsizetype at)
    {
        for (const PendingRef &w : s.words)
            count(w.word, w.count);
        if (opens)
            for (const qsizetype o : s.opens)
                opens->push_back(at + o);
    }

    // A segment from the page's '<' at `at` taken over (its end, and whether it ends inside a
    // tag), or 0.
    qsizetype segment(qsizetype at, bool &endsInTag);
    struct Recorder;
    template<bool Opens>
    struct Counter;

    HelpIndex &index;
    const bool deferred;
    std::unique_ptr<WordTable> own;
    WordTable *table = nullptr;

    bool counting = false;        // a page is being counted
    std::vector<PendingRef> page; // its words, in the order they first appear
    std::vector<Page> pages;      // the deferred pages
    std::vector<PendingRef> refs; // their words


    HelpText::PageScratch scratch;
    std::vector<Segment> segments;
    size_t segmentBytes = 0;
    size_t nextSegment = 0; // the one a new segment replaces once there are enough
    std::vector<quint32> segmentSlot; // while a segment is read: its word of a record, + 1
    // The page being read.
    const char *data = nullptr;
    qsizetype size = 0;
    std::vector<qsizetype> *opens = nullptr;
    std::array<qsizetype, 4> noEndFrom{}; // of each kind of segment: no end tag from there on
};

// The reader of a segment read for the first time (HelpText::scanPageRange): its words and '<'.
struct HelpIndexBuild::State::Recorder
{
    static constexpr bool wantsOpens = true;
    static constexpr bool wantsSegments = false;
    State &st;
    Segment &into;
    qsizetype start;

    void word(const char *p, size_t n)
    {
        const quint32 r = st.record(p, n);
        if (st.segmentSlot.size() <= r)
            st.segmentSlot.resize(std::max<size_t>(2 * st.segmentSlot.size(), size_t(r) + 1), 0);
        quint32 &slot = st.segmentSlot[r];
        if (!slot) {
            into.words.push_back(PendingRef{r, 0});
            slot = quint32(into.words.size());
        }
        ++into.words[slot - 1].count;
    }
    void entityWord(const char *p, size_t n) { word(p, n); }
    void opens(qsizetype base, quint64 bits)
    {
        for (; bits; bits &= bits - 1)
            into.opens.push_back(base + __builtin_ctzll(bits) - start);
    }
    qsizetype segment(qsizetype, bool &) { return 0; }
};

// The reader of a page: its words counted, its '<' kept (with Opens), its segments taken over.
template<bool Opens>
struct HelpIndexBuild::State::Counter
{
    static constexpr bool wantsOpens = Opens;
    static constexpr bool wantsSegments = true;
    State &st;

    [[gnu::always_inline]] void word(const char *p, size_t n) { st.countWord(p, n); }
    // A word read with its entity references, in a buffer of its own for this call.
    void entityWord(const char *p, size_t n)
    {
        st.countWord(p, n);
    }
    void opens(qsizetype base, quint64 bits)
    {
        for (; bits; bits &= bits - 1)
            st.opens->push_back(base + __builtin_ctzll(bits));
    }
    qsizetype segment(qsizetype at, bool &endsInTag)
    {
        return st.segment(at, endsInTag);
    }
};

qsizetype HelpIndexBuild::State::segment(qsizetype at, bool &endsInTag)
{
    // The kinds of segment: a start tag and its end tag, in one case.
    struct Kind
    {
        const char *start;
        const char *end;
    };
    static constexpr Kind kinds[] = {
        {"<style", "</style>"}, {"<STYLE", "</STYLE>"}, {"<script", "</script>"}, {"<SCRIPT", "</SCRIPT>"}};
    const char *const p = data + at;
    const qsizetype rest = size - at;
    int kind = -1;
    for (int k = 0; k < 4 && kind < 0; ++k) {
        const qsizetype n = qsizetype(std::strlen(kinds[k].start));
        if (rest >= n && std::memcmp(p, kinds[k].start, size_t(n)) == 0)
            kind = k;
    }
    if (kind < 0)
        return 0;
    for (const Segment &s : segments) {
        if (qsizetype(s.bytes.size()) <= rest && std::memcmp(p, s.bytes.data(), s.bytes.size()) == 0) {
            replay(s, at);
            endsInTag = s.endsInTag;
            return at + qsizetype(s.bytes.size());
        }
    }
    if (at >= noEndFrom[size_t(kind)])
        return 0;
    const size_t endLength = std::strlen(kinds[kind].end);
    const void *hit = ::memmem(p, size_t(rest), kinds[kind].end, endLength);
    if (!hit) {
        noEndFrom[size_t(kind)] = at; // nor for a start tag further on
        return 0;
    }
    const qsizetype end = static_cast<const char *>(hit) - data + qsizetype(endLength);
    if (end - at < minSegment)
        return 0;
    // Read once, kept when there is room (a long one may replace an earlier).
    Segment fresh;
    Recorder recorder{*this, fresh, at};
    fresh.endsInTag = HelpText::scanPageRange(data, at, end, false, scratch, recorder);
    for (const PendingRef &w : fresh.words)
        segmentSlot[w.word] = 0;
    fresh.bytes.assign(p, size_t(end - at));
    replay(fresh, at);
    endsInTag = fresh.endsInTag;
    if (fresh.bytes.size() <= maxSegmentBytes / 4) {
        if (segments.size() < maxSegments) {
            segments.push_back(std::move(fresh));
            segmentBytes += segments.back().bytes.size();
        } else {
            Segment &old = segments[nextSegment];
            nextSegment = (nextSegment + 1) % maxSegments;
            segmentBytes -= old.bytes.size();
            old = std::move(fresh);
            segmentBytes += old.bytes.size();
        }
        while (segmentBytes > maxSegmentBytes && !segments.empty()) {
            segmentBytes -= segments.front().bytes.size();
            segments.erase(segments.begin());
            nextSegment = 0;
        }
    }
    return end;
}

// The references kept back before the build stay kept back: the build's pages are added as
// addPageText adds them, after those.
HelpIndexBuild::HelpIndexBuild(HelpIndex &index, bool deferred) : m(std::make_unique<State>(index, deferred)) {}

HelpIndexBuild::~HelpIndexBuild() = default;

void HelpIndexBuild::countPage(QByteArrayView latin1, std::vector<qsizetype> *opens)
{
    State &st = *m;
    if (opens)
        opens->clear();
    if (!st.counting) {
        st.counting = true;
        st.page.clear();
        st.table->nextTallyPage();
    }
    if (latin1.isEmpty())
        return;
    st.data = latin1.data();
    st.size = latin1.size();
    st.opens = opens;
    st.noEndFrom.fill(st.size);
    HelpText::preparePageScratch(st.scratch, st.size);
    if (opens) {
        State::Counter<true> counter{st};
        HelpText::scanPageRange(st.data, 0, st.size, false, st.scratch, counter);
    } else {
        State::Counter<false> counter{st};
        HelpText::scanPageRange(st.data, 0, st.size, false, st.scratch, counter);
    }
    st.data = nullptr;
    st.opens = nullptr;
}

void HelpIndexBuild::endPage(HelpEntry *entry)
{
    State &st = *m;
    if (!st.counting)
        return;
    st.counting = false;
    for (HelpIndex::PendingRef &r : st.page)
        r.count = st.table->slotOfRecord(r.word).count;
    const quint64 serial = entry ? entry->serial() : 0;
    const quint64 generation = st.index.m_contents.generation();
    const qint32 id = entry && entry->hasId() ? entry->id() : 0;
    if (!st.deferred) {
        st.index.addPageReferences(st.page.data(), st.page.size(), entry, serial, generation, id);
    } else if (!st.page.empty()) {
        st.pages.push_back(State::Page{entry, serial, generation, id, st.refs.size()});
        st.refs.insert(st.refs.end(), st.page.begin(), st.page.end());
    }
    st.page.clear();
}

void HelpIndexBuild::publish()
{
    State &st = *m;
    endPage(nullptr);
    if (!st.deferred || st.pages.empty())
        return;
    HelpIndex &index = st.index;
    index.completeReferences();
    // The build's words by their records in the index, made in the order they first appear.
    std::vector<quint32> records(st.table->size(), HelpIndex::WordTable::none);
    std::vector<HelpIndex::PendingRef> page;
    for (size_t p = 0; p < st.pages.size(); ++p) {
        const State::Page &from = st.pages[p];
        const size_t end = p + 1 < st.pages.size() ? st.pages[p + 1].firstRef : st.refs.size();
        page.clear();
        for (size_t k = from.firstRef; k < end; ++k) {
            quint32 &r = records[st.refs[k].word];
            if (r == HelpIndex::WordTable::none) {
                const char *text = st.table->text(st.refs[k].word);
                const size_t n = st.table->record(st.refs[k].word).length;
                r = index.builderWord(QByteArrayView(text, qsizetype(n)), nullptr, paddedHash(text, n));
            }
            page.push_back(HelpIndex::PendingRef{r, st.refs[k].count});
        }
        index.addPageReferences(page.data(), page.size(), from.entry, from.serial, from.generation, from.id);
    }
    st.pages.clear();
    st.refs.clear();
}

void HelpIndex::completeReferences() const
{
    if (m_pendingPages.empty())
        return;
    // Each word's references in page order, written once where they stay: the words without
    // pages so far get theirs in one block made for all of them, the others into a list each
    // appends from. Counted by word first, then every reference placed after its word's last.
    const WordTable &t = *m_wordMap;
    const size_t words = t.size();
    std::vector<quint32> counts(words, 0);
    for (const PendingRef &r : m_pendingRefs)
        ++counts[r.word];
    // Where each word's next reference goes: in the block (bit 31 clear) or in `more`.
    constexpr quint32 inMoreBit = 0x80000000u;
    std::vector<quint32> next(words, 0);
    size_t inBlock = 0, inMore = 0;
    for (size_t w = 0; w < words; ++w) {
        if (!counts[w])
            continue;
        const HelpIndexWord *word = t.words[w].word;
        if (word && word->pages.isEmpty()) {
            next[w] = quint32(inBlock);
            inBlock += counts[w];
        } else {
            next[w] = quint32(inMore) | inMoreBit;
            inMore += counts[w];
        }
    }
    if (inBlock >= inMoreBit || inMore >= inMoreBit)
        throw std::length_error("more page references than the help index holds at once");
    HelpIndexPage *const raw = inBlock ? static_cast<HelpIndexPage *>(::operator new(inBlock * sizeof(HelpIndexPage))) : nullptr;
    static_assert(std::is_trivially_destructible_v<HelpIndexPage>);
    const std::shared_ptr<HelpIndexPage[]> block(raw, [](HelpIndexPage *p) { ::operator delete(p); });
    std::vector<HelpIndexPage> more(inMore);
    for (size_t p = 0; p < m_pendingPages.size(); ++p) {
        const PendingPage &page = m_pendingPages[p];
        const size_t end = p + 1 < m_pendingPages.size() ? m_pendingPages[p + 1].firstRef : m_pendingRefs.size();
        HelpIndexPage ref;
        ref.serial = page.serial;
        ref.entry = page.entry;
        ref.generation = page.generation;
        ref.id = page.id;
        for (size_t k = page.firstRef; k < end; ++k) {
            const PendingRef &r = m_pendingRefs[k];
            ref.count = r.count;
            const quint32 at = next[r.word]++;
            if (!(at & inMoreBit)) [[likely]]
                new (raw + at) HelpIndexPage(ref);
            else
                more[at & ~inMoreBit] = ref;
        }
    }
    // Each cursor now stands just after its word's references.
    for (size_t w = 0; w < words; ++w) {
        const quint32 n = counts[w];
        HelpIndexWord *word = t.words[w].word;
        if (!n || !word)
            continue;
        const quint32 end = next[w] & ~inMoreBit;
        if (!(next[w] & inMoreBit))
            word->pages = HelpIndexPages::part(block, raw + (end - n), qsizetype(n));
        else
            word->pages.append(more.data() + (end - n), more.data() + end);
    }
    m_pendingPages.clear();
    m_pendingRefs.clear();
}

void HelpIndex::appendLoaded(std::vector<HelpIndexWord> &&words)
{
    m_words.reserve(m_words.size() + words.size());
    for (HelpIndexWord &w : words) {
        m_words.push_back(WordPointer(new HelpIndexWord(std::move(w))));
        if (m_lookupValid && !m_lookup.contains(m_words.back()->word))
            m_lookup.insert(m_words.back()->word, int(m_words.size()) - 1);
    }
}

void HelpIndex::discard()
{
    completeReferences();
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
    completeReferences();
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
    completeReferences();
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

namespace {

// The keyword-in-context rule: has(i) tells whether there is an i-th word (reading as far as
// it), at(i) gives it, fuzzy(i) where the key stands in it (-1: not there). Each word that holds
// the key comes with up to five words before it (back to the end of a clause) and the words after
// it to the end of its clause (at most 21), runs apart joined by "..."; empty when no word
// holds the key. Before it looks for the next word that holds the key, skip(i) may pass over
// words that cannot (the source then hands out the words after them as the i-th and on); it
// must leave at least the six words before any that can.
template <typename Has, typename At, typename Fuzzy, typename Skip>
QStringList keywordInContext(Has &&has, At &&at, Fuzzy &&fuzzy, qsizetype keyLength, Skip &&skip)
{
    QStringList out;
    for (qsizetype i = 0; (skip(i), has(i)); ++i) {
        const int k = fuzzy(i);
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
                if (endsClause(at(s - 1)))
                    break;
            }
            if (s > 0 && (out.isEmpty() || out.last() != QLatin1String("...")))
                out.append(QStringLiteral("..."));
            for (qsizetype c = s; c < i; ++c)
                out.append(at(c));
            out.append(marked(at(i), k, keyLength));
            const qsizetype j0 = i + 1;
            bool ranOut = true;
            qsizetype j = j0;
            for (; has(j); ++j) {
                const int kj = fuzzy(j);
                out.append(kj >= 0 ? marked(at(j), kj, keyLength) : at(j));
                if (endsClause(at(j)) || j - j0 > 20) {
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
    return out;
}

// The keyword-in-context rule over words that a source hands out one at a time (false at the
// end): only as many are taken as the snippet needs.
template <typename Next>
QStringList highlighted(Next &&next, const QString &key)
{
    QStringList w;
    bool ended = false;
    const auto has = [&](qsizetype i) {
        while (!ended && w.size() <= i) {
            QString word;
            if (next(word))
                w.append(std::move(word));
            else
                ended = true;
        }
        return i < w.size();
    };
    QStringList out = keywordInContext(
        has, [&](qsizetype i) -> const QString & { return w.at(i); },
        [&](qsizetype i) { return HelpIndex::compareFuzzy(w.at(i).toLower(), key); }, key.size(), [](qsizetype) {});
    if (!out.isEmpty())
        return out;
    has(29);
    return w.mid(0, 30);
}

// The words of a page's UTF-8 bytes as HelpIndex::snippet makes them from the page's text: the
// title, the headings, line feeds and line breaks replaced by a blank (the leftmost match first,
// the alternatives in the snippet's order, each as short as it can be), then every tag removed
// ('<' up to the next '>'), then the runs between white space. The bytes are read only up to
// the word asked for, and every search ahead for a closing text resumes where the last one for
// that text ended, so that a page is read at most once over.
// A word of a page as PageWords hands it out: its bytes, where removed markup cut them (each
// piece decodes alone, as in the page's text), and whether they are all ASCII.
struct PageWord
{
    // The bytes: in the page while the word is one piece, else joined in the word's own buffer.
    const char *data = nullptr;
    qsizetype size = 0;
    QByteArray joined;
    QVarLengthArray<qsizetype, 4> cuts;
    bool ascii = true;
    bool isEmpty() const { return size == 0; }
    QByteArrayView bytes() const { return QByteArrayView(data, size); }
    void clear()
    {
        data = nullptr;
        size = 0;
        cuts.clear();
        ascii = true;
    }
    void append(const char *piece, qsizetype n)
    {
        if (!size) {
            data = piece;
            size = n;
            return;
        }
        if (cuts.isEmpty()) {
            joined.resize(0);
            joined.append(data, size);
        }
        cuts.append(joined.size());
        joined.append(piece, n);
        data = joined.constData();
        size = joined.size();
    }
    QString text() const
    {
        if (ascii)
            return QString::fromLatin1(data, size);
        QString out;
        qsizetype from = 0;
        for (qsizetype cut : cuts) {
            out += QString::fromUtf8(data + from, cut - from);
            from = cut;
        }
        out += QString::fromUtf8(data + from, size - from);
        return out;
    }
};

constexpr bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d);
}

// The bytes that PageWords takes into a word as they come: ASCII, neither white space nor '<'.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x80; ++c)
        table[size_t(c)] = c != '<' && !isAsciiSpace(char(c));
    return table;
}();

class PageWords
{
public:
    // `prefix`: the bytes are the first ones of a longer page. Whatever the reader finds that
    // more bytes could change (the end of the bytes reached, a text not found ahead) marks it
    // overrun(), and its words then are not those of the page.
    explicit PageWords(QByteArrayView page, bool prefix = false)
        : m_data(page.data()), m_size(page.size()), m_prefix(prefix)
    {
    }
    bool overrun() const { return m_overrun; }

    bool next(PageWord &word)
    {
        word.clear();
        qsizetype run = -1; // start of the word's bytes since its last break
        const auto flush = [&](qsizetype end) {
            if (run >= 0 && end > run)
                word.append(m_data + run, end - run);
            run = -1;
        };
        while (m_at < m_size) {
            if (m_inTag) {
                // Inside a tag only '<' (where a dropped part may start) and '>' count.
                const char *p = m_data + m_at;
                const char *const end = m_data + m_size;
                while (p < end && *p != '<' && *p != '>')
                    ++p;
                m_at = p - m_data;
                if (p == end)
                    break;
            } else if (plainBytes[static_cast<unsigned char>(m_data[m_at])]) {
                // A run of the word's ASCII bytes, none of them white space or '<'.
                if (run < 0)
                    run = m_at;
                ++m_at;
                while (m_at < m_size && plainBytes[static_cast<unsigned char>(m_data[m_at])])
                    ++m_at;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(m_data[m_at]);
            if (c == '\n' || c == '<') {
                const qsizetype dropped = c == '\n' ? m_at + 1 : dropEnd(m_at);
                if (dropped >= 0) {
                    // A blank: it ends a word, and inside a tag it is removed with the tag.
                    flush(m_at);
                    m_at = dropped;
                    if (!m_inTag && !word.isEmpty())
                        return true;
                    continue;
                }
                flush(m_at);
                m_inTag = true;
                ++m_at;
                continue;
            }
            if (m_inTag) {
                if (c == '>')
                    m_inTag = false;
                ++m_at;
                continue;
            }
            const int length = spaceLength(m_at);
            if (length > 0) {
                flush(m_at);
                m_at += length;
                if (!word.isEmpty())
                    return true;
                continue;
            }
            if (c >= 0x80)
                word.ascii = false;
            if (run < 0)
                run = m_at;
            ++m_at;
        }
        flush(m_at);
        m_overrun = m_overrun || m_prefix;
        return !word.isEmpty();
    }

    // Passes over words that cannot hold the key (ASCII, lower-case, not empty), but for the
    // last `keep` of them, which are read as usual; from where next() left off, outside a tag.
    // Up to the first '<', the first byte beyond ASCII and the first place of the key (ASCII
    // letters compared ignoring case), the page's words are the runs between ASCII white space,
    // each handed out whole, and none holds the key unless it runs on into that place.
    void skip(QByteArrayView key, int keep)
    {
        if (m_inTag || m_at >= m_size || m_at < m_readUpTo || key.isEmpty())
            return;
        const qsizetype hazard = nextHigh(std::min(nextOpen(), nextKey(key)));
        // Up to it the words are read as usual from here on.
        m_readUpTo = hazard;
        if (m_prefix && hazard >= m_size)
            return; // what lies past the bytes is not known
        // The word that runs into it is read as usual, and so are the `keep` words before.
        qsizetype p = hazard;
        while (p > m_at && !isAsciiSpace(m_data[p - 1]))
            --p;
        for (int k = 0; k < keep; ++k) {
            while (p > m_at && isAsciiSpace(m_data[p - 1]))
                --p;
            if (p == m_at)
                return;
            while (p > m_at && !isAsciiSpace(m_data[p - 1]))
                --p;
        }
        m_at = p;
    }

private:
    // Whether the place lies past the bytes (then the reader of a prefix is overrun).
    bool pastEnd(qsizetype at)
    {
        if (at < m_size)
            return false;
        m_overrun = m_overrun || m_prefix;
        return true;
    }

    // The first '<', byte beyond ASCII and place of the key at or after m_at (m_size for none),
    // each searched ahead once.
    qsizetype nextOpen()
    {
        if (m_open < m_at) {
            const void *hit = ::memchr(m_data + m_at, '<', size_t(m_size - m_at));
            m_open = hit ? static_cast<const char *>(hit) - m_data : m_size;
        }
        return m_open;
    }
    // The first byte beyond ASCII from m_at up to the limit, or the limit: the bytes are looked
    // at only as far as the other hazards, and each once.
    qsizetype nextHigh(qsizetype limit)
    {
        qsizetype at = m_at;
        if (m_highFrom <= m_at && m_at <= m_highEnd) {
            if (m_highFound && m_highEnd - 1 >= m_at)
                return std::min(m_highEnd - 1, limit);
            if (!m_highFound && m_highEnd >= limit)
                return limit;
            at = m_highEnd;
        } else {
            m_highFrom = m_at;
        }
#if defined(__SSE2__)
        for (; at + 16 <= limit; at += 16)
            if (const int bits = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + at)))) {
                at += __builtin_ctz(unsigned(bits));
                break;
            }
#endif
        while (at < limit && !(static_cast<unsigned char>(m_data[at]) & 0x80))
            ++at;
        m_highFound = at < limit;
        m_highEnd = m_highFound ? at + 1 : at;
        return at;
    }
    qsizetype nextKey(QByteArrayView key)
    {
        if (m_key < m_at)
            m_key = findIgnoringAsciiCase(m_at, key);
        return m_key;
    }
    // The first place at or after `from` where the bytes, their ASCII letters made lower-case,
    // begin with the (lower-case) key, or m_size. Each key byte k matches the bytes b with
    // (b | fold) == k: fold is 0x20 for a letter (its two cases), 0 for any other byte.
    qsizetype findIgnoringAsciiCase(qsizetype from, QByteArrayView key) const
    {
        const qsizetype n = key.size();
        const auto foldOf = [](char k) { return char(k >= 'a' && k <= 'z' ? 0x20 : 0); };
        const char k0 = key[0], f0 = foldOf(k0);
        const char k1 = n > 1 ? key[1] : 0, f1 = n > 1 ? foldOf(k1) : 0;
        const auto matches = [&](qsizetype at) {
            for (qsizetype k = 0; k < n; ++k)
                if (char(m_data[at + k] | foldOf(key[k])) != key[k])
                    return false;
            return true;
        };
        qsizetype at = from;
#if defined(__SSE2__)
        // Sixteen places at a time by their first two bytes.
        const __m128i vk0 = _mm_set1_epi8(k0), vf0 = _mm_set1_epi8(f0);
        const __m128i vk1 = _mm_set1_epi8(k1), vf1 = _mm_set1_epi8(f1);
        for (; at + 17 <= m_size && at + n <= m_size; at += 16) {
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + at));
            __m128i hit = _mm_cmpeq_epi8(_mm_or_si128(b0, vf0), vk0);
            if (n > 1) {
                const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + at + 1));
                hit = _mm_and_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(b1, vf1), vk1));
            }
            for (unsigned bits = unsigned(_mm_movemask_epi8(hit)); bits; bits &= bits - 1) {
                const qsizetype p = at + __builtin_ctz(bits);
                if (p + n <= m_size && matches(p))
                    return p;
            }
        }
#endif
        for (; at + n <= m_size; ++at)
            if (matches(at))
                return at;
        return m_size;
    }

    // The first place of the text at or after from, or -1; the texts are searched ahead once.
    enum Text { Close, SlashClose, TitleEnd, HeadingEnd };
    qsizetype find(int text, qsizetype from)
    {
        static const char *const texts[] = {">", "/>", "</title>", "</h1>", "</h2>", "</h3>", "</h4>", "</h5>", "</h6>"};
        Memo &m = m_memo[text];
        if (m.from >= 0 && from >= m.from && (m.at < 0 || from <= m.at)) {
            m_overrun = m_overrun || (m_prefix && m.at < 0);
            return m.at;
        }
        const char *needle = texts[text];
        const size_t n = std::strlen(needle);
        const void *hit = from < m_size ? ::memmem(m_data + from, size_t(m_size - from), needle, n) : nullptr;
        m.from = from;
        m.at = hit ? static_cast<const char *>(hit) - m_data : -1;
        m_overrun = m_overrun || (m_prefix && !hit);
        return m.at;
    }
    bool startsWith(qsizetype at, const char *text)
    {
        const size_t n = std::strlen(text);
        if (at + qsizetype(n) > m_size) {
            m_overrun = m_overrun || m_prefix;
            return false;
        }
        return std::memcmp(m_data + at, text, n) == 0;
    }
    // Where a dropped part starting at the '<' ends, or -1 for none there.
    qsizetype dropEnd(qsizetype at)
    {
        if (startsWith(at, "<title")) {
            const qsizetype close = find(Close, at + 6);
            const qsizetype end = close < 0 ? -1 : find(TitleEnd, close + 1);
            if (end >= 0)
                return end + 8;
            return -1;
        }
        if (startsWith(at, "<h") && !pastEnd(at + 2) && m_data[at + 2] >= '1' && m_data[at + 2] <= '6') {
            const int level = m_data[at + 2] - '1';
            const qsizetype close = find(Close, at + 3);
            const qsizetype end = close < 0 ? -1 : find(HeadingEnd + level, close + 1);
            if (end >= 0)
                return end + 5;
            return -1;
        }
        if (startsWith(at, "<br")) {
            const qsizetype slash = find(SlashClose, at + 3);
            if (slash >= 0)
                return slash + 2;
            const qsizetype close = find(Close, at + 3);
            return close >= 0 ? close + 1 : -1;
        }
        return -1;
    }
    // The length of the white-space character at the place (QChar::isSpace), or 0.
    int spaceLength(qsizetype at)
    {
        const unsigned char c = static_cast<unsigned char>(m_data[at]);
        if (c < 0x80)
            return c == ' ' || (c >= 0x09 && c <= 0x0d) ? 1 : 0;
        int length = 0;
        char32_t u = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            u = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            u = c & 0x0f;
        } else {
            return 0; // four-byte characters and broken bytes are no white space
        }
        if (pastEnd(at + length - 1))
            return 0;
        for (int i = 1; i < length; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_data[at + i]);
            if ((b & 0xc0) != 0x80)
                return 0;
            u = (u << 6) | (b & 0x3f);
        }
        if ((length == 2 && u < 0x80) || (length == 3 && u < 0x800))
            return 0; // an overlong form decodes as no character
        return QChar::isSpace(u) ? length : 0;
    }

    struct Memo
    {
        qsizetype from = -1;
        qsizetype at = -1;
    };
    const char *m_data;
    qsizetype m_size;
    bool m_prefix;
    bool m_overrun = false;
    qsizetype m_at = 0;
    bool m_inTag = false;
    Memo m_memo[9];
    // What skip() found ahead, valid from m_at on: the first '<' and the first place of the key;
    // the bytes from m_highFrom up to m_highEnd looked at for one beyond ASCII (the last of them,
    // when m_highFound).
    qsizetype m_open = -1, m_key = -1;
    qsizetype m_readUpTo = 0; // the hazard of skip()'s last look
    qsizetype m_highFrom = -1, m_highEnd = -1;
    bool m_highFound = false;
};

} // namespace

void HelpIndex::highlight(QStringList &words, const QString &key)
{
    const QStringList w = words;
    qsizetype i = 0;
    words = highlighted([&](QString &word) {
        if (i >= w.size())
            return false;
        word = w.at(i++);
        return true;
    }, key);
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

QString HelpIndex::snippetOfUtf8(QByteArrayView page, const QString &key)
{
    return *snippetOfBytes(page, key, false);
}

// The snippet of a page's UTF-8 bytes; of its first bytes only (`prefix`), none when the snippet
// may need more of them.
std::optional<QString> HelpIndex::snippetOfBytes(QByteArrayView page, const QString &key, bool prefix)
{
    // The rule of highlight over the page's words as they come: it looks at most six words back,
    // so only the last eight are kept, each made text only when it is looked at (a word of ASCII
    // that cannot hold the key never is), and the first thirty for a page without the key.
    PageWords source(page, prefix);
    constexpr qsizetype window = 8;
    struct Slot
    {
        PageWord word;
        QString text;
        bool made = false;
    };
    std::array<Slot, window> ring;
    std::vector<PageWord> first; // made text only when the page holds no word with the key
    first.reserve(30);
    qsizetype count = 0;
    bool ended = false;
    const auto at = [&](qsizetype i) -> const QString & {
        Slot &s = ring[size_t(i % window)];
        if (!s.made) {
            s.text = s.word.text();
            s.made = true;
        }
        return s.text;
    };
    const auto has = [&](qsizetype i) {
        while (!ended && count <= i) {
            Slot &s = ring[size_t(count % window)];
            if (!source.next(s.word)) {
                ended = true;
                break;
            }
            s.made = false;
            if (count < 30)
                first.push_back(s.word);
            ++count;
        }
        return i < count;
    };
    const bool asciiKey = QtPrivate::isAscii(QStringView(key));
    const QByteArray keyBytes = asciiKey ? key.toLatin1() : QByteArray();
    const auto fuzzy = [&](qsizetype i) {
        const PageWord &w = ring[size_t(i % window)].word;
        if (w.ascii) {
            // compareFuzzy on the lower-case word: its first run of letters, digits and '_' must
            // be the (lower-case) key, which the word then holds.
            if (!asciiKey || keyBytes.isEmpty())
                return -1;
            const QByteArrayView b = w.bytes();
            const auto isRun = [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            };
            qsizetype p = 0;
            while (p < b.size() && !isRun(b[p]))
                ++p;
            qsizetype e = p;
            while (e < b.size() && isRun(b[e]))
                ++e;
            if (e == p || e - p != keyBytes.size())
                return -1;
            for (qsizetype k = 0; k < e - p; ++k) {
                const char c = b[p + k];
                if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != keyBytes[k])
                    return -1;
            }
            return int(p);
        }
        return compareFuzzy(at(i).toLower(), key);
    };
    if (!has(0)) {
        if (source.overrun())
            return std::nullopt;
        return QString(QLatin1String(""));
    }
    // Past the first thirty words (and far from the page's start, where the context stops),
    // the words that cannot hold the key are passed over, but for those the context may need.
    const auto skip = [&](qsizetype i) {
        if (asciiKey && !keyBytes.isEmpty() && !ended && i == count && count >= 30)
            source.skip(keyBytes, int(window));
    };
    QStringList out = keywordInContext(has, at, fuzzy, key.size(), skip);
    if (out.isEmpty()) {
        has(29);
        for (const PageWord &w : first)
            out.append(w.text());
    }
    if (source.overrun())
        return std::nullopt;
    return out.join(QLatin1Char(' ')) + QStringLiteral("<br/>");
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
    QByteArray pageBuffer;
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
        if (m_localReader) {
            hit.content = localSnippet(r.url, key, pageBuffer);
        } else {
            const std::optional<QString> data = m_reader ? m_reader(r.url) : std::nullopt;
            hit.content = data ? snippet(*data, key) : QString();
        }
        hit.relevance = r.combinedHitCount;
        hits.append(hit);
    }
    return hits;
}
