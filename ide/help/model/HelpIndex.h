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

struct HelpIndexWord
{
    QString word;
    QList<HelpIndexPage> pages;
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

// The builder's word table is split into shards by the top bits of a word's hash, so that the
// words of many pages can be looked up on several threads, each shard by one of them.
inline constexpr unsigned helpIndexShardBits = 3;
inline constexpr unsigned helpIndexShards = 1u << helpIndexShardBits;
constexpr unsigned helpIndexShardOf(quint32 hash)
{
    return hash >> (32 - helpIndexShardBits);
}

// The words of one page counted away from the index: its distinct words, each with its count,
// hash and place in the order the words first appear on the page. They are grouped by shard
// (helpIndexShardOf of the hash), shard s from shardStart[s] up to shardStart[s + 1], each group in
// page order, and so are their texts, which lie one after the other in `texts`, the last followed
// by HelpText::pagePadding bytes: a shard's words are read in one sweep.
struct HelpPageWordCounts
{
    struct Word
    {
        quint32 offset;
        quint32 length;
        quint32 hash;
        qint32 count;
        quint32 first; // 0 for the word that comes first on the page, 1 for the next, ...
    };
    std::string texts;
    std::vector<Word> words;
    std::array<quint32, helpIndexShards + 1> shardStart{};
};

// Counts the words of pages (Latin-1 bytes, HelpText::scanPageWords), a page at a time. It
// touches no index, so that pages can be counted on other threads, one counter each.
class HelpPageWordCounter
{
public:
    HelpPageWordCounter();
    ~HelpPageWordCounter();
    HelpPageWordCounter(const HelpPageWordCounter &) = delete;
    HelpPageWordCounter &operator=(const HelpPageWordCounter &) = delete;
    void count(QByteArrayView latin1, HelpPageWordCounts &counts);

private:
    struct Tables;
    std::unique_ptr<Tables> m;
};

class HelpIndex;

// The words of many pages, added to an index in one step (HelpIndex::addPages). The pages' words
// are looked up in the index's word table in shards, a thread per shard at a time (work()); the
// index's words, their pages and their order change only in addPages, so that whoever reads the
// index on the building thread meanwhile (a progress callback, and through it the GUI) finds it
// as it was before the build, and afterwards with every page. The index stays an object of one
// thread: the build's threads touch only the word table, which no reader uses.
class HelpIndexBuild
{
public:
    // A build of at most `capacity` pages. With `early`, work() looks words up while pages are
    // still being added: the index's word table is then in use by other threads, and nothing but
    // this build may change the index until addPages. Without, the index is not touched before
    // addPages.
    HelpIndexBuild(HelpIndex &index, size_t capacity, bool early);
    ~HelpIndexBuild();
    HelpIndexBuild(const HelpIndexBuild &) = delete;
    HelpIndexBuild &operator=(const HelpIndexBuild &) = delete;

    // The words of the entry's page, in the order the pages are to be added (the calling thread
    // only); the entry's generation and id are taken now, as HelpIndex::addPageWords takes them.
    // A page without words adds nothing.
    void addPage(HelpPageWordCounts &&counts, HelpEntry *entry);
    // No more pages: the calling thread's, before addPages; work() from now on also makes the
    // references.
    void close();
    // Any thread: the lookups (and after close the references) of one shard for the pages added
    // so far. False when there was nothing to do, or all there is is being done by others.
    bool work();
    // Whether every shard is through (after close).
    bool isComplete() const;

private:
    friend class HelpIndex;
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
    // The same for the words of a page counted before.
    void addPageWords(const HelpPageWordCounts &counts, HelpEntry *entry);
    // The pages of the build, in their order: the same index as one addPageWords a page. What
    // the build's work() has not done yet is done on up to `threads` threads (the calling one
    // and others started for it, besides those that call the build's work() themselves); the
    // index's words and their pages change only once all of that is done.
    void addPages(HelpIndexBuild &&build, unsigned threads);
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
    void addWord(QByteArrayView utf8, const QString *text, HelpEntry *entry, qint32 count);
    // Makes the entry's serial the current one; whether its run of words was left before.
    bool enterSerial(quint64 serial);
    void addReference(HelpIndexWord *word, HelpEntry *entry, quint64 serial, bool left, qint32 count);
    void addReference(HelpIndexWord *word, const HelpIndexPage &reference, bool left);

    HelpContents &m_contents;
    std::vector<std::unique_ptr<HelpIndexWord>> m_words;
    // The builder's map (word to entry, by the word's UTF-8 text) and the query look-up (word to
    // first entry).
    std::unique_ptr<WordTable> m_wordMap;
    // A word of a page by its builder record, with its count.
    struct PendingRef
    {
        quint32 word;
        qint32 count;
    };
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
    std::vector<PendingRef> m_pageWords; // the page being counted
    std::vector<const HelpPageWordCounts::Word *> m_pageOrder; // its words in page order
    std::unique_ptr<HelpPageWordCounter> m_pageCounter;
    std::unique_ptr<HelpPageWordCounts> m_pageCounts;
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
