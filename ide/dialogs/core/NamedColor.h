// The palette of the colour pickers: 40 standard colours with their names, and the lookups
// between colours and names (any other colour is named "RGB(r,g,b)").
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

class NamedColor
{
public:
    // Index into the standard table, in palette order (five rows of eight).
    enum StandardColor {
        Black, Brown, OliveGreen, DarkGreen, DarkTeal, DarkBlue, Indigo, Gray80,
        DarkRed, Orange, DarkYellow, Green, Teal, Blue, BlueGray, Grey50,
        Red, LightOrange, Lime, SeaGreen, Aqua, LightBlue, Violet, Gray40,
        Pink, Gold, Yellow, BrightGreen, Turquoise, SkyBlue, Plum, Grey25,
        Rose, Tan, LightYellow, LightGreen, LightTurquoise, PaleBlue, Lavender, White,
        StandardColorCount
    };

    // Builds the table once; later calls do nothing.
    static void initStandardColors();
    // Stores the colour at the index and enters it in both lookups (later entries replace).
    static void setStandardColor(const QColor &color, StandardColor index, const QString &name);
    // Enters the pair in both lookups only.
    static void setColorName(const QColor &color, const QString &name);

    static const QColor &standardColor(StandardColor index);
    // The 40 standard colours in index order.
    static const QList<const QColor *> &standardColors();

    // The entered name, else "RGB(%1,%2,%3)" with the components in decimal.
    static QString colorName(const QColor &color);
    // The colour entered under exactly that name (case included), else an invalid colour.
    static QColor colorRGB(const QString &name);

private:
    struct Table;
    static Table &table();
};
