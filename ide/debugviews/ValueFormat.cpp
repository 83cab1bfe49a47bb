/*
 * Turns debugger values into display text and typed text back into values. The mode code is first
 * resolved by effectiveRadix and then mapped to the arguments of ExpressionType::toStr. The short
 * valueString fetches the default mode and float format from the settings on each call, while the
 * long one leaves both to the caller, as VariableTree does with its cached copies. The tip
 * functions add one table row per enabled format, and dataCommandText only writes an assignment's
 * text, which the caller evaluates.
 */
#include "ide/debugviews/ValueFormat.h"

#include "ide/debugviews/DebugDisplaySettings.h"

namespace valueformat {

int displayModeOf(const QString &settingText)
{
    if (settingText == QLatin1String("Hexadecimal"))
        return Hexadecimal;
    if (settingText == QLatin1String("Decimal"))
        return Decimal;
    if (settingText == QLatin1String("Binary"))
        return Binary;
    if (settingText == QLatin1String("Unsigned Decimal"))
        return UnsignedDecimal;
    if (settingText == QLatin1String("ASCII"))
        return Ascii;
    return Octal;
}

int effectiveRadix(const ExpressionType &value, int radix, int defaultMode)
{
    if (radix != Default)
        return radix;
    return value.getType() == ExpressionType::Floating ? Decimal : defaultMode;
}

QString valueString(const ExpressionType &value, int radix, int defaultMode, const char *floatFormat)
{
    radix = effectiveRadix(value, radix, defaultMode);
    // 11 is a mode code and not a base, so it must become base 10 with the unsigned flag before
    // toStr sees it.
    if (radix == UnsignedDecimal)
        return value.toStr(10, true, false, nullptr);
    return value.toStr(radix, false, radix == Ascii, floatFormat);
}

QString valueString(const ExpressionType &value, int radix)
{
    // The array has to stay alive in a local, because constData() points into it during the call.
    const QByteArray format = debugsettings::floatFormat();
    return valueString(value, radix, debugsettings::defaultDisplayMode(), format.constData());
}

QString htmlize(const QString &label, const QString &value, const QString &colorName)
{
    // The three-argument arg() replaces all markers in one pass, so a "%2" inside the value text
    // stays as it is; chained calls would substitute into it.
    return QStringLiteral("<tr><td align=\"right\" width=\"50%\"><b>%1</b>&nbsp;</td width=\"50%\"><td><font "
                          "color=\"%3\">&nbsp;%2</font></td></tr>")
        .arg(value, label, colorName);
}

QString formattedValueString(const ExpressionType &value, const QString &colorName)
{
    const ExpressionType::Type t = value.getType();
    // Other kinds are returned as bare text, without table markup and whatever tip formats are
    // enabled.
    if (t != ExpressionType::Integer && t != ExpressionType::UInteger && t != ExpressionType::Floating)
        return value.toStr(10, false, false, nullptr);
    const QByteArray format = debugsettings::floatFormat();
    QString rows;
    // The formats are independent and appear in this fixed order; with none enabled the result is
    // an empty string.
    if (debugsettings::extendedTip(QStringLiteral("Decimal")))
        rows += htmlize(QStringLiteral("decimal"), value.toStr(10, false, false, format.constData()), colorName);
    if (debugsettings::extendedTip(QStringLiteral("Hexadecimal")))
        rows += htmlize(QStringLiteral("hexadecimal"), value.toStr(16, false, false, nullptr), colorName);
    if (debugsettings::extendedTip(QStringLiteral("Binary")))
        rows += htmlize(QStringLiteral("binary"), value.toStr(2, false, false, nullptr), colorName);
    if (debugsettings::extendedTip(QStringLiteral("Octal")))
        rows += htmlize(QStringLiteral("octal"), value.toStr(8, false, false, nullptr), colorName);
    if (debugsettings::extendedTip(QStringLiteral("ASCII")))
        rows += htmlize(QStringLiteral("ASCII"), value.toStr(10, false, true, nullptr), colorName);
    if (debugsettings::extendedTip(QStringLiteral("Unsigned Decimal")))
        rows += htmlize(QStringLiteral("unsigned"), value.toStr(10, true, false, nullptr), colorName);
    return rows;
}

bool extendedTooltips()
{
    // These names must match the ones formattedValueString asks for: with a name left out here, a
    // tip that has only that format enabled would count as not extended.
    for (const char *mode : {"ASCII", "Binary", "Octal", "Decimal", "Unsigned Decimal", "Hexadecimal"})
        if (debugsettings::extendedTip(QLatin1String(mode)))
            return true;
    return false;
}

QString dataCommandText(DataCommand command, const QString &expression)
{
    const QString e = QLatin1Char('(') + expression + QLatin1Char(')');
    switch (command) {
    case DataCommand::SetToZero:
        return e + QStringLiteral("=0");
    case DataCommand::SetToOne:
        return e + QStringLiteral("=1");
    case DataCommand::Increment:
        return e + QStringLiteral("++");
    case DataCommand::Decrement:
        return e + QStringLiteral("--");
    case DataCommand::Invert:
        return e + QStringLiteral("=~") + e;
    case DataCommand::Negate:
        return e + QStringLiteral("=-") + e;
    }
    return QString();
}

ExpressionType editedValue(const ExpressionType &old, const QString &text, int radix)
{
    if (radix == Ascii) {
        const char16_t c = text.isEmpty() ? 0 : text.at(0).unicode();
        // Codes 128 to 255 come out negative: U+00E9 (233) gives -23, while "A" gives 65.
        const long long code = c > 255 ? 0 : static_cast<signed char>(static_cast<unsigned char>(c));
        // An old value without a positive size yields a one-byte value.
        return ExpressionType(code, unsigned(old.getSizeInBytes() > 0 ? old.getSizeInBytes() : 1));
    }
    return ExpressionType(old, text, radix);
}

} // namespace valueformat
