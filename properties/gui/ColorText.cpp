#include "properties/gui/ColorText.h"

QString qEncodeColor(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("Automatic");
    return color.name(QColor::HexRgb);
}

QColor qDecodeColor(const QString &text)
{
    if (text == QLatin1String("Automatic"))
        return QColor();
    return QColor::fromString(text);
}
