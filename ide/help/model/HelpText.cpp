/*
 * Blanks the page sections whose #htmlif or #htmlifnot condition fails, splits text into words,
 * and strips titles of tags, entities and leading numbers. One template scans the directives for
 * both QString and Latin-1 byte pages, with small overload pairs below it hiding the difference
 * between the two. Dropped sections are overwritten with spaces and not cut out, so the page keeps
 * its length and offsets into it stay valid. Nothing is remembered between calls.
 */
#include "ide/help/model/HelpText.h"

#include "ide/help/model/HelpPageWords.h"

#include "foundation/Release.h"
#include "foundation/TextUtils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace HelpText {

namespace {

struct Head
{
    // Everything from '#' up to "(", including the final blank or '='.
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

namespace {

// The page as QString or as Latin-1 bytes: the same positions, the same characters.
qsizetype find(const QString &text, const char *what, qsizetype from)
{
    return text.indexOf(QLatin1String(what), from);
}

// Pages are long and seldom hold a directive: memchr for the first byte goes fastest.
qsizetype find(const QByteArray &text, const char *what, qsizetype from)
{
    const char *const d = text.constData();
    const qsizetype n = text.size();
    const qsizetype m = qsizetype(std::strlen(what));
    for (qsizetype i = from; i >= 0 && i + m <= n; ++i) {
        // The count covers just the places where a whole match still fits: with n = 10, m = 7 and
        // i = 0 it is 4, the starts 0 to 3. The loop condition keeps it above zero.
        const void *hit = std::memchr(d + i, what[0], size_t(n - m + 1 - i));
        if (!hit)
            return -1;
        i = static_cast<const char *>(hit) - d;
        if (std::memcmp(d + i, what, size_t(m)) == 0)
            return i;
    }
    return -1;
}

bool equals(const QString &text, qsizetype at, qsizetype n, const char *what)
{
    return QStringView(text).mid(at, n) == QLatin1String(what);
}

bool equals(const QByteArray &text, qsizetype at, qsizetype n, const char *what)
{
    // Unlike mid in the QString overload, sliced does not clamp, so the range must lie within the
    // text.
    return QByteArrayView(text).sliced(at, n) == QByteArrayView(what);
}

QString toText(const QString &text, qsizetype at, qsizetype n)
{
    return text.mid(at, n);
}

QString toText(const QByteArray &text, qsizetype at, qsizetype n)
{
    return QString::fromLatin1(QByteArrayView(text).sliced(at, n));
}

void blank(QString &text, qsizetype from, qsizetype to)
{
    QChar *d = text.data();
    std::fill(d + from, d + to, QLatin1Char(' '));
}

void blank(QByteArray &text, qsizetype from, qsizetype to)
{
    char *d = text.data();
    std::fill(d + from, d + to, ' ');
}

// Head, list and end marker are each found by plain search from the directive on, and the section
// ends at the first "#endhtmlif". For a section that is kept, the directive and its marker stay in
// the text.
template<typename Text>
void preprocessText(Text &text, const QString &productIn, const QString &platformIn)
{
    qsizetype scan = 0;
    for (;;) {
        const qsizetype p = find(text, "#htmlif", scan);
        if (p < 0)
            return;
        // Stepping over the 7 characters of "#htmlif" first lets every continue below make
        // progress, and directives inside a kept section still get their turn.
        scan = p + 7;
        const qsizetype open = find(text, "(", p);
        if (open < 0)
            continue;
        const qsizetype close = find(text, ")", open + 1);
        if (close < 0)
            continue;
        const Head *found = nullptr;
        for (const Head &h : heads)
            if (equals(text, p, open - p, h.text))
                found = &h;
        if (!found)
            continue;
        // Items are compared exactly, blanks and case included. An empty list holds nothing, so it
        // drops an #htmlif section and keeps an #htmlifnot one.
        const QStringList values = toText(text, open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Only a null name selects the built-in one; an empty but non-null name is used as given
        // and matches no item, since empty items are skipped.
        const QString product = productIn.isNull() ? QString::fromLatin1(Get_OMBREL_NAME()) : productIn;
        const QString platform = platformIn.isNull() ? QString::fromLatin1(Get_PLATFORM()) : platformIn;
        const bool listed = values.contains(found->platform ? platform : product);
        // For "#htmlifnot platform=(a)" on platform a, listed and negated are both true, so the
        // section is blanked; on platform b they differ and it stays.
        if (listed != found->negated)
            continue;
        const qsizetype e = find(text, "#endhtmlif", p);
        if (e < 0)
            return;
        // The marker's 10 characters go too: in "#htmlif (a)X#endhtmlif" p is 0 and e is 12, so 0
        // to 21 become spaces.
        blank(text, p, e + 10);
        scan = e;
    }
}

} // namespace

void preprocess(QString &text, const QString &product, const QString &platform)
{
    preprocessText(text, product, platform);
}

void preprocess(QByteArray &text, const QString &product, const QString &platform)
{
    preprocessText(text, product, platform);
}

bool isWordChar(char c)
{
    return isPageWordChar(c);
}

QStringList getWordList(const QByteArray &text)
{
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the last byte so that a word ending the text is still added: for "ab c"
    // the "c" is added at i = 4.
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

// For example, "a<b>c<d" gives "ac<d".
QString stripMarkUp(const QString &text)
{
    // Each '<' up to the next '>' goes, as the expression <[^>]*> would remove them; a '<'
    // with no '>' after it stays.
    QString t;
    t.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype open = text.indexOf(QLatin1Char('<')); open >= 0; open = text.indexOf(QLatin1Char('<'), copied)) {
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        t += QStringView(text).mid(copied, open - copied);
        copied = close + 1;
    }
    t += QStringView(text).mid(copied);
    // Entities are resolved only after the tags are gone, so a '<' written as an entity is not
    // taken for the start of a tag.
    return xmlUnescapeEntities(t);
}

// Drops the leading run of digits, dots and white space: "1.2. Setup" becomes "Setup", and a title
// made only of these becomes empty.
QString normalizeTitle(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char('.') || text.at(i).isDigit() || text.at(i).isSpace()))
        ++i;
    return text.mid(i);
}

void forEachPageWordBytes(const QByteArray &text, const std::function<void(QByteArrayView)> &sink)
{
    scanPageWords(text.constData(), text.size(), sink);
}

// Builds a new QString for each word, which the byte variant avoids. The sink must hold a
// function, as calling an empty std::function throws.
void forEachPageWord(const QByteArray &text, const std::function<void(const QString &)> &sink)
{
    forEachPageWordBytes(text, [&sink](QByteArrayView word) { sink(QString::fromLatin1(word)); });
}

} // namespace HelpText
