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

// The words of a page outside its tags, lower-cased, in text order, each as Latin-1 bytes valid
// only during the call of sink(QByteArrayView).
template<typename Sink>
void scanPageWords(const char *const data, const qsizetype n, Sink &&sink)
{
    qsizetype i = 0;
    bool inTag = false;
    std::string word;
    while (i < n) {
        // Skip to a word character outside a tag; inside one, straight to its '>'.
        while (i < n) {
            if (inTag) {
                const void *close = std::memchr(data + i, '>', size_t(n - i));
                if (!close)
                    return;
                i = static_cast<const char *>(close) - data + 1;
                inTag = false;
                continue;
            }
            const char c = data[i];
            if (c == '<')
                inTag = true;
            else if (isPageWordChar(c))
                break;
            ++i;
        }
        if (i >= n)
            return;
        // Most words are lower-case letters and digits only: those are handed over in place.
        const qsizetype start = i;
        while (i < n && isPageWordChar(data[i]) && data[i] != '&' && !(data[i] >= 'A' && data[i] <= 'Z'))
            ++i;
        if (i >= n || !isPageWordChar(data[i])) {
            sink(QByteArrayView(data + start, i - start));
            inTag = false;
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
        // The tag state starts again from the character at the resume position.
        inTag = false;
    }
}

} // namespace HelpText
