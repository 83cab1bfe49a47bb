// Colours as setting text ("Automatic" or "#rrggbb"). The headless libraries hold colours as
// that text; this GUI-side helper turns it into QColor and back.
#pragma once

#include <QColor>
#include <QString>

// "Automatic" for an invalid colour, else "#rrggbb" in lower case.
QString qEncodeColor(const QColor &color);
// An invalid colour for exactly "Automatic", else the colour the text names.
QColor qDecodeColor(const QString &text);
