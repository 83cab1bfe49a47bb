// The palette's names and colours, and their round trip through the settings text.
#include "ide/dialogs/core/NamedColor.h"

#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "properties/gui/ColorText.h"
#include "properties/gui/PropertyValueGui.h"

#include <gtest/gtest.h>

namespace {

// Checks the palette in both directions, colour to name and name to colour, then sends each
// standard colour through a colour setting and back. The first test uses fixed tables, including
// colours and names the palette lacks; the second walks standardColors() itself, so a colour added
// there is covered without a new row.
TEST(NamedColor, LooksUpNamesAndColours)
{
    const struct {
        QColor color;
        const char *name;
    } names[] = {
        {QColor(255, 0, 0), "Red"},
        {QColor(0, 0, 0), "Black"},
        {QColor(51, 153, 102), "Sea Green"},
        {QColor(192, 192, 192), "Grey-25%"},
        {QColor(255, 255, 255), "White"},
        {QColor(1, 2, 3), "RGB(1,2,3)"},
        {QColor(255, 165, 0), "RGB(255,165,0)"},
    };
    for (const auto &n : names)
        EXPECT_EQ(NamedColor::colorName(n.color), QString::fromLatin1(n.name)) << n.name;

    // The look-up is exact and one-way: "lavender" misses on letter case, and "RGB(1,2,3)", which
    // colorName makes for a colour outside the palette, is not parsed back into a colour.
    const struct {
        const char *name;
        QColor color;
    } colours[] = {
        {"Lavender", QColor(204, 153, 255)},
        {"lavender", QColor()},
        {"Light Turquoise", QColor(204, 255, 255)},
        {"Orange", QColor(255, 102, 0)},
        {"RGB(1,2,3)", QColor()},
        {"", QColor()},
    };
    for (const auto &c : colours) {
        const QColor got = NamedColor::colorRGB(QString::fromLatin1(c.name));
        EXPECT_EQ(got.isValid(), c.color.isValid()) << c.name;
        // An invalid QColor still reports black from rgb(), so validity is compared first and the
        // components only where a colour is expected.
        if (c.color.isValid()) {
            EXPECT_EQ(got.rgb(), c.color.rgb()) << c.name;
        }
    }
    EXPECT_EQ(NamedColor::standardColors().size(), int(NamedColor::StandardColorCount));
    EXPECT_EQ(NamedColor::standardColor(NamedColor::Black).rgb(), QColor(0, 0, 0).rgb());
    EXPECT_EQ(NamedColor::standardColor(NamedColor::White).rgb(), QColor(255, 255, 255).rgb());
}

// A colour setting holds "#rrggbb" (or "Automatic"): every standard colour stored there and
// read back keeps its name, and the invalid colour stays "Automatic".
TEST(NamedColor, StandardColoursRoundTripThroughTheSettingsText)
{
    PropertyClass colourClass(QStringLiteral("Test/Colour"), PropertyClass::Color);
    SimplePropertyValue value(&colourClass);
    QStringList names;
    for (const QColor *c : NamedColor::standardColors()) {
        const QString name = NamedColor::colorName(*c);
        names.append(name);
        setPropertyColor(value, *c);
        const QString text = value.toString();
        // The leading '#' shows that a real colour was stored, not the word "Automatic".
        EXPECT_TRUE(text.startsWith(QLatin1Char('#'))) << name.toStdString() << " " << text.toStdString();
        const QColor back = propertyColor(value);
        EXPECT_EQ(back.rgb(), c->rgb()) << name.toStdString();
        EXPECT_EQ(NamedColor::colorName(back), name);
        EXPECT_EQ(NamedColor::colorRGB(name).rgb(), qDecodeColor(text).rgb()) << name.toStdString();
    }
    // Two colours sharing a name would shrink the list here and fail the count.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), int(NamedColor::StandardColorCount)) << "every standard colour has a name of its own";
    // The value still holds the last colour of the loop, so this also shows that an invalid colour
    // replaces a stored one.
    setPropertyColor(value, QColor());
    EXPECT_EQ(value.toString(), QStringLiteral("Automatic"));
    EXPECT_FALSE(propertyColor(value).isValid());
}

} // namespace
