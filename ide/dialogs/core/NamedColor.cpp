/*
 * Holds one process-wide table of colours, filled from a constant list on first use, and answers
 * lookups by index, by name and by RGB value. The lookups call initStandardColors() themselves,
 * but the setters do not. Call it before changing a standard entry, or the first lookup fills the
 * table and puts the built-in colour back at that index.
 */
#include "ide/dialogs/core/NamedColor.h"

namespace {

// Rows are matched to StandardColor by position alone, so the two must be reordered together.
struct Row
{
    const char *name;
    int r, g, b;
};

// Palette order: five rows of eight, as the grid shows them.
constexpr Row standardRows[NamedColor::StandardColorCount] = {
    {"Black", 0, 0, 0},           {"Brown", 153, 51, 0},          {"Olive Green", 51, 51, 0},
    {"Dark Green", 0, 51, 0},     {"Dark Teal", 0, 51, 102},      {"Dark Blue", 0, 0, 128},
    {"Indigo", 51, 51, 153},      {"Gray-80%", 51, 51, 51},       {"Dark Red", 128, 0, 0},
    {"Orange", 255, 102, 0},      {"Dark Yellow", 128, 128, 0},   {"Green", 0, 128, 0},
    {"Teal", 0, 128, 128},        {"Blue", 0, 0, 255},            {"Blue-Gray", 102, 102, 153},
    {"Grey-50%", 128, 128, 128},  {"Red", 255, 0, 0},             {"Light Orange", 255, 153, 0},
    {"Lime", 153, 204, 0},        {"Sea Green", 51, 153, 102},    {"Aqua", 51, 204, 204},
    {"Light Blue", 51, 102, 255}, {"Violet", 128, 0, 128},        {"Gray-40%", 153, 153, 153},
    {"Pink", 255, 0, 255},        {"Gold", 255, 204, 0},          {"Yellow", 255, 255, 0},
    {"Bright Green", 0, 255, 0},  {"Turquoise", 0, 255, 255},     {"Sky Blue", 0, 204, 255},
    {"Plum", 153, 51, 102},       {"Grey-25%", 192, 192, 192},    {"Rose", 255, 153, 204},
    {"Tan", 255, 204, 153},       {"Light Yellow", 255, 255, 153}, {"Light Green", 204, 255, 204},
    {"Light Turquoise", 204, 255, 255}, {"Pale Blue", 153, 204, 255}, {"Lavender", 204, 153, 255},
    {"White", 255, 255, 255},
};

} // namespace

struct NamedColor::Table
{
    QColor colors[StandardColorCount];
    QMap<QString, QColor> byName;
    // Keyed by the 32-bit RGB value (an invalid colour has none of its own).
    QMap<QRgb, QString> byColor;
    bool built = false;
    QList<const QColor *> list;
};

NamedColor::Table &NamedColor::table()
{
    static Table t;
    return t;
}

void NamedColor::initStandardColors()
{
    Table &t = table();
    if (t.built)
        return;
    // The setters called below reach the table through table(), not through this function, so the
    // fill does not re-enter it.
    t.built = true;
    for (int i = 0; i < StandardColorCount; ++i) {
        const Row &row = standardRows[i];
        setStandardColor(QColor(row.r, row.g, row.b), StandardColor(i), QString::fromLatin1(row.name));
    }
}

void NamedColor::setStandardColor(const QColor &color, StandardColor index, const QString &name)
{
    if (index < 0 || index >= StandardColorCount)
        return;
    table().colors[index] = color;
    setColorName(color, name);
}

void NamedColor::setColorName(const QColor &color, const QString &name)
{
    Table &t = table();
    // A second name for the same RGB value replaces the first in byColor, but both names stay in
    // byName and still find the colour.
    t.byColor.insert(color.rgb(), name);
    t.byName.insert(name, color);
}

const QColor &NamedColor::standardColor(StandardColor index)
{
    initStandardColors();
    static const QColor none;
    return index >= 0 && index < StandardColorCount ? table().colors[index] : none;
}

const QList<const QColor *> &NamedColor::standardColors()
{
    initStandardColors();
    Table &t = table();
    // The pointers lead into the static colors array, so they stay good for the life of the
    // program and show later setStandardColor() changes without a rebuild.
    if (t.list.isEmpty())
        for (const QColor &c : t.colors)
            t.list.append(&c);
    return t.list;
}

QString NamedColor::colorName(const QColor &color)
{
    initStandardColors();
    const Table &t = table();
    const auto it = t.byColor.constFind(color.rgb());
    // The RGB value of an invalid colour equals that of black, so without isValid() it would be
    // called "Black"; it comes out as "RGB(0,0,0)" instead. rgb() also ignores alpha, so a
    // translucent colour gets the name of its opaque form.
    if (color.isValid() && it != t.byColor.constEnd())
        return it.value();
    return QStringLiteral("RGB(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

QColor NamedColor::colorRGB(const QString &name)
{
    initStandardColors();
    return table().byName.value(name);
}
