// The word splitter of help pages, inline for the index builder: it hands every word of a page
// to a sink without a call through std::function a word.
#pragma once

#include <QByteArrayView>

#include <array>
#include <cstring>
#include <string>

namespace HelpText {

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

// How the splitter takes each byte: 0 no word character, 1 a word character kept as it is,
// 2 an upper-case letter, 3 '&' (an entity reference may start), 4 '<' (a tag starts).
inline constexpr std::array<unsigned char, 256> pageByteKinds = [] {
    std::array<unsigned char, 256> table{};
    for (size_t c = 0; c < 256; ++c)
        table[c] = pageWordChars[c] ? 1 : 0;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] = 2;
    table[size_t('&')] = 3;
    table[size_t('<')] = 4;
    return table;
}();

// The words of a page outside its tags, lower-cased, in text order, each as Latin-1 bytes valid
// only during the call of sink(QByteArrayView).
template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, Sink &&sink)
{
    const auto kind = [data](qsizetype at) { return pageByteKinds[static_cast<unsigned char>(data[at])]; };
    qsizetype i = 0;
    std::string word;
    while (i < n) {
        // Skip to a word character outside a tag; past a tag, straight to its '>'.
        unsigned char k = 0;
        while (i < n && (k = kind(i)) == 0)
            ++i;
        if (i >= n)
            return;
        if (k == 4) {
            const void *close = std::memchr(data + i + 1, '>', size_t(n - i - 1));
            if (!close)
                return;
            i = static_cast<const char *>(close) - data + 1;
            continue;
        }
        // Most words are lower-case letters and digits only: those are handed over in place.
        const qsizetype start = i;
        while (i < n && kind(i) == 1)
            ++i;
        if (i >= n || kind(i) == 0 || kind(i) == 4) {
            sink(QByteArrayView(data + start, i - start));
            continue;
        }
        word.assign(data + start, size_t(i - start));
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
                // An entity that ends the word is consumed; a plain character is looked at
                // again by the skipping loop.
                if (step > 1)
                    i += step;
                break;
            }
            word.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
            i += step;
        }
        if (!word.empty())
            sink(QByteArrayView(word.data(), qsizetype(word.size())));
    }
}

} // namespace HelpText
