/*
 * Turns the bytes of a page into a lower-cased copy and, for every 64 bytes, a PageBlock of bit
 * masks in which bit k describes byte k of that block. The work is done by one of three
 * classifiers, AVX2, SSE2 or plain bytes, of which classifyPage picks the widest the processor can
 * run, once per process. All write whole blocks, so a page of 100 bytes fills 2 blocks and 128
 * bytes of the lower-cased buffer, and the caller must provide that room.
 */
#include "ide/help/model/HelpPageWords.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define DRAVO_HELP_X86 1
#endif

namespace HelpText {

namespace {

// One block from 64 readable bytes, a byte at a time.
void classifyBlockBytes(const char *in, char *out, PageBlock &b)
{
    // The masks are built by OR, so bits left from an earlier use of the block have to go first.
    b = PageBlock{};
    for (int k = 0; k < 64; ++k) {
        const char c = in[k];
        out[k] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        const quint64 bit = quint64(1) << k;
        if (isPageWordChar(c))
            b.word |= bit;
        if (c == '<')
            b.open |= bit;
        if (c == '>')
            b.close |= bit;
        if (c == '&')
            b.amp |= bit;
        // Setting 0x20 maps 'S' (0x53) onto 's' (0x73), and no other byte lands there, so one
        // compare finds both cases.
        if ((c | 0x20) == 's')
            b.ess |= bit;
    }
}

// Runs a block classifier over the page. An empty page writes nothing, and a length that is a
// multiple of 64 has no tail block.
template<typename Block>
void classifyWith(Block classify, const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    const qsizetype whole = n / 64;
    for (qsizetype b = 0; b < whole; ++b)
        classify(in + 64 * b, lower + 64 * b, blocks[b]);
    if (n % 64) {
        // The last block: the bytes past the page read as NUL, which is no word character.
        char tail[64] = {};
        // Going through the copy keeps the classifier, which loads 64 bytes at a time, from
        // reading beyond the end of the input.
        std::memcpy(tail, in + 64 * whole, size_t(n % 64));
        classify(tail, lower + 64 * whole, blocks[whole]);
    }
}

#if defined(DRAVO_HELP_X86)

// Unsigned ranges through signed compares: x is in [lo, lo + n) when x + (0x80 - lo), read as
// signed, is below -128 + n.
__m128i inRange(__m128i v, char lo, int n)
{
    // For 'A' and 26 the addend is 0x3F: 'A' becomes -128 and 'Z' -103, both below the limit of
    // -102, while '[' becomes -102 and falls out. Lower bytes wrap round to larger values and fall
    // out too.
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(0x80 - lo))), _mm_set1_epi8(char(-128 + n)));
}

// The word characters are spelled out here, while the other two classifiers take them from
// isPageWordChar and pageWordChars. A change to that set has to be repeated here, or the result
// depends on the processor.
void classifyBlockSse2(const char *in, char *out, PageBlock &b)
{
    const __m128i caseBit = _mm_set1_epi8(0x20);
    quint64 word = 0, open = 0, close = 0, amp = 0, ess = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * k));
        const __m128i lower = _mm_or_si128(v, _mm_and_si128(inRange(v, 'A', 26), caseBit));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * k), lower);
        // Letters are tested on the lower-cased bytes, so one range covers both cases.
        __m128i w = _mm_or_si128(inRange(lower, 'a', 26), inRange(v, '0', 10));
        w = _mm_or_si128(w, inRange(v, '#', 4)); // # $ % &
        w = _mm_or_si128(w, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('!')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        w = _mm_or_si128(w, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_set1_epi8('@'))));
        w = _mm_or_si128(w, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('_'))));
        // Each 16-byte step yields 16 mask bits, which go to their place in the 64-bit mask: byte
        // 3 of step k = 2 is bit 35.
        const int shift = 16 * k;
        word |= quint64(quint32(_mm_movemask_epi8(w))) << shift;
        open |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<'))))) << shift;
        close |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('>'))))) << shift;
        amp |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('&'))))) << shift;
        ess |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, caseBit), _mm_set1_epi8('s'))))) << shift;
    }
    b.word = word;
    b.open = open;
    b.close = close;
    b.amp = amp;
    b.ess = ess;
}

// The word characters by nibbles: a byte is one when the bit of its high nibble (2 to 7, bit 0 to
// 5) is set in the entry of its low nibble. Word characters are all in 0x21..0x7A.
struct NibbleTables
{
    // Aligned to 32 bytes because classifyPageAvx2 reads both tables with the aligned load, which
    // faults on other addresses.
    alignas(32) unsigned char low[32];
    alignas(32) unsigned char high[32];
};
constexpr NibbleTables nibbleTables = [] {
    NibbleTables t{};
    for (int h = 2; h <= 7; ++h)
        for (int l = 0; l < 16; ++l) {
            // Each table holds its 16 entries twice, since the AVX2 shuffle looks up each 128-bit
            // half separately. Example: 'a' is 0x61, so high[6] is 16 and low[1] has that bit set.
            // High nibbles 0, 1 and 8 to 15 keep a zero entry, so control characters and bytes
            // from 0x80 up never match.
            t.high[h] = t.high[16 + h] = static_cast<unsigned char>(1 << (h - 2));
            if (pageWordChars[size_t(16 * h + l)])
                t.low[l] = t.low[16 + l] = static_cast<unsigned char>(t.low[l] | (1 << (h - 2)));
        }
    return t;
}();

// The constants live in the caller's registers; a lambda would not inherit the target.
struct Avx2Constants
{
    __m256i lowTable, highTable, nibble, zero, caseBit, upperShift, upperLimit, lt, gt, ampersand, ess;
};

// Needs a processor with AVX2; classifierOf checks for it before handing out the function that
// calls this one.
__attribute__((target("avx2"))) inline void classifyBlockAvx2(const Avx2Constants &c, const char *in, char *out, PageBlock &b)
{
    quint64 masks[5] = {};
    for (int k = 0; k < 2; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32 * k));
        // The same shifted signed compare as inRange, with the operands swapped because AVX2
        // offers only greater-than.
        const __m256i upper = _mm256_cmpgt_epi8(c.upperLimit, _mm256_add_epi8(v, c.upperShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32 * k), _mm256_or_si256(v, _mm256_and_si256(upper, c.caseBit)));
        const __m256i l = _mm256_shuffle_epi8(c.lowTable, _mm256_and_si256(v, c.nibble));
        // There is no shift of single bytes, so the 16-bit shift drags in bits of the neighbouring
        // byte, and the nibble mask removes them.
        const __m256i h = _mm256_shuffle_epi8(c.highTable, _mm256_and_si256(_mm256_srli_epi16(v, 4), c.nibble));
        const __m256i notWord = _mm256_cmpeq_epi8(_mm256_and_si256(l, h), c.zero);
        const int shift = 32 * k;
        // The inversion must happen at 32 bits: done after widening, it would also set the upper
        // half of the mask. The cast to unsigned likewise keeps a set bit 31 from being extended
        // into the upper half.
        masks[0] |= quint64(~quint32(_mm256_movemask_epi8(notWord))) << shift;
        masks[1] |= quint64(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c.lt)))) << shift;
        masks[2] |= quint64(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c.gt)))) << shift;
        masks[3] |= quint64(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c.ampersand)))) << shift;
        masks[4] |= quint64(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(v, c.caseBit), c.ess)))) << shift;
    }
    b.word = masks[0];
    b.open = masks[1];
    b.close = masks[2];
    b.amp = masks[3];
    b.ess = masks[4];
}

// Repeats the loop of classifyWith, because a function without the avx2 target cannot inline the
// block step. The constants are loaded once for the whole page.
__attribute__((target("avx2"))) void classifyPageAvx2(const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    const Avx2Constants c{_mm256_load_si256(reinterpret_cast<const __m256i *>(nibbleTables.low)),
                          _mm256_load_si256(reinterpret_cast<const __m256i *>(nibbleTables.high)),
                          _mm256_set1_epi8(0x0F),
                          _mm256_setzero_si256(),
                          _mm256_set1_epi8(0x20),
                          _mm256_set1_epi8(char(0x80 - 'A')),
                          _mm256_set1_epi8(char(-128 + 26)),
                          _mm256_set1_epi8('<'),
                          _mm256_set1_epi8('>'),
                          _mm256_set1_epi8('&'),
                          _mm256_set1_epi8('s')};
    const qsizetype whole = n / 64;
    for (qsizetype b = 0; b < whole; ++b)
        classifyBlockAvx2(c, in + 64 * b, lower + 64 * b, blocks[b]);
    if (n % 64) {
        char tail[64] = {};
        std::memcpy(tail, in + 64 * whole, size_t(n % 64));
        classifyBlockAvx2(c, tail, lower + 64 * whole, blocks[whole]);
    }
}

void classifyPageSse2(const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    classifyWith(classifyBlockSse2, in, n, lower, blocks);
}

#endif

void classifyPageBytes(const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    classifyWith(classifyBlockBytes, in, n, lower, blocks);
}

using Classifier = void (*)(const char *, qsizetype, char *, PageBlock *);

// The classifier of that kind, or null when this build or this processor cannot run it. SSE2 needs
// no check at run time, being part of every x86-64 processor.
Classifier classifierOf(PageClassifier kind)
{
    switch (kind) {
    case PageClassifier::Bytes:
        return classifyPageBytes;
    case PageClassifier::Sse2:
#if defined(DRAVO_HELP_X86)
        return classifyPageSse2;
#else
        return nullptr;
#endif
    case PageClassifier::Avx2:
#if defined(DRAVO_HELP_X86)
        // The processor data must be set up before the query if this runs during static
        // initialisation; repeating the call is harmless.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? classifyPageAvx2 : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

// Tries the widest first and falls back to the byte version, so the result is never null.
Classifier pickClassifier()
{
    for (PageClassifier kind : {PageClassifier::Avx2, PageClassifier::Sse2})
        if (Classifier c = classifierOf(kind))
            return c;
    return classifyPageBytes;
}

} // namespace

void classifyPage(const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    // Chosen on the first call; the language makes this initialisation safe when several threads
    // arrive at once.
    static const Classifier classifier = pickClassifier();
    classifier(in, n, lower, blocks);
}

// Runs exactly the named classifier. When it is not available, the result is false and the output
// buffers stay untouched.
bool classifyPageWith(PageClassifier kind, const char *in, qsizetype n, char *lower, PageBlock *blocks)
{
    const Classifier c = classifierOf(kind);
    if (c)
        c(in, n, lower, blocks);
    return c != nullptr;
}

} // namespace HelpText
