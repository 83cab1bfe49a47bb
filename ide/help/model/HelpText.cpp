#include "ide/help/model/HelpText.h"

#include "foundation/Release.h"
#include "foundation/TextUtils.h"

#include <QRegularExpression>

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

bool isWordChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '-': case '/': case '@': case '\\': case '_':
        return true;
    default:
        return false;
    }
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

void forEachPageWord(const QByteArray &text, const std::function<void(const QString &)> &sink)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool inTag = false;
    QByteArray word;
    while (i < n) {
        // Skip to a word character outside a tag.
        while (i < n) {
            const char c = text.at(i);
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag && isWordChar(c))
                break;
            ++i;
        }
        if (i >= n)
            return;
        word.clear();
        while (i < n) {
            char c = text.at(i);
            qsizetype step = 1;
            if (c == '&') {
                if (const Entity *e = entityAt(text, i)) {
                    c = e->stands;
                    step = qsizetype(qstrlen(e->text));
                }
            }
            if (c == 0 || !isWordChar(c)) {
                // An entity that ends the word is consumed; a plain character is looked at
                // again by the skipping loop.
                if (step > 1)
                    i += step;
                break;
            }
            word.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
            i += step;
        }
        if (!word.isEmpty())
            sink(QString::fromLatin1(word));
        // The tag state starts again from the character at the resume position.
        inTag = false;
    }
}

} // namespace HelpText
