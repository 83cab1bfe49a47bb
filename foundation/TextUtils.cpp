/*
 * Turns values into text for display or files and takes text apart again: XML references, grouped
 * digits, byte counts, shortened paths, menu labels, words and lines. The size functions build on
 * each other: unitsOf supplies divisor and prefixes, bSize hands counts below one mega unit to
 * kbSize, and whole units are printed through qCommaizeUint. Nothing is remembered between calls
 * here; numberedMenuText reads the global environmentService, and fileToQStringList reports the
 * file name to ConsultedFiles.
 */
#include "foundation/TextUtils.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/EnvironmentService.h"
#include "foundation/HexDigit.h"

#include <QFile>

#include <algorithm>

QString xmlEscapeEntities(const QString &text)
{
    // Most texts hold nothing to escape: they are shared as they are.
    const auto escaped = [](QChar c) {
        // This set must match the cases of the switch below: a character listed only there would
        // stay unescaped in a text that holds no other special character.
        const char16_t u = c.unicode();
        return u == '&' || u == '>' || u == '<' || u == '"' || u == '\'' || u == 0x00B7;
    };
    if (std::none_of(text.cbegin(), text.cend(), escaped))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case 0x00B7: out += QLatin1String("&#183;"); break;
        default: out += c; break;
        }
    }
    return out;
}

namespace {

// Decodes the reference at text[i] ('&'); on success appends it and returns the index after ';'.
qsizetype decodeReference(const QString &text, qsizetype i, QString &out)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
    // The semicolon must follow within 12 characters, so a lone '&' in running text is not paired
    // with a distant one. The longest numeric form accepted below, "#x" and eight digits, fits.
    if (semicolon < 0 || semicolon - i > 12)
        return -1;
    const QStringView name = QStringView(text).mid(i + 1, semicolon - i - 1);
    static const struct { const char *name; char16_t value; } named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
        {"nbsp", ' '}, {"middot", 0x00B7},
    };
    for (const auto &n : named) {
        if (name == QLatin1String(n.name)) {
            out += QChar(n.value);
            return semicolon + 1;
        }
    }
    if (name.size() < 2 || name[0] != QLatin1Char('#'))
        return -1;
    const bool hex = name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X');
    const QStringView digits = name.mid(hex ? 2 : 1);
    // Eight digits at most keep the sum within 32 bits even for FFFFFFFF, so the range test after
    // the loop sees the true value and not a wrapped one.
    if (digits.isEmpty() || digits.size() > 8)
        return -1;
    uint value = 0;
    for (const QChar d : digits) {
        const int v = hexDigitValue(char32_t(d.unicode()));
        // hexDigitValue also accepts letters, which a decimal reference must refuse: "&#1A;" fails
        // here, "&#x1A;" gives 26.
        if (v < 0 || (!hex && v > 9))
            return -1;
        value = value * (hex ? 16 : 10) + uint(v);
    }
    // Zero, values above the last Unicode code point and lone surrogates name no character, so
    // such a reference stays in the text as written.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    // A code above U+FFFF is appended as a surrogate pair, that is, as two QChars.
    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&value), 1);
    return semicolon + 1;
}

} // namespace

QString xmlUnescapeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('&')) {
            const qsizetype next = decodeReference(text, i, out);
            // A failed decode returns -1 and has appended nothing; the '&' is then copied like any
            // other character and the scan goes on right behind it.
            if (next > 0) {
                i = next;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

namespace {

QString groupThousands(unsigned long magnitude)
{
    if (magnitude <= 999)
        return QString::number(magnitude);
    QString out;
    while (magnitude > 999) {
        // Groups are split off from the right and padded to three digits: 1234005 puts ",005" and
        // then ",234" in front, and the remaining 1 leads.
        out.prepend(QStringLiteral(",%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0')));
        magnitude /= 1000;
    }
    return QString::number(magnitude) + out;
}

struct Units
{
    unsigned divisor;
    const char *kilo;
    const char *mega;
};

Units unitsOf(SizeUnitFormat format)
{
    switch (format) {
    case SizeUnitDecimal: return {1000, "k", "M"};
    case SizeUnitIEC: return {1024, "ki", "Mi"};
    case SizeUnitBinary:
    // A value outside the enumeration is treated as binary.
    default: return {1024, "K", "M"};
    }
}

} // namespace

QString qCommaize(long value, bool withSign)
{
    if (!withSign) {
        if (value < 0)
            return QString::number(value);
        return groupThousands(static_cast<unsigned long>(value));
    }
    // The negation is done in unsigned arithmetic because the smallest long has no positive
    // counterpart and negating it as a signed value would overflow.
    const unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    const QString sign = value < 0 ? QStringLiteral("-") : value > 0 ? QStringLiteral("+") : QString();
    return sign + groupThousands(magnitude);
}

QString qCommaizeUint(unsigned long value)
{
    return groupThousands(value);
}

QString kbSize(unsigned bytes, SizeUnitFormat format, const QString &unit, bool space,
               bool bytesBelowUnit)
{
    const Units units = unitsOf(format);
    quint64 divisor = units.divisor;
    const char *prefix = units.kilo;
    // Exactly one squared divisor still counts in kilo units: 1048576 bytes give "1,024.0 K" plus
    // the unit, one byte more switches to "1.0 M".
    if (bytes > divisor * divisor) {
        divisor *= divisor;
        prefix = units.mega;
    }
    if (bytes < divisor && bytesBelowUnit)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    const QString whole = qCommaizeUint(static_cast<unsigned long>(bytes / divisor));
    // The remainder is scaled to tenths and cut, not rounded: 1536 bytes leave 512, and 5120 /
    // 1024 gives 5, hence "1.5"; 2047 bytes give "1.9".
    const quint64 decimal = (bytes % divisor) * 10 / divisor;
    return QString(space ? QStringLiteral("%1.%2 %3%4") : QStringLiteral("%1.%2%3%4"))
        .arg(whole)
        .arg(decimal)
        .arg(QLatin1String(prefix), unit);
}

QString bSize(unsigned bytes, SizeUnitFormat format, bool bytesBelowUnit)
{
    const Units units = unitsOf(format);
    const quint64 mega = quint64(units.divisor) * units.divisor;
    if (bytes < mega)
        return kbSize(bytes, format, QStringLiteral("B"), true, bytesBelowUnit);
    const QString whole = qCommaizeUint(static_cast<unsigned long>(bytes / mega));
    const quint64 decimal = (bytes % mega) * 10 / mega;
    // A zero tenth is dropped, unlike in kbSize: 3145728 bytes give "3 MB", 1572864 give "1.5 MB".
    if (decimal == 0)
        return QStringLiteral("%1 %2B").arg(whole, QLatin1String(units.mega));
    return QStringLiteral("%1.%2 %3B").arg(whole).arg(decimal).arg(QLatin1String(units.mega));
}

QString coarseKBSize(unsigned bytes, SizeUnitFormat format, const QString &unit, bool space)
{
    const Units units = unitsOf(format);
    const QString prefix = QLatin1String(units.kilo);
    if (bytes == 0)
        return (space ? QStringLiteral("0 %1%2") : QStringLiteral("0%1%2")).arg(prefix, unit);
    // Adding a full divisor before dividing gives the quotient plus one, also for exact multiples:
    // 1023 bytes count as 1, 1024 as 2. The sum is formed in 64 bits so that it cannot wrap for
    // counts near the unsigned maximum.
    const quint64 count = (quint64(bytes) + units.divisor) / units.divisor;
    return (space ? QStringLiteral("%1 %2%3") : QStringLiteral("%1%2%3"))
        .arg(qCommaizeUint(static_cast<unsigned long>(count)), prefix, unit);
}

QString emdash()
{
    return QStringLiteral("--");
}

QString ldquot()
{
    return QStringLiteral("\"");
}

QString rdquot()
{
    return QStringLiteral("\"");
}

QString abbreviateFileName(const QString &path, AbbrevFormat format, int maxLength)
{
    const bool unc = path.startsWith(QLatin1String("\\\\"));
    const QChar separator = unc ? QLatin1Char('\\') : QLatin1Char('/');
    const qsizetype lastSeparator = path.lastIndexOf(separator);
    const QString name = lastSeparator < 0 ? path : path.mid(lastSeparator + 1);

    if (format == AbbrevNameFirst) {
        const QString directory = lastSeparator < 0 ? QString() : path.left(lastSeparator);
        // The recursive call uses AbbrevPath, so it goes one level deep; the directory gets what
        // the name leaves of maxLength.
        return name + QLatin1String(" ") + emdash() + QLatin1String(" ")
            + abbreviateFileName(directory, AbbrevPath, maxLength - int(name.size()));
    }

    if (path.size() <= maxLength)
        return path;
    // The name is never cut, so the result can be longer than maxLength.
    if (name.size() > maxLength)
        return name;
    qsizetype headLength = qMin<qsizetype>(3, path.size());
    if (unc) {
        // "\\server\" is kept whole.
        const qsizetype afterServer = path.indexOf(QLatin1Char('\\'), 2);
        headLength = afterServer < 0 ? path.size() : afterServer + 1;
    }
    const QString head = path.left(headLength);
    QString rest = path.mid(headLength);
    const QString ellipsis = QStringLiteral("...");
    // Past this test head, dots, separator and name fit together, so the loop below can stop at
    // the bare name at the latest.
    if (head.size() + ellipsis.size() + 1 + name.size() > maxLength)
        return name;
    // Leading directories go one by one until the rest fits: "/home/user/docs/report.txt" with
    // maxLength 22 loses "me/" and "user/" and becomes "/ho.../docs/report.txt", exactly 22
    // characters.
    while (head.size() + ellipsis.size() + 1 + rest.size() > maxLength && rest.contains(separator))
        rest = rest.mid(rest.indexOf(separator) + 1);
    return head + ellipsis + separator + rest;
}

QString numberedMenuText(int index, const QString &text)
{
    const bool numbered = environmentService && environmentService->numberMenus();
    // The range ends at 8 because the shown number is index + 1 and a mnemonic is a single digit.
    // The text is inserted last, so a "%1" in it is left alone.
    if (index >= 0 && index <= 8 && numbered)
        return QStringLiteral("&%1 %2").arg(index + 1).arg(text);
    return text;
}

QStringList dequotify(const QString &text)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Tested before the plain quote, so an escaped quote does not toggle the quoted state; a
        // backslash before anything else is an ordinary character.
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            word += QLatin1Char('"');
            ++i;
        } else if (c == QLatin1Char('"')) {
            // Quotes may open inside a word: a"b c"d becomes the single word "ab cd". An unclosed
            // quote runs to the end of the text.
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(' ')) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

void uniq(QStringList &list)
{
    for (qsizetype i = 0; i + 1 < list.size();) {
        // The index stays after a removal, so the next pair at the same place is compared and
        // longer runs collapse too.
        if (list[i] == list[i + 1])
            list.removeAt(i);
        else
            ++i;
    }
}

QStringList fileToQStringList(const QString &fileName)
{
    // Noted before opening, so a file that cannot be read is recorded as well.
    ConsultedFiles::note(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    // A final line feed yields an empty last entry, and carriage returns stay in the entries
    // because the file is opened without text translation.
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
}
