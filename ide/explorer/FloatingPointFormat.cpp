/*
 * Converts between a printf conversion text and a format number with a precision, going by the
 * last letter and what stands between it and the first character.
 */
#include "ide/explorer/FloatingPointFormat.h"

FloatingPointFormat FloatingPointFormat::parse(const QString &text)
{
    FloatingPointFormat result;
    result.format = text.endsWith(QLatin1Char('f')) ? 1 : text.endsWith(QLatin1Char('e')) ? 2 : 0;
    // "%.3f" gives ".3", then "3", so precision 3; "%g" leaves nothing and keeps 9.
    QString rest = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    if (rest.startsWith(QLatin1Char('.')))
        rest.remove(0, 1);
    if (!rest.isEmpty()) {
        bool ok = false;
        const uint n = rest.toUInt(&ok, 10);
        // Bounded so that a long run of digits cannot overflow the int.
        result.precision = ok && n <= 1000000 ? int(n) : (ok ? 1000000 : 9);
    }
    return result;
}

QString FloatingPointFormat::compose(int format, int precision)
{
    static const char letters[] = {'g', 'f', 'e'};
    // A format outside 0 to 2 is written as "g".
    return QStringLiteral("%.%1%2").arg(precision).arg(QLatin1Char(letters[format >= 0 && format <= 2 ? format : 0]));
}
