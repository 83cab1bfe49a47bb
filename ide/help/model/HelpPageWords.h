// The word splitter of help pages, inline for the index builder: it hands every word of a page
// to a sink without a call through std::function a word.
#pragma once

#include <QByteArrayView>

#include <array>
#include <vector>
#include <cstring>
#include <string>

namespace HelpText {

// The readable bytes after every word the splitter hands over, for loads of whole 8-byte words.
inline constexpr size_t pagePadding = 16;

// Which bytes are word characters: ASCII letters and digits and ! # $ % & - / @ \ _.
inline constexpr std::array<bool, 256> pageWordChars = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = true;
    for (char c : {'!', '#', '$', '%', '&', '-', '/', '@', '\\', '_'})
        table[size_t(static_cast<unsigned char>(c))] = true;
    return table;
}();

inline bool isPageWordChar(char c)
{
    return pageWordChars[static_cast<unsigned char>(c)];
}

struct PageEntity
{
    const char *text;
    qsizetype length;
    char stands; // the character it stands for; 0: a character that is not a word character
};

inline constexpr PageEntity pageEntities[] = {
    {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&gt;", 4, '>'}, {"&lt;", 4, '<'},
    {"&nbsp;", 6, ' '}, {"&quot;", 6, '"'}, {"&middot;", 8, 0},
};

// The entity reference at data[i] of n bytes, or none.
inline const PageEntity *pageEntityAt(const char *data, qsizetype n, qsizetype i)
{
    for (const PageEntity &e : pageEntities)
        if (i + e.length <= n && std::memcmp(data + i, e.text, size_t(e.length)) == 0)
            return &e;
    return nullptr;
}

// The bytes of one 64-byte block of a page, a bit each (bit k: byte k): word characters, '<',
// '>' and '&'.
struct PageBlock
{
    quint64 word = 0;
    quint64 open = 0;
    quint64 close = 0;
    quint64 amp = 0;
};

// What the splitter keeps between pages: a page's bytes lower-cased (ASCII letters), padded, and
// its blocks.
struct PageScratch
{
    std::vector<char> lower;
    std::vector<PageBlock> blocks;
};

// Classifies the n bytes at `in` into (n + 63) / 64 blocks and writes them to `lower` with ASCII
// upper-case letters made lower-case; the bytes of the last block past the page read as NUL.
// Runs with the widest vectors the processor has.
void classifyPage(const char *in, qsizetype n, char *lower, PageBlock *blocks);
// The same with one way of the processor's, for tests: false (writing nothing) when it has not
// that way.
enum class PageClassifier { Bytes, Sse2, Avx2 };
bool classifyPageWith(PageClassifier kind, const char *in, qsizetype n, char *lower, PageBlock *blocks);

// The bits of the block inside tags, '<' and '>' included: a tag runs from a '<' outside a tag
// to the next '>'. `inTag` carries a tag on from the block before and on to the next.
inline quint64 pageTagBits(quint64 open, quint64 close, bool &inTag)
{
    if (!inTag && !open)
        return 0;
    quint64 bits = 0;
    int from = 0; // bits below it are settled
    for (;;) {
        const quint64 ahead = ~quint64(0) << from;
        if (inTag) {
            const quint64 c = close & ahead;
            if (!c)
                return bits | ahead;
            const int at = __builtin_ctzll(c);
            bits |= ahead & (at == 63 ? ~quint64(0) : (quint64(2) << at) - 1);
            inTag = false;
            if (at == 63)
                return bits;
            from = at + 1;
        } else {
            const quint64 o = open & ahead;
            if (!o)
                return bits;
            from = __builtin_ctzll(o);
            inTag = true;
        }
    }
}

// A word from `i` on that holds an '&', taken one character at a time with the entity
// references read as their characters; the word is handed over unless empty. Returns where the
// scan goes on.
template<typename Sink>
qsizetype scanEntityWord(const char *const data, const qsizetype n, qsizetype i, std::string &word, Sink &sink)
{
    word.clear();
    while (i < n) {
        char c = data[i];
        qsizetype step = 1;
        if (c == '&') {
            if (const PageEntity *e = pageEntityAt(data, n, i)) {
                c = e->stands;
                step = e->length;
            }
        }
        if (c == 0 || !isPageWordChar(c)) {
            // An entity that ends the word is consumed; a plain character is looked at again.
            if (step > 1)
                i += step;
            break;
        }
        word.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        i += step;
    }
    if (!word.empty()) {
        const size_t length = word.size();
        word.append(pagePadding, '\0');
        sink(QByteArrayView(word.data(), qsizetype(length)));
    }
    return i;
}

// The words of a page outside its tags, lower-cased, in text order, each as Latin-1 bytes valid
// only during the call of sink(QByteArrayView), with at least pagePadding readable bytes after
// it. The page is classified in blocks of 64 bytes: their word characters outside tags make
// runs, which are the words, unless a run holds an '&' (an entity reference may stand for a
// character that ends or continues the word): such a word is read a character at a time.
template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, PageScratch &scratch, Sink &&sink)
{
    if (n <= 0)
        return;
    const qsizetype blocks = (n + 63) / 64;
    if (scratch.lower.size() < size_t(blocks * 64 + qsizetype(pagePadding)))
        scratch.lower.resize(size_t(blocks * 64 + qsizetype(pagePadding)));
    if (scratch.blocks.size() < size_t(blocks))
        scratch.blocks.resize(size_t(blocks));
    const char *const lower = scratch.lower.data();
    classifyPage(data, n, scratch.lower.data(), scratch.blocks.data());
    const PageBlock *const block = scratch.blocks.data();

    std::string entityWord;
    bool inTag = false;
    quint64 carry = 0;      // whether the block before ended in a run
    qsizetype run = -1;     // where the open run starts
    bool runHasAmp = false; // whether it holds an '&'
    qsizetype resume = 0;   // runs that start before it were read with an entity word
    const auto take = [&](qsizetype from, qsizetype to, bool amp) {
        if (from < resume) [[unlikely]]
            return;
        if (amp) [[unlikely]]
            resume = scanEntityWord(data, n, from, entityWord, sink);
        else
            sink(QByteArrayView(lower + from, to - from));
    };
    for (qsizetype b = 0; b < blocks; ++b) {
        const PageBlock &k = block[b];
        const quint64 words = k.word & ~pageTagBits(k.open, k.close, inTag);
        const quint64 amp = k.amp & words;
        quint64 edges = words ^ ((words << 1) | carry);
        carry = words >> 63;
        if (!edges) {
            runHasAmp = runHasAmp || amp;
            continue;
        }
        const qsizetype base = b * 64;
        if (run >= 0) {
            // The run from the blocks before ends at the first edge.
            const int end = __builtin_ctzll(edges);
            edges &= edges - 1;
            take(run, base + end, runHasAmp || (amp & ((quint64(1) << end) - 1)));
            run = -1;
        }
        // Then the edges go in pairs, a start and an end, but for a run that goes on.
        while (edges) {
            const int start = __builtin_ctzll(edges);
            edges &= edges - 1;
            if (!edges) {
                run = base + start;
                runHasAmp = (amp >> start) != 0;
                break;
            }
            const int end = __builtin_ctzll(edges);
            edges &= edges - 1;
            take(base + start, base + end, ((amp & ((quint64(1) << end) - 1)) >> start) != 0);
        }
    }
    if (run >= 0)
        take(run, n, runHasAmp);
}

template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, Sink &&sink)
{
    PageScratch scratch;
    scanPageWords(data, n, scratch, sink);
}

} // namespace HelpText
