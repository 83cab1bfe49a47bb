// Colours as setting text. They live with the property values, which are the headless layer
// that may use QtGui's value types.
#pragma once

#include <QColor>
#include <QString>

// "Automatic" for an invalid colour, else "#rrggbb" in lower case.
QString qEncodeColor(const QColor &color);
// An invalid colour for exactly "Automatic", else the colour the text names.
QColor qDecodeColor(const QString &text);
