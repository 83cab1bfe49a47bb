/*
 * Checks typed text for Qt input fields and, in the hex classes, repairs it through fixup. The
 * checks share one scheme: Invalid refuses the text, Intermediate lets it stand as unfinished,
 * Acceptable takes it. The hex checks turn the text to upper case in place and measure it with
 * hexByteCount. The spin box strips its prefix, asks a BaseValidator whether the rest is a number
 * in the current base, and then applies its own range.
 */
#include "ide/toolwindows/Validators.h"


#include <QLineEdit>
#include <QRegularExpression>

#include <cctype>

namespace {

// Keeps the base to what QString::toInt reads; 0, which toInt takes as a request to detect the
// base from the text, also becomes 16.
int checkedBase(int base)
{
    return base >= 2 && base <= 36 ? base : 16;
}

} // namespace

// A byte is counted at its second digit, so "ABC D" gives 2: AB, then C closed by the blank, while
// the last D stays open.
int hexByteCount(const QString &text)
{
    int bytes = 0;
    int digits = 0;
    for (const QChar c : text) {
        // isxdigit is defined only for unsigned char values and EOF, so a code unit beyond ASCII
        // is passed as 0 and acts as a separator.
        if (std::isxdigit(c.unicode() < 0x80 ? c.unicode() : 0)) {
            if (++digits == 2) {
                ++bytes;
                digits = 0;
            }
        } else {
            // A lone digit before a separator is a byte of its own.
            if (digits == 1)
                ++bytes;
            digits = 0;
        }
    }
    return bytes;
}

BaseValidator::BaseValidator(QObject *parent, const char *name, int base)
    : QIntValidator(parent)
{
    setObjectName(QString::fromLatin1(name));
    setBase(base);
}

BaseValidator::BaseValidator(int bottom, int top, int base, QObject *parent, const char *name)
    : QIntValidator(bottom, top, parent)
{
    setObjectName(QString::fromLatin1(name));
    setBase(base);
}

void BaseValidator::setBase(int base)
{
    m_base = checkedBase(base);
}

// A number outside the range is Intermediate so that typing can go on: in base 16 with a range of
// 16 to 255, "1" waits and "10" (16) is accepted. Text that is no number, or that overflows an
// int, is Invalid.
QValidator::State BaseValidator::validate(QString &text, int &) const
{
    if (text.isEmpty())
        return Intermediate;
    bool ok = false;
    const int value = text.toInt(&ok, m_base);
    if (!ok)
        return Invalid;
    return value < bottom() || value > top() ? Intermediate : Acceptable;
}

SpinBox::SpinBox(int minimum, int maximum, int step, QWidget *parent, const char *name, int base)
    : QSpinBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setRange(minimum, maximum);
    setSingleStep(step);
    lineEdit()->setFrame(false);
    setBase(base);
}

// m_base must be set first, because updateLook and the new validator read it. On the first call
// m_validator is null and the delete does nothing.
void SpinBox::setBase(int base)
{
    m_base = checkedBase(base);
    updateLook();
    delete m_validator;
    m_validator = new BaseValidator(this, nullptr, m_base);
    setDisplayIntegerBase(m_base);
}

void SpinBox::updateLook()
{
    setPrefix(m_base == 16 ? QStringLiteral("0x") : QString());
}

int SpinBox::mapTextToValue(bool *ok) const
{
    return cleanText().toInt(ok, m_base);
}

int SpinBox::valueFromText(const QString &text) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    return t.trimmed().toInt(nullptr, m_base);
}

QValidator::State SpinBox::validate(QString &text, int &pos) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    t = t.trimmed();
    // This validator was made without limits and passes any int, so the range is tested below
    // against the spin box's current limits.
    const QValidator::State state = m_validator ? m_validator->validate(t, pos) : QValidator::Acceptable;
    if (state != QValidator::Acceptable)
        return state;
    const int value = t.toInt(nullptr, m_base);
    return value < minimum() || value > maximum() ? QValidator::Intermediate : QValidator::Acceptable;
}

HexValidator::HexValidator(QObject *parent, int byteLimit)
    : QValidator(parent)
    , m_byteLimit(byteLimit)
{
}

QValidator::State HexValidator::validate(QString &text, int &cursor) const
{
    text = text.toUpper();
    if (text.isEmpty() && cursor == 0)
        return Intermediate;
    static const QRegularExpression other(QStringLiteral("[^0-9A-F\\s]"));
    if (text.contains(other))
        return Invalid;
    if (m_byteLimit != -1 && hexByteCount(text) > m_byteLimit)
        return Invalid;
    return Acceptable;
}

// Positions 2, 5, 8 and so on must hold blanks and the others must not: "ABCD" becomes "AB CD",
// and a cursor at 3 moves to 4.
void HexValidator::checkSpacing(QString &text, int &cursor) const
{
    int i = 0;
    while (i < text.size()) {
        const bool blank = text[i] == QLatin1Char(' ');
        if (i % 3 == 2 && !blank) {
            text.insert(i, QLatin1Char(' '));
            if (cursor >= i)
                ++cursor;
            ++i;
        } else if (i % 3 != 2 && blank) {
            // i stays put after a removal, because the next character has moved into its place.
            text.remove(i, 1);
            if (cursor >= i)
                --cursor;
        } else {
            ++i;
        }
    }
}

void HexValidator::fixup(QString &text) const
{
    int cursor = 0;
    checkSpacing(text, cursor);
    // A remainder of 1 means that the last group has a single digit: "ABC" is spaced to "AB C" and
    // then padded to "AB 0C".
    if (text.size() % 3 == 1)
        text.insert(text.size() - 1, QLatin1Char('0'));
}

PrefixedHexValidator::PrefixedHexValidator(QObject *parent, int byteLimit)
    : QValidator(parent)
    , m_byteLimit(byteLimit)
{
}

QValidator::State PrefixedHexValidator::validate(QString &text, int &cursor) const
{
    text = text.toUpper();
    if (text.isEmpty() && cursor == 0)
        return Intermediate;
    static const QRegularExpression other(QStringLiteral("[^0-9A-F\\s]"));
    auto checkRest = [&](const QString &rest) {
        if (rest.contains(other))
            return Invalid;
        if (m_byteLimit != -1 && hexByteCount(rest) > m_byteLimit)
            return Invalid;
        return Acceptable;
    };
    // checkRest refuses an X, so a leading prefix is cut off before the check and written back in
    // lower case. A single X elsewhere is Intermediate and left to fixup, which turns "X12" into
    // "0x12".
    const qsizetype xs = text.count(QLatin1Char('X'));
    if (xs == 0)
        return checkRest(text);
    if (xs > 1)
        return Invalid;
    if (!text.startsWith(QLatin1String("0X")))
        return Intermediate;
    const State state = checkRest(text.mid(2));
    text.replace(0, 2, QStringLiteral("0x"));
    return state == Invalid ? Invalid : Acceptable;
}

void PrefixedHexValidator::fixup(QString &text) const
{
    text = text.toUpper();
    if (text.contains(QLatin1Char('X'))) {
        text.remove(QLatin1Char('X'));
        if (text.startsWith(QLatin1Char('0')))
            text.insert(1, QLatin1Char('x'));
        else
            text.prepend(QStringLiteral("0x"));
    } else {
        text.prepend(QStringLiteral("0x"));
    }
}

JavaClassNameValidator::JavaClassNameValidator(QObject *parent, const char *name, NameType type)
    : QValidator(parent)
    , m_type(type)
{
    setObjectName(QString::fromLatin1(name));
}

bool JavaClassNameValidator::isLetter(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool JavaClassNameValidator::isLetterOrDigit(QChar c)
{
    return isLetter(c) || c.isDigit();
}

bool JavaClassNameValidator::isJavaKeyword(const QString &word)
{
    static const QStringList keywords = {
        "abstract", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
        "default", "do", "double", "else", "extends", "final", "finally", "float", "for", "goto",
        "if", "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "package",
        "private", "protected", "public", "return", "short", "static", "super", "switch", "synchronized", "this",
        "throw", "throws", "transient", "try", "void", "volatile", "while"};
    return keywords.contains(word);
}

QValidator::State JavaClassNameValidator::validate(QString &text, int &) const
{
    for (const QChar c : std::as_const(text))
        if (!(c.isLetter() || c == QLatin1Char('_') || c.isDigit() || c == QLatin1Char('.')))
            return Invalid;
    const QStringList parts = text.split(QLatin1Char('.'));
    const qsizetype n = parts.size();
    // "com.app.Main" splits into 3 parts, which suits a qualified name but not a simple one; empty
    // text still gives one empty part.
    const bool countOk = m_type == SimpleName ? n == 1 : m_type == SimpleOrQualifiedName ? n >= 1 : n >= 2;
    if (!countOk)
        return Intermediate;
    // These cases can be cured by more typing: "int" may grow into "integer" and "com." may get
    // its next part. The emptiness test must come before part[0].
    for (const QString &part : parts)
        if (part.isEmpty() || isJavaKeyword(part) || !isLetter(part[0]))
            return Intermediate;
    return Acceptable;
}

FileNameValidator::FileNameValidator(QObject *parent, const char *name)
    : QValidator(parent)
{
    setObjectName(QString::fromLatin1(name));
}

bool FileNameValidator::validChar(QChar c)
{
    return c.isLetter() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('.')
        || c == QLatin1Char('-');
}

QValidator::State FileNameValidator::validate(QString &text, int &) const
{
    if (text.trimmed().isEmpty())
        return Intermediate;
    // as_const keeps the loop from detaching the shared string.
    for (const QChar c : std::as_const(text))
        if (!validChar(c))
            return Invalid;
    return Acceptable;
}
