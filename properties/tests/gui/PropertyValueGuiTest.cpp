// Colour and font values: the text the headless layer holds, as QColor and QFont.
#include "properties/gui/ColorText.h"
#include "properties/gui/PropertyValueGui.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

struct Value : SimplePropertyValue
{
    Value(PropertyClass *c, const char *text)
        : SimplePropertyValue(c, text ? QString::fromUtf8(text) : QString())
    {
    }
};

} // namespace

TEST(ColorText, EncodeAndDecode)
{
    EXPECT_EQ(qEncodeColor(QColor()), "Automatic");
    EXPECT_EQ(qEncodeColor(QColor(0xAB, 0x0C, 0xFF)), "#ab0cff");
    EXPECT_EQ(qEncodeColor(Qt::red), "#ff0000");
    EXPECT_FALSE(qDecodeColor("Automatic").isValid());
    EXPECT_EQ(qDecodeColor("#ab0cff"), QColor(0xAB, 0x0C, 0xFF));
    EXPECT_EQ(qDecodeColor("red"), QColor(Qt::red));
    EXPECT_FALSE(qDecodeColor("automatic").isValid());
}

TEST(PropertyValueGui, Colours)
{
    PropertyClass colour(QStringLiteral("C"), PropertyClass::Color, QString(), QString(),
                         QString(), QString(), qEncodeColor(Qt::blue));
    SimplePropertyValue c(&colour);
    setPropertyColor(c, QColor(255, 0, 0));
    EXPECT_EQ(c.toString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(propertyColor(c), QColor(255, 0, 0));
    setPropertyColor(c, Qt::green); // a named colour is a colour, not its enumerator's integer
    EXPECT_EQ(c.toString(), QStringLiteral("#00ff00"));
    setPropertyColor(c, QColor());
    EXPECT_EQ(c.toString(), QStringLiteral("Automatic"));
    EXPECT_FALSE(propertyColor(c).isValid());
    EXPECT_EQ(propertyColor(Value(&colour, "")), QColor(0, 0, 255)); // default applies
    EXPECT_EQ(propertyColor(Value(&colour, "#12ABef")), QColor(0x12, 0xab, 0xef));
    EXPECT_EQ(propertyColor(Value(&colour, "red")), QColor(255, 0, 0));
    EXPECT_FALSE(propertyColor(Value(&colour, "automatic")).isValid()); // not a colour name
    EXPECT_FALSE(propertyColor(Value(&colour, "#12345")).isValid());
}

TEST(PropertyValueGui, Fonts)
{
    PropertyClass font(QStringLiteral("F"), PropertyClass::Font, QString(), QString(), QString(),
                       QString(), QString());
    QFont fallback(QStringLiteral("Fallback Sans"), 17);
    EXPECT_EQ(propertyFont(Value(&font, ""), fallback), fallback);
    EXPECT_EQ(propertyFont(Value(&font, nullptr), fallback), fallback);
    QFont chosen(QStringLiteral("Chosen Mono"), 9, QFont::Bold, true);
    SimplePropertyValue f(&font);
    setPropertyFont(f, chosen);
    EXPECT_EQ(f.toString(), chosen.toString());
    const QFont back = propertyFont(f, fallback);
    EXPECT_EQ(back.family(), chosen.family());
    EXPECT_EQ(back.pointSize(), 9);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
    // A description Qt rejects gives the default font, not the fallback.
    dravo::test::WarningCapture qtWarnings; // Qt reports the rejected description
    const QFont rejected = propertyFont(Value(&font, "Sans,x,y"), fallback);
    EXPECT_NE(rejected.family(), fallback.family());
    EXPECT_EQ(rejected, QFont());
}
