#include "ide/help/model/HelpText.h"

#include "foundation/Release.h"
#include "foundation/TextUtils.h"

#include <QRegularExpression>

#include <array>
#include <cstring>
#include <string>

namespace HelpText {

namespace {

struct Head
{
    const char *text;
    bool platform; // compares the platform name, else the product name
    bool negated;  // the section is kept when the list does not hold the value
};

// Longest heads first is not needed: the head must equal the text before "(" exactly.
constexpr Head heads[] = {
    {"#htmlif ide=", false, false},
    {"#htmlif ", false, false},
    {"#htmlif platform=", true, false},
    {"#htmlifnot ide=", false, true},
    {"#htmlifnot ", false, true},
    {"#htmlifnot platform=", true, true},
};

} // namespace

void preprocess(QString &text, const QString &productIn, const QString &platformIn)
{
    const QString product = productIn.isNull() ? QString::fromLatin1(Get_OMBREL_NAME()) : productIn;
    const QString platform = platformIn.isNull() ? QString::fromLatin1(Get_PLATFORM()) : platformIn;
    static const QString marker = QStringLiteral("#htmlif");
    static const QString endMarker = QStringLiteral("#endhtmlif");
    qsizetype scan = 0;
    for (;;) {
        const qsizetype p = text.indexOf(marker, scan);
        if (p < 0)
            return;
        scan = p + 7;
        const qsizetype open = text.indexOf(QLatin1Char('('), p);
        if (open < 0)
            continue;
        const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            continue;
        const QStringView head = QStringView(text).mid(p, open - p);
        const Head *found = nullptr;
        for (const Head &h : heads)
            if (head == QLatin1String(h.text))
                found = &h;
        if (!found)
            continue;
        const QStringList values = text.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const bool listed = values.contains(found->platform ? platform : product);
        if (listed != found->negated)
            continue;
        const qsizetype e = text.indexOf(endMarker, p);
        if (e < 0)
            return;
        for (qsizetype i = p; i <= e + 9; ++i)
            text[i] = QLatin1Char(' ');
        scan = e;
    }
}

namespace {

// Which bytes are word characters: ASCII letters and digits and ! # $ % & - / @ \ _.
constexpr std::array<bool, 256> wordChars = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = true;
    for (char c : {'!', '#', '$', '%', '&', '-', '/', '@', '\\', '_'})
        table[size_t(uchar(c))] = true;
    return table;
}();

inline bool wordChar(char c)
{
    return wordChars[uchar(c)];
}

} // namespace

bool isWordChar(char c)
{
    return wordChar(c);
}

QStringList getWordList(const QByteArray &text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool w = i < text.size() && isWordChar(text.at(i));
        if (w && start < 0)
            start = i;
        else if (!w && start >= 0) {
            words.append(QString::fromLatin1(text.constData() + start, i - start));
            start = -1;
        }
    }
    return words;
}

QString stripMarkUp(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString t = text;
    t.remove(tag);
    return xmlUnescapeEntities(t);
}

QString normalizeTitle(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char('.') || text.at(i).isDigit() || text.at(i).isSpace()))
        ++i;
    return text.mid(i);
}

namespace {

struct Entity
{
    const char *text;
    char stands; // the character it stands for; 0: a character that is not a word character
};

constexpr Entity entities[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'},
    {"&nbsp;", ' '}, {"&quot;", '"'}, {"&middot;", 0},
};

// The entity reference at i, or none.
const Entity *entityAt(const QByteArray &text, qsizetype i)
{
    for (const Entity &e : entities) {
        const qsizetype n = qsizetype(qstrlen(e.text));
        if (i + n <= text.size() && qstrncmp(text.constData() + i, e.text, size_t(n)) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace

void forEachPageWordBytes(const QByteArray &text, const std::function<void(QByteArrayView)> &sink)
{
    const qsizetype n = text.size();
    const char *const data = text.constData();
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
            else if (wordChar(c))
                break;
            ++i;
        }
        if (i >= n)
            return;
        // Most words are lower-case letters and digits only: those are handed over in place.
        const qsizetype start = i;
        while (i < n && wordChar(data[i]) && data[i] != '&' && !(data[i] >= 'A' && data[i] <= 'Z'))
            ++i;
        if (i >= n || !wordChar(data[i])) {
            sink(QByteArrayView(data + start, i - start));
            inTag = false;
            continue;
        }
        word.assign(data + start, size_t(i - start));
        while (i < n) {
            char c = data[i];
            qsizetype step = 1;
            if (c == '&') {
                if (const Entity *e = entityAt(text, i)) {
                    c = e->stands;
                    step = qsizetype(qstrlen(e->text));
                }
            }
            if (c == 0 || !wordChar(c)) {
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

void forEachPageWord(const QByteArray &text, const std::function<void(const QString &)> &sink)
{
    forEachPageWordBytes(text, [&sink](QByteArrayView word) { sink(QString::fromLatin1(word)); });
}

} // namespace HelpText
