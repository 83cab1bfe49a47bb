// The help's word index (keyword index) and the two searches over it: the full-text query of the
// contents window, and the IDE's global find with breadcrumb titles, snippets and relevance.
#pragma once

#include "foundation/Bookmark.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HelpContents;
class HelpEntry;

// One page of a word: the contents entry by id (from a cache) or by pointer (from the index
// builder), and how often the word occurs there.
struct HelpIndexPage
{
    qint32 id = 0;
    qint32 count = 1;
    // The resolved entry and the contents generation it was resolved in: a page reference never
    // hands out an entry of a tree that has changed since.
    HelpEntry *entry = nullptr;
    quint64 generation = 0;
    // A reference made for an entry (by the index builder) names it by its serial number.
    quint64 serial = 0;
};

// The pages of a word, in a list of its own or in a part of a block that the index builder made
// for the pages of many words at once (one allocation for all of them, freed with the last word
// that holds a part of it). A copy is a list of its own, so that a part is only ever its word's.
class HelpIndexPages
{
public:
    HelpIndexPages() = default;
    HelpIndexPages(const HelpIndexPages &other) { *this = other; }
    HelpIndexPages &operator=(const HelpIndexPages &other)
    {
        if (this != &other) {
            clear();
            reserve(other.m_size);
            std::copy(other.begin(), other.end(), m_data);
            m_size = other.m_size;
        }
        return *this;
    }
    HelpIndexPages(HelpIndexPages &&other) noexcept { swap(other); }
    HelpIndexPages &operator=(HelpIndexPages &&other) noexcept
    {
        HelpIndexPages gone(std::move(*this));
        swap(other);
        return *this;
    }
    // The n pages at `at`, which lie in the block.
    static HelpIndexPages part(std::shared_ptr<HelpIndexPage[]> block, HelpIndexPage *at, qsizetype n)
    {
        HelpIndexPages p;
        p.m_block = std::move(block);
        p.m_data = at;
        p.m_size = p.m_capacity = n;
        return p;
    }
    void swap(HelpIndexPages &other) noexcept
    {
        m_block.swap(other.m_block);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool empty() const { return m_size == 0; }
    HelpIndexPage *data() { return m_data; }
    const HelpIndexPage *data() const { return m_data; }
    HelpIndexPage *begin() { return m_data; }
    HelpIndexPage *end() { return m_data + m_size; }
    const HelpIndexPage *begin() const { return m_data; }
    const HelpIndexPage *end() const { return m_data + m_size; }
    HelpIndexPage &operator[](qsizetype i) { return m_data[i]; }
    const HelpIndexPage &operator[](qsizetype i) const { return m_data[i]; }
    HelpIndexPage &last() { return m_data[m_size - 1]; }
    const HelpIndexPage &last() const { return m_data[m_size - 1]; }
    HelpIndexPage value(qsizetype i) const { return i >= 0 && i < m_size ? m_data[i] : HelpIndexPage(); }

    void append(const HelpIndexPage &page)
    {
        if (m_size == m_capacity)
            reserve(std::max<qsizetype>(2 * m_capacity, 4));
        m_data[m_size++] = page;
    }
    void append(const HelpIndexPage *from, const HelpIndexPage *to)
    {
        reserve(m_size + (to - from));
        std::copy(from, to, m_data + m_size);
        m_size += to - from;
    }
    // Room for n pages in a list of its own (a part moves out of its block when it grows).
    void reserve(qsizetype n)
    {
        if (n <= m_capacity)
            return;
        std::shared_ptr<HelpIndexPage[]> own = std::make_shared<HelpIndexPage[]>(size_t(n));
        std::copy(begin(), end(), own.get());
        m_block = std::move(own);
        m_data = m_block.get();
        m_capacity = n;
    }
    void clear()
    {
        m_block.reset();
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

private:
    std::shared_ptr<HelpIndexPage[]> m_block;
    HelpIndexPage *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

struct HelpIndexWord
{
    QString word;
    HelpIndexPages pages;
    // Who read the word from a cache (0: the installation's caches and the builder).
    int origin = 0;
};

struct HelpSearchResult
{
    QString title;
    QString url;
    quint32 combinedHitCount = 0;
    quint32 additions = 0;
};

// Kept sorted by URL: each hit costs one binary search.
class HelpSearchResultList
{
public:
    void addHitCount(const QString &title, const QString &url, int n);
    const std::vector<HelpSearchResult> &results() const { return m_results; }
    bool isEmpty() const { return m_results.empty(); }
    // The results ordered as the search list shows them (most hits first; equal counts in
    // descending URL order), each with its count in lower-case hexadecimal; empties the list.
    struct Row
    {
        QString title;
        QString url;
        QString hits;
    };
    QList<Row> generateResults();
    void clear() { m_results.clear(); }

private:
    std::vector<HelpSearchResult> m_results;
};

// A result of the global find: the bookmark handed to the find window's history, its HTML
// snippet (null when the page could not be read) and its relevance.
struct HelpSpotlightHit
{
    Bookmark bookmark{QString()};
    QString content;
    quint32 relevance = 0;
};

class HelpIndex;

// The index builder's words of many pages, a page at a time, counted straight into a word table:
// the index's own, or with `deferred` one of the build's, so that the index's words, their pages
// and their order change only in publish(), and whoever reads the index meanwhile (a progress
// callback, and through it the GUI) finds it as it was before the build, and afterwards with every
// page. A build that is not deferred adds each page as endPage closes it, and nothing but the
// build may change the index until then. Either way the index ends as one addPageText a page.
//
// A segment of a page that begins with a "<style" or "<script" tag and runs through its end tag
// is read once: the same bytes on a later page of the build give the same words and tags, which
// are taken from the first reading (help pages generated by one tool carry the same style sheet
// and scripts, often half of their bytes).
class HelpIndexBuild
{
public:
    HelpIndexBuild(HelpIndex &index, bool deferred);
    ~HelpIndexBuild();
    HelpIndexBuild(const HelpIndexBuild &) = delete;
    HelpIndexBuild &operator=(const HelpIndexBuild &) = delete;

    // Counts the words of a page (Latin-1 bytes, HelpText::scanPageWords) for the page that
    // endPage closes; with `opens`, also the place of every '<' of the text, in order.
    void countPage(QByteArrayView latin1, std::vector<qsizetype> *opens = nullptr);
    // The words counted since the last endPage are the entry's page; its generation and id are
    // taken now, as addPageText takes them. A page without words adds nothing.
    void endPage(HelpEntry *entry);
    // The deferred pages go to the index, in their order.
    void publish();

private:
    struct State;
    std::unique_ptr<State> m;
};

class HelpIndex
{
public:
    explicit HelpIndex(HelpContents &contents);
    ~HelpIndex();

    // Limits on what a cache may hold; a larger count marks the cache as damaged.
    HelpContents &contents() const { return m_contents; }

    int size() const { return int(m_words.size()); }
    const HelpIndexWord &at(int i) const
    {
        if (!m_pendingPages.empty())
            completeReferences();
        return *m_words[std::size_t(i)];
    }

    // Empties the index.
    void clear();
    // One occurrence of the word on the entry's page: the word's entry (made after the last one
    // when the index builder has not seen the word), then its page reference.
    void addWord(const QString &word, HelpEntry *entry) { addWord(word, entry, 1); }
    // `count` occurrences at once: the same index as that many calls of addWord.
    void addWord(const QString &word, HelpEntry *entry, qint32 count);
    // The same for a word of ASCII characters (the page words of the builder).
    void addAsciiWord(QByteArrayView word, HelpEntry *entry, qint32 count);

    // The index builder's words of one page (Latin-1 bytes, HelpText::scanPageWords): the same
    // index as one addAsciiWord a distinct word of the page, in the order the words first
    // appear, with its count. The references of a page whose entry had no words before are made
    // together with those of the following such pages, by completeReferences, which every
    // reader of the pages calls first.
    void addPageText(QByteArrayView latin1, HelpEntry *entry);
    // Makes the page references that addPageText has kept back (a page's entry, generation and
    // id are those it had when its words were added).
    void completeReferences() const;
    // Appends the words of a cache as they were read (not merged, not in the builder's map).
    void appendLoaded(std::vector<HelpIndexWord> &&words);
    // The patterns that `discard` removes words by; appended by definition files.
    QStringList &discardPatterns() { return m_discard; }
    void discard();
    // Drops the words read with that origin (not 0).
    void removeOrigin(int origin);

    // The first entry whose word is exactly the text (case-sensitive), or -1.
    int findExact(const QString &word) const;
    // The first entry whose word begins with the text ignoring case, or -1 (also for "").
    int findPrefix(const QString &text) const;

    // The page's entry, resolving the reference on first use.
    HelpEntry *page(HelpIndexPage &reference) const;
    // Adds (title, absolute URL, count) of each resolvable page of the word to the list.
    void compilePages(int word, HelpSearchResultList &list);

    // The full-text query: every word of the text (HelpText::getWordList), lower-cased, looked up
    // exactly; the pages of the found words with summed counts.
    QList<HelpSearchResultList::Row> search(const QString &query);

    // Reads page data for the snippets; the default reads local files (UTF-8), and nothing
    // for other URLs.
    using PageReader = std::function<std::optional<QString>(const QString &url)>;
    void setPageReader(PageReader reader)
    {
        m_reader = std::move(reader);
        m_localReader = false;
    }
    // The global find over the index: the pages of the first word beginning with the text.
    QList<HelpSpotlightHit> spotlightFind(const QString &text);

    // The breadcrumb of a contents path (title, URL pairs): the titles of the last levels
    // joined with " > ".
    static QString breadcrumb(const QStringList &path);
    // Where the word matches the key (its first run of letters, digits and '_' equals the key),
    // or -1.
    static int compareFuzzy(const QString &word, const QString &key);
    // The keyword-in-context snippet of the words for the key.
    static void highlight(QStringList &words, const QString &key);
    // The snippet text of a page for the key: markup and headings removed, then highlight.
    static QString snippet(const QString &page, const QString &key);
    // The same for a page's UTF-8 bytes, read only as far as the snippet needs them.
    static QString snippetOfUtf8(QByteArrayView page, const QString &key);
    // The same for the first bytes of a page: none when the snippet may need more of them.
    static std::optional<QString> snippetOfUtf8Prefix(QByteArrayView prefix, const QString &key)
    {
        return snippetOfBytes(prefix, key, true);
    }

private:
    friend class HelpIndexBuild;
    static std::optional<QString> snippetOfBytes(QByteArrayView page, const QString &key, bool prefix);
    struct WordTable;
    void rebuildLookup() const;
    // The builder's word record of that UTF-8 text, made after the last word when there is none
    // (with the text, or the bytes read as UTF-8 without one). The text is followed by
    // HelpText::pagePadding readable bytes.
    quint32 builderWord(QByteArrayView utf8, const QString *text, quint32 hash);
    // A new word after the last one, for the free slot `at` of the word table where find()
    // left off; `ascii`: the bytes are known to be ASCII (as every word of a page's splitter).
    quint32 makeWord(size_t at, const char *utf8, size_t length, quint32 hash, const QString *text, bool ascii = false);
    void addWord(QByteArrayView utf8, const QString *text, HelpEntry *entry, qint32 count);
    // Makes the entry's serial the current one; whether its run of words was left before.
    bool enterSerial(quint64 serial);
    void addReference(HelpIndexWord *word, HelpEntry *entry, quint64 serial, bool left, qint32 count);
    void addReference(HelpIndexWord *word, const HelpIndexPage &reference, bool left);

    HelpContents &m_contents;
    // The builder's words lie in blocks of the index's (each word is destroyed on its own, its
    // memory goes with its block); the others are allocated one by one.
    struct WordDeleter
    {
        bool inBlock = false;
        void operator()(HelpIndexWord *w) const
        {
            if (inBlock)
                w->~HelpIndexWord();
            else
                delete w;
        }
    };
    using WordPointer = std::unique_ptr<HelpIndexWord, WordDeleter>;
    HelpIndexWord *newBuilderWord();
    std::vector<std::unique_ptr<unsigned char[]>> m_wordBlocks;
    size_t m_wordBlockUsed = 0; // words in the last block
    std::vector<WordPointer> m_words;
    // The builder's map (word to entry, by the word's UTF-8 text) and the query look-up (word to
    // first entry).
    std::unique_ptr<WordTable> m_wordMap;
    // A word of a page by its builder record, with its count.
    struct PendingRef
    {
        quint32 word;
        qint32 count;
    };
    // The words of a page by record, in the order they first appear: page references as
    // addPageText makes them, for the entry with that serial, generation and id.
    void addPageReferences(const PendingRef *refs, size_t n, HelpEntry *entry, quint64 serial, quint64 generation,
                           qint32 id);
    // Pages whose references are kept back: the words of each from firstRef up to the next
    // page's in m_pendingRefs.
    struct PendingPage
    {
        HelpEntry *entry;
        quint64 serial;
        quint64 generation;
        qint32 id;
        quint32 firstRef;
    };
    mutable std::vector<PendingPage> m_pendingPages;
    mutable std::vector<PendingRef> m_pendingRefs;
    // The builder's references by word and entry serial: the position in the word's pages.
    // The entry whose words addWord was given last, and the entries whose run of words was left.
    static constexpr quint64 noSerial = ~quint64(0);
    quint64 m_currentSerial = noSerial;
    QSet<quint64> m_leftSerials;
    mutable QHash<QString, int> m_lookup;
    mutable bool m_lookupValid = false;
    QStringList m_discard;
    PageReader m_reader;
    // The reader is the default one (local files): the global find then reads the pages' bytes
    // itself, only as far as each snippet needs.
    bool m_localReader = true;
};
