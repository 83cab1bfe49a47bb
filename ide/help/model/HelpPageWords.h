// The word splitter of help pages, inline for the index builder: it hands every word of a page
// to a sink without a call through std::function a word.
#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <type_traits>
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
    // Most '&' of a page begin none of them (as the numeric references): their second letter
    // tells.
    if (i + 1 >= n)
        return nullptr;
    switch (data[i + 1]) {
    case 'a': case 'g': case 'l': case 'n': case 'q': case 'm':
        break;
    default:
        return nullptr;
    }
    for (const PageEntity &e : pageEntities)
        if (i + e.length <= n && std::memcmp(data + i, e.text, size_t(e.length)) == 0)
            return &e;
    return nullptr;
}

// The bytes of one 64-byte block of a page, a bit each (bit k: byte k): word characters, '<',
// '>', '&', and 's' or 'S' (which may follow the '<' of a style or script element).
struct PageBlock
{
    quint64 word = 0;
    quint64 open = 0;
    quint64 close = 0;
    quint64 amp = 0;
    quint64 ess = 0;
};

// What the splitter keeps between pages: a page's bytes lower-cased (ASCII letters), padded, at
// their places on the page, and the blocks of the part being classified.
struct PageScratch
{
    std::vector<char> lower;
    std::vector<PageBlock> blocks;
    std::string entityWord;
};

// The blocks classified at a time: the part of a page after a segment its reader took over
// (PageRangeReader::segment) is classified from there, so that little is classified in vain.
inline constexpr qsizetype pageChunkBlocks = 32;

// Classifies the n bytes at `in` into (n + 63) / 64 blocks and writes them to `lower` with ASCII
// upper-case letters made lower-case; the bytes of the last block past the page read as NUL.
// Runs with the widest vectors the processor has.
void classifyPage(const char *in, qsizetype n, char *lower, PageBlock *blocks);
// The same with one way of the processor's, for tests: false (writing nothing) when it has not
// that way.
enum class PageClassifier { Bytes, Sse2, Avx2 };
bool classifyPageWith(PageClassifier kind, const char *in, qsizetype n, char *lower, PageBlock *blocks);

// Bit k: the parity of the bits 0 to k.
inline quint64 prefixParity(quint64 x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The bits of the block inside tags, '<' and '>' included: a tag runs from a '<' outside a tag
// to the next '>'. `inTag` carries a tag on from the block before and on to the next.
inline quint64 pageTagBits(quint64 open, quint64 close, bool &inTag)
{
    // Where every '<' comes outside a tag and every '>' inside one, as in nearly every block,
    // the bytes after an odd number of them (counting a tag carried on as one) lie in a tag.
    const quint64 odd = prefixParity(open | close) ^ (inTag ? ~quint64(0) : 0);
    if (!((open & ~odd) | (close & odd))) [[likely]] {
        inTag = odd >> 63;
        return odd | close;
    }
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
qsizetype scanEntityWord(const char *const data, const qsizetype n, qsizetype i, std::string &word, const Sink &sink)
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

// The bits of a block from `from` up to `to` (0 <= from <= to <= 64).
inline quint64 pageBitsBetween(int from, int to)
{
    const quint64 upTo = to == 64 ? ~quint64(0) : (quint64(1) << to) - 1;
    return upTo & ~((quint64(1) << from) - 1);
}

// The words of the bytes from `from` up to `to` of a page of n bytes, outside its tags,
// lower-cased, in text order: reader.word(text, length) for each, with the text in
// scratch.lower (valid until the scratch is used for another page), or reader.entityWord(text,
// length) for a word read with its entity references (valid only during the call), each text
// with at least pagePadding readable bytes after it. `inTag` tells whether the range starts
// inside a tag; returns whether it ends inside one. The bytes are classified in blocks of 64: their
// word characters outside tags make runs, which are the words, unless a run holds an '&' (an
// entity reference may stand for a character that ends or continues the word): such a word is
// read a character at a time.
//
// The reader (a PageRangeReader) may also want
// - every '<' of the range (Reader::wantsOpens): reader.opens(base, bits) with bit k for the
//   byte at base + k, in text order;
// - to take over segments (Reader::wantsSegments): at each '<' that starts a tag and is followed
//   by 's' or 'S', once every word and '<' before it was handed over, reader.segment(at, inTag)
//   may return where a segment it read itself ends (0: none), setting whether that end lies
//   inside a tag. The range goes on from there with neither the segment's words nor its '<'
//   handed over. A tag start ends any run, and so does a segment that ends in a '>', so the
//   words around the segment are the same as when it is read through.
//
// scratch.lower must hold to + 64 + pagePadding bytes.
template<typename Reader>
bool scanPageRange(const char *const data, const qsizetype from, const qsizetype to, bool inTag, PageScratch &scratch,
                   Reader &reader)
{
    if (scratch.blocks.size() < size_t(pageChunkBlocks))
        scratch.blocks.resize(size_t(pageChunkBlocks));
    qsizetype run = -1;     // where the open run starts
    bool runHasAmp = false; // whether it holds an '&'
    qsizetype resume = from; // runs that start before it were read with an entity word
    quint64 carry = 0;      // whether the block before ended in a run
    const auto entityWord = [&reader](QByteArrayView w) { reader.entityWord(w.data(), size_t(w.size())); };
    const auto take = [&](qsizetype start, qsizetype end, bool amp) __attribute__((always_inline)) {
        if (start < resume) [[unlikely]]
            return;
        if (amp) [[unlikely]] {
            // A run whose '&' begin no entity reference is the word as it stands; one whose first
            // reference stands for a character that ends words is the word up to it.
            const PageEntity *entity = nullptr;
            qsizetype i = start;
            for (; i < end; ++i)
                if (data[i] == '&' && (entity = pageEntityAt(data, to, i)))
                    break;
            if (entity) {
                if (entity->stands && isPageWordChar(entity->stands)) {
                    resume = scanEntityWord(data, to, start, scratch.entityWord, entityWord);
                    return;
                }
                resume = i + entity->length;
                end = i;
                if (end == start)
                    return;
            }
        }
        reader.word(scratch.lower.data() + start, size_t(end - start));
    };
    // The runs of the word bits of a block at `base`; `carryIn`: a run goes on into bit 0.
    const auto runs = [&](qsizetype base, quint64 words, quint64 amp, quint64 carryIn) __attribute__((always_inline)) {
        quint64 edges = words ^ ((words << 1) | carryIn);
        if (!edges) {
            runHasAmp = runHasAmp || amp;
            return;
        }
        if (run >= 0) {
            // The run from the blocks before ends at the first edge.
            const int end = __builtin_ctzll(edges);
            edges &= edges - 1;
            take(run, base + end, runHasAmp || (amp & ((quint64(1) << end) - 1)));
            run = -1;
        }
        // Then the edges go in pairs, a start and an end, but for a run that goes on. Most
        // blocks hold no '&' in their words: their runs are taken without looking for one.
        if (!amp) [[likely]] {
            while (edges) {
                const int start = __builtin_ctzll(edges);
                edges &= edges - 1;
                if (!edges) {
                    run = base + start;
                    runHasAmp = false;
                    break;
                }
                const int end = __builtin_ctzll(edges);
                edges &= edges - 1;
                take(base + start, base + end, false);
            }
            return;
        }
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
    };

    qsizetype base = from; // where the part being classified starts
    while (base < to) {
        const qsizetype chunkEnd = std::min(to, base + 64 * pageChunkBlocks);
        classifyPage(data + base, chunkEnd - base, scratch.lower.data() + base, scratch.blocks.data());
        const qsizetype blocks = (chunkEnd - base + 63) / 64;
        qsizetype next = chunkEnd;
        for (qsizetype b = 0; b < blocks; ++b) {
            const PageBlock &k = scratch.blocks[size_t(b)];
            const qsizetype at = base + 64 * b;
            const bool before = inTag;
            const quint64 tags = pageTagBits(k.open, k.close, inTag);
            const quint64 words = k.word & ~tags;
            const quint64 amp = k.amp & words;
            int done = 0;           // the bits below it are handed over
            quint64 carryIn = carry; // a run from the block before, until it is handed over
            if constexpr (Reader::wantsSegments) {
                // The '<' that start a tag (the byte before lies outside a tag, or ends one) and
                // are followed by 's' or 'S' (the last one's next byte is in the next block).
                quint64 starts = k.open & ~(((tags & ~k.close) << 1) | quint64(before)) & ((k.ess >> 1) | (quint64(1) << 63));
                bool jumped = false;
                while (starts) {
                    const int s = __builtin_ctzll(starts);
                    starts &= starts - 1;
                    const qsizetype lt = at + s;
                    if (lt + 1 >= to || (data[lt + 1] | 0x20) != 's')
                        continue;
                    const quint64 part = pageBitsBetween(done, s);
                    runs(at, words & part, amp & part, carryIn);
                    carryIn = 0;
                    if constexpr (Reader::wantsOpens)
                        reader.opens(at, k.open & part);
                    done = s;
                    bool endInTag = false;
                    const qsizetype end = reader.segment(lt, endInTag);
                    if (end > lt) {
                        // A tag start ended any run; on after the segment with fresh blocks.
                        inTag = endInTag;
                        carry = 0;
                        run = -1;
                        runHasAmp = false;
                        next = end;
                        jumped = true;
                        break;
                    }
                }
                if (jumped)
                    break;
            }
            const quint64 part = pageBitsBetween(done, 64);
            runs(at, words & part, amp & part, carryIn);
            if constexpr (Reader::wantsOpens)
                reader.opens(at, k.open & part);
            carry = words >> 63;
        }
        base = next;
    }
    if (run >= 0)
        take(run, to, runHasAmp);
    return inTag;
}

// The reader of scanPageWords: the words only.
template<typename Sink>
struct PageWordReader
{
    static constexpr bool wantsOpens = false;
    static constexpr bool wantsSegments = false;
    Sink &sink;
    void word(const char *text, size_t length) { sink(QByteArrayView(text, qsizetype(length))); }
    void entityWord(const char *text, size_t length) { sink(QByteArrayView(text, qsizetype(length))); }
    void opens(qsizetype, quint64) {}
    qsizetype segment(qsizetype, bool &) { return 0; }
};

// Makes room in the scratch for a page of n bytes.
inline void preparePageScratch(PageScratch &scratch, qsizetype n)
{
    const size_t need = size_t(n) + 64 + pagePadding;
    if (scratch.lower.size() < need)
        scratch.lower.resize(need);
}

// The words of a page outside its tags, lower-cased, in text order, each as Latin-1 bytes valid
// only during the call of sink(QByteArrayView), with at least pagePadding readable bytes after
// it (scanPageRange over the whole page).
template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, PageScratch &scratch, Sink &&sink)
{
    if (n <= 0)
        return;
    preparePageScratch(scratch, n);
    PageWordReader<std::remove_reference_t<Sink>> reader{sink};
    scanPageRange(data, 0, n, false, scratch, reader);
}

template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, Sink &&sink)
{
    PageScratch scratch;
    scanPageWords(data, n, scratch, sink);
}

} // namespace HelpText
