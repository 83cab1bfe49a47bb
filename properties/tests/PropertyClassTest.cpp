// Property classes: the constructor forms, the catalogue fill, choices and hex texts.
#include "properties/PropertyClass.h"

#include "PropertySupport.h"

#include <gtest/gtest.h>

using dravo::test::FakeCatalogue;

namespace {

// Every text attribute of a class, to check null-ness in one place.
QStringList texts(const PropertyClass &c)
{
    // The expected lists in the tests follow this order, so moving an entry here shifts each of
    // those comparisons.
    return {c.page(),       c.group(),           c.shortDescription(), c.longDescription(),
            c.suffix(),     c.dialogDescription(), c.defaultValue(),   c.specialValueText()};
}

} // namespace

TEST(PropertyClass, ConstructorForms)
{
    // This form takes texts for page, group, short and long description and default; suffix,
    // dialog description and special value text have no argument and stay null.
    const PropertyClass text(QStringLiteral("T/Key"), PropertyClass::String, QStringLiteral("P"),
                             QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("L"),
                             QStringLiteral("D"));
    EXPECT_EQ(text.saveName(), QStringLiteral("T/Key"));
    // Comparing lists cannot tell a null text from an empty one, because the two compare equal in
    // Qt 6. The isNull check on the suffix below covers that difference.
    EXPECT_EQ(texts(text), (QStringList{"P", "G", "S", "L", QString(), QString(), "D", QString()}));
    EXPECT_TRUE(text.suffix().isNull());
    EXPECT_FALSE(text.readOnly());
    EXPECT_TRUE(text.perConfiguration());
    EXPECT_EQ(text.minimum(), 0);
    EXPECT_EQ(text.maximum(), 0);
    EXPECT_TRUE(text.enumerates().isEmpty());
    EXPECT_EQ(text.editor(), nullptr);

    // The Boolean default "No" replaces only a null default.
    const PropertyClass nullBool(QStringLiteral("B"), PropertyClass::Boolean, QString(), QString(),
                                 QString(), QString(), QString());
    const PropertyClass emptyBool(QStringLiteral("B"), PropertyClass::Boolean, QString(),
                                  QString(), QString(), QString(), QStringLiteral(""));
    const PropertyClass nullString(QStringLiteral("S"), PropertyClass::String, QString(),
                                   QString(), QString(), QString(), QString());
    EXPECT_EQ(nullBool.defaultValue(), QStringLiteral("No"));
    // isEmpty is also true for a null text, so it takes the isNull check on the next line to show
    // that an explicit "" was kept.
    EXPECT_TRUE(emptyBool.defaultValue().isEmpty());
    EXPECT_FALSE(emptyBool.defaultValue().isNull());
    EXPECT_TRUE(nullString.defaultValue().isNull());

    // An int default is stored as text in the style of its type. For IntegerHex the digits of the
    // maximum set the width: 65535 is ffff, so 0 becomes "0x0000". A default wider than that is
    // not cut: 4096 with maximum 255 gives "0x1000".
    struct IntCase {
        PropertyClass::Type type;
        int minimum, maximum, def;
        const char *stored;
    } ints[] = {
        {PropertyClass::IntegerHex, 0, 65535, 0, "0x0000"},
        {PropertyClass::IntegerHex, 0, 255, 4096, "0x1000"},
        {PropertyClass::Integer, 0, 0, -3, "-3"},
        {PropertyClass::IntegerRange, 2, 10, 3, "3"},
    };
    // Defaults are not clamped to the limits: -3 is kept although both limits are 0, and 4096 is
    // kept above a maximum of 255.
    for (const IntCase &c : ints) {
        const PropertyClass p(QStringLiteral("I"), c.type, c.minimum, c.maximum,
                              QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("S"),
                              QStringLiteral("L"), c.def);
        EXPECT_EQ(p.defaultValue(), QString::fromLatin1(c.stored));
        EXPECT_EQ(p.minimum(), c.minimum);
        EXPECT_EQ(p.maximum(), c.maximum);
        EXPECT_EQ(p.page(), QStringLiteral("P"));
    }

    const PropertyClass choice(QStringLiteral("E"), PropertyClass::Enumeration,
                               QStringList{"Office XP", "Office 2007"}, QStringLiteral("P"),
                               QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("L"),
                               QStringLiteral("Office 2007"));
    EXPECT_EQ(choice.enumerates(), (QStringList{"Office XP", "Office 2007"}));
    // The default of an enumeration is the text of a choice, not its index.
    EXPECT_EQ(choice.defaultValue(), QStringLiteral("Office 2007"));

    const PropertyClass yes(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("G"),
                            QStringLiteral("S"), QStringLiteral("L"), true);
    const PropertyClass no(QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("G"),
                           QStringLiteral("S"), QStringLiteral("L"), false);
    EXPECT_EQ(yes.type(), PropertyClass::Boolean);
    EXPECT_EQ(yes.defaultValue(), QStringLiteral("Yes"));
    EXPECT_EQ(no.defaultValue(), QStringLiteral("No"));
    // "No" comes first so that the index of each choice equals the bool it stands for, 0 and 1.
    EXPECT_EQ(yes.enumerates(), (QStringList{"No", "Yes"}));
}

TEST(PropertyClass, SettersAndChoices)
{
    PropertyClass c(QStringLiteral("K"), PropertyClass::Boolean, QString(), QString(), QString(),
                    QString(), QString());
    EXPECT_EQ(c.enumerates(), (QStringList{"No", "Yes"}));
    c.setEnumerates({"Off", "On"});
    EXPECT_EQ(c.enumerates(), (QStringList{"Off", "On"}));
    // An empty list removes the class's own choices, which brings the Boolean fallback back
    // instead of leaving no choices at all.
    c.setEnumerates({});
    EXPECT_EQ(c.enumerates(), (QStringList{"No", "Yes"}));

    PropertyClass e(QStringLiteral("K"), PropertyClass::Enumeration, QString(), QString(),
                    QString(), QString(), QString());
    // The fallback belongs to Boolean; an Enumeration without choices reports an empty list.
    EXPECT_TRUE(e.enumerates().isEmpty());

    c.setLongDescription(QStringLiteral("long"));
    c.setDialogDescription(QStringLiteral("dialog"));
    c.setSpecialValueText(QStringLiteral("None"));
    c.setSuffix(QStringLiteral("seconds"));
    c.setDefault(QStringLiteral("Yes"));
    c.setReadOnly(true);
    c.setPerConfiguration(false);
    auto *editor = reinterpret_cast<PropertyEditor *>(&c); // opaque; only stored
    c.setEditor(editor);
    // Page, group and short description were not set after construction, so they show that the
    // setters leave other attributes alone.
    EXPECT_EQ(texts(c), (QStringList{QString(), QString(), QString(), "long", "seconds", "dialog",
                                     "Yes", "None"}));
    EXPECT_TRUE(c.readOnly());
    EXPECT_FALSE(c.perConfiguration());
    EXPECT_EQ(c.editor(), editor);
    c.setEditor(nullptr); // the class never deletes its editor
}

TEST(PropertyClass, TypeNames)
{
    // The position in this table is the numeric value of the type, so the names must stand in the
    // order of the enumerators.
    const char *names[] = {"Boolean",      "Integer", "IntegerHex",  "IntegerRange", "String",
                           "FileName",     "ProjFileName", "StringList", "DirPath",
                           "DirPathList",  "Enumeration", "Color",    "Font",
                           "FixedPitchFont", "Custom"};
    // The bound must equal the number of names, since a larger one reads past the array. A new
    // type needs a name here, a higher bound and a new first unknown value in the check after the
    // loop.
    for (int i = 0; i < 15; ++i) {
        const PropertyClass c(QStringLiteral("K"), PropertyClass::Type(i), QString(), QString(),
                              QString(), QString(), QString("x"));
        EXPECT_EQ(c.typeAsString(), QString::fromLatin1(names[i])) << i;
    }
    // The values just past each end of the range, 15 and -1, give a name instead of an invalid
    // table access.
    EXPECT_EQ(PropertyClass::typeName(15), QStringLiteral("Unknown"));
    EXPECT_EQ(PropertyClass::typeName(-1), QStringLiteral("Unknown"));
}

TEST(PropertyClass, CatalogueFill)
{
    {
        // No catalogue: every attribute empty, including the Boolean default.
        ASSERT_EQ(stringProvider, nullptr);
        // The two-argument form takes its attributes from the global stringProvider. The assertion
        // above matters because a catalogue still installed by another test would supply texts
        // here.
        const PropertyClass c(QStringLiteral("Environment/Splash Screen"),
                              PropertyClass::Boolean);
        for (const QString &t : texts(c))
            EXPECT_TRUE(t.isNull());
        EXPECT_TRUE(c.enumerates() == QStringList({"No", "Yes"})); // Boolean fallback
        EXPECT_EQ(c.minimum(), 0);
        EXPECT_EQ(c.maximum(), 0);
        // Limits passed as arguments are kept even when there is no catalogue to read from.
        const PropertyClass e(QStringLiteral("E"), PropertyClass::Enumeration, 1, 9);
        EXPECT_TRUE(e.enumerates().isEmpty());
        EXPECT_EQ(e.minimum(), 1);
        EXPECT_EQ(e.maximum(), 9);
    }

    // From here to the end of the test, new classes read this table. Group A mixes good, empty and
    // malformed texts. The limits of B differ from the 1 and 9 passed to its constructor, so a
    // wrong source would show.
    FakeCatalogue catalogue({
        {"A.page", "Environment"},
        {"A.group", " Spaced "},
        {"A.short", "Short"},
        {"A.long", ""},
        {"A.default", "Two"},
        {"A.enumerates", ";One;;Two;"},
        {"A.suffix", "items"},
        {"A.minimum", "-5"},
        {"A.maximum", "12x"},
        {"B.minimum", "99"},
        {"B.maximum", "100"},
        {"B.enumerates", ""},
    });
    const PropertyClass a(QStringLiteral("A"), PropertyClass::Enumeration);
    // The lookups all happen in the constructor and in this order. There is no key for the dialog
    // description or the special value text, which is why both are null below.
    EXPECT_EQ(catalogue.asked,
              (QStringList{"A.page", "A.group", "A.short", "A.long", "A.default", "A.enumerates",
                           "A.suffix", "A.minimum", "A.maximum"}));
    EXPECT_EQ(a.page(), QStringLiteral("Environment"));
    EXPECT_EQ(a.group(), QStringLiteral(" Spaced ")); // taken as written
    EXPECT_EQ(a.shortDescription(), QStringLiteral("Short"));
    // A key that exists with an empty text gives an empty, non-null attribute, while a missing key
    // gives null.
    EXPECT_TRUE(a.longDescription().isEmpty());
    EXPECT_FALSE(a.longDescription().isNull());
    EXPECT_EQ(a.defaultValue(), QStringLiteral("Two"));
    // Splitting ";One;;Two;" at the semicolons gives five pieces, three of them empty; the empty
    // ones are dropped.
    EXPECT_EQ(a.enumerates(), (QStringList{"One", "Two"}));
    EXPECT_EQ(a.suffix(), QStringLiteral("items"));
    EXPECT_EQ(a.minimum(), -5);
    // The whole text must be a number: "12x" gives 0, not the leading 12.
    EXPECT_EQ(a.maximum(), 0); // not a number
    EXPECT_TRUE(a.specialValueText().isNull());
    EXPECT_TRUE(a.dialogDescription().isNull());

    // The form with limits keeps its own and never asks for the catalogue's.
    catalogue.asked.clear();
    const PropertyClass b(QStringLiteral("B"), PropertyClass::IntegerRange, 1, 9);
    // B.minimum is in the table with 99, so this tests that the key is not asked for, not merely
    // that it is missing.
    EXPECT_FALSE(catalogue.asked.contains("B.minimum"));
    EXPECT_TRUE(catalogue.asked.contains("B.suffix"));
    EXPECT_EQ(b.minimum(), 1);
    EXPECT_EQ(b.maximum(), 9);
    EXPECT_TRUE(b.page().isNull()); // missing key: null, no fallback to the save name
    // An empty catalogue text means no choices, not one empty choice.
    EXPECT_TRUE(b.enumerates().isEmpty());
}

TEST(PropertyClass, HexText)
{
    // The text is padded with zeros to as many digits as the maximum has: 15 is f, one digit, so
    // 10 gives "0xa", while 16 is 10 in hex, two digits, so it gives "0x0a". The rows sit on both
    // sides of each power of 16. A maximum of 0 or below adds no padding, and a negative value is
    // written as its 32-bit pattern, so -1 becomes "0xffffffff".
    struct Case {
        int value, maximum;
        const char *text;
    } cases[] = {
        {10, 255, "0x0a"},
        {10, 0, "0xa"},
        {10, -1, "0xa"},
        {4096, 255, "0x1000"},
        {10, 15, "0xa"},
        {10, 16, "0x0a"},
        {10, 4095, "0x00a"},
        {10, 4096, "0x000a"},
        {10, 65535, "0x000a"},
        {10, 65536, "0x0000a"},
        {10, 1048575, "0x0000a"},
        {10, 1048576, "0x00000a"},
        {10, 16777215, "0x00000a"},
        {10, 16777216, "0x000000a"},
        {10, 268435455, "0x000000a"},
        {10, 268435456, "0x0000000a"},
        {0xABCDEF, 0, "0xabcdef"},
        {-1, 255, "0xffffffff"},
        {-16, 0x7fffffff, "0xfffffff0"},
        {0, 0, "0x0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toHexString(c.value, c.maximum), QString::fromLatin1(c.text))
            << c.value << " " << c.maximum;
}

TEST(PropertyClassList, AppendUniqueComparesObjects)
{
    PropertyClass a(QStringLiteral("Same"), PropertyClass::String, QString(), QString(),
                    QString(), QString(), QString());
    // Same save name and type as the first object, so nothing but the address tells the two apart.
    PropertyClass b(QStringLiteral("Same"), PropertyClass::String, QString(), QString(),
                    QString(), QString(), QString());
    PropertyClassList list;
    list.appendUnique(&a);
    list.appendUnique(&a);
    EXPECT_EQ(list.size(), 1);
    list.appendUnique(&b);
    // The second append of the same address was dropped, while the other object was kept in spite
    // of its equal name.
    EXPECT_EQ(list, (QList<PropertyClass *>{&a, &b}));
}
