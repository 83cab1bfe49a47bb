// Conversions of property values to and from their one text, and the value list.
#include "properties/PropertyValue.h"

#include "PropertySupport.h"

#include <gtest/gtest.h>

#include <QLocale>

using dravo::test::WarningCapture;

namespace {

// A null QString and "" compare equal in Qt 6; these checks tell them apart.
enum class Text { Null, Empty, Some };
// Null is tested first because isEmpty is true for a null text as well.
Text kind(const QString &s)
{
    return s.isNull() ? Text::Null : s.isEmpty() ? Text::Empty : Text::Some;
}

// Lets a table row hold a plain C string: nullptr becomes the null text, "" the empty one, and
// other texts are read as UTF-8.
struct Value : SimplePropertyValue
{
    Value(PropertyClass *c, const char *text)
        : SimplePropertyValue(c, text ? QString::fromUtf8(text) : QString())
    {
    }
};

// The caller owns the returned class; the tests hold it in a unique_ptr that outlives the values
// using it. A null def leaves the class without a default.
PropertyClass *choices(PropertyClass::Type type, const QStringList &list, const char *def)
{
    return new PropertyClass(QStringLiteral("K"), type, list, QString(), QString(), QString(),
                             QString(), def ? QString::fromUtf8(def) : QString());
}

} // namespace

TEST(PropertyValueConversion, BoolAndIntFollowChoicesOrText)
{
    PropertyClass yesNo(QStringLiteral("B"), QString(), QString(), QString(), QString(), false);
    PropertyClass yesDefault(QStringLiteral("B"), QString(), QString(), QString(), QString(),
                             true);
    // With three choices the two conversions part: "Auto" is index 2 for toInt but false for
    // toBool. An empty text takes the default and gives 2, while the unlisted "auto" gives 0,
    // because a text that is present does not fall back to the default.
    std::unique_ptr<PropertyClass> offOnAuto(
        choices(PropertyClass::Enumeration, {"Off", "On", "Auto"}, "Auto"));
    std::unique_ptr<PropertyClass> offOnBool(choices(PropertyClass::Boolean, {"Off", "On"}, "On"));
    // Without choices, toInt parses the text itself. Prefixes select the base, so "0x10" is 16 and
    // "010" is octal 8, which makes "08" invalid. Invalid or overflowing texts give 0: 2147483647
    // is kept, 2147483648 is not.
    PropertyClass integer(QStringLiteral("I"), PropertyClass::Integer, QString(), QString(),
                          QString(), QString(), QString());
    // The default goes through the same parser as a stored text, so "0x10" gives 16.
    PropertyClass integerDefault(QStringLiteral("I"), PropertyClass::Integer, QString(), QString(),
                                 QString(), QString(), QStringLiteral("0x10"));

    // The rows show two ways to be true: the text is the choice at index 1, as "On" is in {"Off",
    // "On"}, or it is a word such as "yes", "true" or "1" after lower-casing. The two results can
    // differ: "YES" on a No/Yes class is true, yet its index is 0.
    struct Case {
        PropertyClass *cls;
        const char *text;
        bool toBool;
        int toInt;
    } cases[] = {
        {&yesNo, "Yes", true, 1},
        {&yesNo, "No", false, 0},
        {&yesNo, "YES", true, 0},   // lower-case word rule; not a choice, so index 0
        {&yesNo, "On", false, 0},
        {&yesNo, "1", true, 0},
        {&yesNo, "0", false, 0},
        {&yesNo, "true", true, 0},
        {&yesDefault, "", true, 1}, // empty text: the default "Yes" is used
        {&yesDefault, nullptr, true, 1},
        {offOnAuto.get(), "On", true, 1},
        {offOnAuto.get(), "Off", false, 0},
        {offOnAuto.get(), "Auto", false, 2},
        {offOnAuto.get(), "auto", false, 0},
        {offOnAuto.get(), "", false, 2}, // default Auto
        {offOnBool.get(), "Off", false, 0},
        {offOnBool.get(), "On", true, 1},
        {offOnBool.get(), "Yes", true, 0},
        {&integer, "1", true, 1},
        {&integer, "2", false, 2},
        {&integer, "0x10", false, 16},
        {&integer, "0X1f", false, 31},
        {&integer, "010", false, 8},
        {&integer, "08", false, 0},
        {&integer, "-5", false, -5},
        {&integer, "-0x10", false, -16},
        {&integer, "12abc", false, 0},
        {&integer, "4294967296", false, 0},
        {&integer, "2147483647", false, 2147483647},
        {&integer, "-2147483648", false, -2147483647 - 1},
        {&integer, "2147483648", false, 0},
        {&integer, "0b101", false, 0},
        {&integer, "1.5", false, 0},
        {&integer, "1e3", false, 0},
        {&integer, "inf", false, 0},
        {&integer, "0x", false, 0},
        {&integer, "-", false, 0},
        {&integer, "0", false, 0},
        {&integer, "", false, 0},
        {&integerDefault, "", false, 16},
    };
    for (const Case &c : cases) {
        Value v(c.cls, c.text);
        SCOPED_TRACE(std::string(c.cls->typeAsString().toStdString()) + " '"
                     + (c.text ? c.text : "(null)") + "'");
        EXPECT_EQ(v.toBool(), c.toBool);
        EXPECT_EQ(v.toInt(), c.toInt);
    }
}

TEST(PropertyValueConversion, IntegerParsingIgnoresTheLocale)
{
    // A default-constructed QLocale is a copy of the current default. It must be put back at the
    // end, since the default is shared by the whole process. The checks in between are EXPECTs,
    // which do not return early; a failing ASSERT would skip the restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PropertyClass integer(QStringLiteral("I"), PropertyClass::Integer, QString(), QString(),
                          QString(), QString(), QString());
    // In German the dot groups thousands, so a parser that followed the locale would read this as
    // 1000.
    EXPECT_EQ(Value(&integer, "1.000").toInt(), 0);
    EXPECT_EQ(Value(&integer, "1000").toInt(), 1000);
    QLocale::setDefault(saved);
}

TEST(PropertyValueConversion, SetIntAndBoolPerTypeWithWarnings)
{
    PropertyClass boolean(QStringLiteral("B"), PropertyClass::Boolean, QString(), QString(),
                          QString(), QString(), QString());
    std::unique_ptr<PropertyClass> twoChoices(
        choices(PropertyClass::Enumeration, {"Left", "Right"}, "Right"));
    // The maximum 4095 is fff, three digits, so 255 is stored as "0x0ff". The wider 0x12345 keeps
    // its five digits.
    PropertyClass hex(QStringLiteral("H"), PropertyClass::IntegerHex, 0, 4095, QString(),
                      QString(), QString(), QString(), 0);
    PropertyClass range(QStringLiteral("R"), PropertyClass::IntegerRange, 2, 10, QString(),
                        QString(), QString(), QString(), 3);
    PropertyClass integer(QStringLiteral("I"), PropertyClass::Integer, QString(), QString(),
                          QString(), QString(), QString());
    PropertyClass string(QStringLiteral("S"), PropertyClass::String, QString(), QString(),
                         QString(), QString(), QString());
    PropertyClass colour(QStringLiteral("C"), PropertyClass::Color, QString(), QString(),
                         QString(), QString(), QString());

    const QString nonInteger =
        QStringLiteral("PropertyValue::setValue(int): Setting a non-integer property");
    const QString notInChoices =
        QStringLiteral("PropertyValue::setValue(int): Setting an enumeration to a value which "
                       "isn't in its enumerates");
    const QString nonBoolean =
        QStringLiteral("PropertyValue::setValue(int): Setting a non-Boolean property");

    // stored: what the value holds afterwards, starting from the text "old"; nullptr = null.
    struct Case {
        PropertyClass *cls;
        bool useBool;
        int n;
        const char *stored;
        // Warnings are expected in the order they are given. Setting a bool on a String warns
        // first about the non-Boolean property, then, as the value is also tried as an int, about
        // the non-integer one.
        QStringList warnings;
    } cases[] = {
        {&boolean, false, 1, "Yes", {}},
        {&boolean, false, 0, "No", {}},
        {&boolean, false, 2, nullptr, {notInChoices}},
        {&boolean, false, -1, nullptr, {notInChoices}},
        {&boolean, true, 1, "Yes", {}},
        {&boolean, true, 0, "No", {}},
        {twoChoices.get(), false, 1, "Right", {}},
        {twoChoices.get(), false, 3, nullptr, {notInChoices}},
        {twoChoices.get(), true, 1, "Right", {nonBoolean}},
        {twoChoices.get(), true, 0, "Left", {nonBoolean}},
        {&hex, false, 255, "0x0ff", {}},
        {&hex, false, 0x12345, "0x12345", {}},
        {&hex, false, -1, "0xffffffff", {}},
        {&hex, true, 1, "0x001", {nonBoolean}},
        {&range, false, 42, "42", {}}, // no range check on store
        {&range, true, 0, "0", {nonBoolean}},
        {&integer, false, -7, "-7", {}},
        {&integer, true, 1, "1", {nonBoolean}},
        {&string, false, 5, "old", {nonInteger}},
        {&string, true, 1, "old", {nonBoolean, nonInteger}},
        {&colour, false, 5, "old", {nonInteger}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls->saveName().toStdString() + " " + std::to_string(c.n)
                     + (c.useBool ? " as bool" : " as int"));
        // Starting from "old" separates two kinds of refusal. A type that takes no integers leaves
        // the text alone, while an index outside the choices clears it to null.
        SimplePropertyValue v(c.cls, QStringLiteral("old"));
        WarningCapture warnings;
        // The argument's type picks the overload: the comparison yields a bool, and the plain
        // member in the other branch is an int.
        if (c.useBool)
            v.setValue(c.n != 0);
        else
            v.setValue(c.n);
        EXPECT_EQ(warnings.take(), c.warnings);
        if (c.stored) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.stored));
        } else {
            // A null text needs its own check, as comparing with an empty string would also pass
            // for "".
            EXPECT_TRUE(v.toString().isNull()) << v.toString().toStdString();
        }
    }

    // The choice left null falls back to the default's index.
    SimplePropertyValue v(twoChoices.get(), QStringLiteral("Left"));
    {
        // The block ends the capture early, so this expected warning does not mix with those
        // collected further down.
        WarningCapture warnings;
        v.setValue(3);
    }
    // The text was "Left", index 0, so the 1 can come only from the default "Right".
    EXPECT_EQ(v.toInt(), 1);

    // The int constructor applies the same rules.
    WarningCapture warnings;
    EXPECT_EQ(SimplePropertyValue(&hex, 10).toString(), QStringLiteral("0x00a"));
    // A Boolean class has two choices, so 7 is no valid index. The value is still constructed, but
    // with the null text.
    EXPECT_TRUE(SimplePropertyValue(&boolean, 7).toString().isNull());
    // One warning for two constructions: the hex value was accepted silently.
    EXPECT_EQ(warnings.take(), QStringList{notInChoices});
}

TEST(PropertyValueConversion, StringListsRoundTripWithEscapes)
{
    PropertyClass list(QStringLiteral("L"), PropertyClass::StringList, QString(), QString(),
                       QString(), QString(), QString());
    PropertyClass listDefault(QStringLiteral("L"), PropertyClass::StringList, QString(),
                              QString(), QString(), QString(), QStringLiteral("a;b"));
    PropertyClass listEmptyDefault(QStringLiteral("L"), PropertyClass::StringList, QString(),
                                   QString(), QString(), QString(), QStringLiteral(""));

    // text is the encoded form, keep the items read back with toStringList(true) and drop those
    // with toStringList(false), which leaves out empty items. In the encoding a semicolon
    // separates items, and a backslash goes before each semicolon or backslash inside an item. The
    // three items of the first row thus end in a separator, because the last one is empty.
    struct Case {
        const char *name;
        QStringList items;
        const char *text; // nullptr: the null text
        QStringList keep;
        QStringList drop;
    } cases[] = {
        {"escapes", {"left;right", "up\\down", ""}, "left\\;right;up\\\\down;",
         {"left;right", "up\\down", ""}, {"left;right", "up\\down"}},
        {"empty list", {}, nullptr, {""}, {}},
        {"one empty item", {""}, "", {""}, {}},
        {"three empty items", {"", "", ""}, ";;", {"", "", ""}, {}},
        {"empty in the middle", {"a", "", "b"}, "a;;b", {"a", "", "b"}, {"a", "b"}},
        {"trailing backslash", {"a\\"}, "a\\\\", {"a\\"}, {"a\\"}},
        {"unicode", {QString::fromUtf8("\u00e4;\u20ac")}, "\u00e4\\;\u20ac",
         {QString::fromUtf8("\u00e4;\u20ac")}, {QString::fromUtf8("\u00e4;\u20ac")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimplePropertyValue v(&list);
        v.setValue(c.items);
        // An empty list and a list with one empty item differ in the stored text, null against "".
        // Yet both read back as one empty item when empty items are kept, so the empty list does
        // not survive that round trip.
        if (c.text) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.text));
            EXPECT_FALSE(v.toString().isNull());
        } else {
            EXPECT_TRUE(v.toString().isNull());
        }
        EXPECT_EQ(v.toStringList(true), c.keep);
        EXPECT_EQ(v.toStringList(false), c.drop);
        // The list comparison above treats null and empty items as equal, so each item is checked
        // for null here.
        for (const QString &item : v.toStringList(true))
            EXPECT_FALSE(item.isNull()) << "an empty item is the empty text";
    }

    // Texts not written by the encoder: a final lone "\" is itself, "\x" is x.
    struct Decode {
        // A bare ";" separates two empty items, while an escaped one is a single item holding the
        // semicolon.
        const char *text;
        QStringList keep;
    } decodes[] = {
        {"a\\", {"a\\"}},
        {"\\a\\b;c", {"ab", "c"}},
        {";", {"", ""}},
        {"\\;", {";"}},
    };
    for (const Decode &d : decodes) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(SimplePropertyValue(&list, QString::fromUtf8(d.text)).toStringList(true),
                  d.keep);
    }

    // An empty list stores the null text, so the class default's items come back.
    SimplePropertyValue withDefault(&listDefault);
    withDefault.setValue(QStringList{});
    EXPECT_EQ(withDefault.toStringList(false), (QStringList{"a", "b"}));
    // With both the stored text and the default empty, there is still one empty item to keep, or
    // none once empty items are dropped.
    SimplePropertyValue emptyBoth(&listEmptyDefault, QStringLiteral(""));
    EXPECT_EQ(emptyBoth.toStringList(true), QStringList{""});
    EXPECT_EQ(emptyBoth.toStringList(false), QStringList{});
}

// Colours and fonts are texts here: a Color class takes its default as text, and a value
// stores whatever text it is given (properties/gui converts them).
TEST(PropertyValueConversion, ColoursAndFontsAreTexts)
{
    const PropertyClass red(QStringLiteral("C"), PropertyClass::Color, QString(), QString(),
                            QString(), QString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(red.type(), PropertyClass::Color);
    EXPECT_EQ(red.defaultValue(), QStringLiteral("#ff0000"));
    EXPECT_TRUE(red.enumerates().isEmpty());
    // The constructor takes a non-const pointer, hence the cast. The class object itself is const,
    // so nothing may be written through this pointer.
    Value v(const_cast<PropertyClass *>(&red), "");
    // effectiveText replaces an empty stored text by the default; toString on the next line still
    // shows what is stored.
    EXPECT_EQ(v.effectiveText(), QStringLiteral("#ff0000"));
    EXPECT_TRUE(v.toString().isEmpty());
}

TEST(PropertyValueConversion, Rectangles)
{
    PropertyClass custom(QStringLiteral("X"), PropertyClass::Custom, QString(), QString(),
                         QString(), QString(), QString());
    // A rectangle is exactly four decimal integers: x, y, width, height. A missing, empty, extra
    // or malformed part rejects the whole text and gives a null QRect, and the hex form that toInt
    // accepts is refused here.
    struct RectCase {
        const char *text;
        QRect rect;
    } rects[] = {
        {"10,20,30,40", QRect(10, 20, 30, 40)},
        {"-1,-2,3,4", QRect(-1, -2, 3, 4)},
        {"10,20,30", QRect()},
        {"10,20,,40", QRect()},
        {"10,20,30,40,50", QRect()},
        {"10,20,30,4x", QRect()},
        {"0x1,2,3,4", QRect()},
        {"", QRect()},
        {nullptr, QRect()},
    };
    for (const RectCase &c : rects) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Value(&custom, c.text).toRect(), c.rect);
    }
    SimplePropertyValue r(&custom);
    // QRect counts both corner points as inside, so the width is 39 - 10 + 1 = 30 and the height
    // 59 - 20 + 1 = 40. The text holds these sizes, not the second corner.
    r.setValue(QRect(QPoint(10, 20), QPoint(39, 59)));
    EXPECT_EQ(r.toString(), QStringLiteral("10,20,30,40"));
    r.setValue(QRect());
    EXPECT_EQ(r.toString(), QStringLiteral("0,0,0,0"));
    // toRect reads the stored text only, never the default.
    PropertyClass rectDefault(QStringLiteral("X"), PropertyClass::Custom, QString(), QString(),
                              QString(), QString(), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(Value(&rectDefault, "").toRect(), QRect());
}

TEST(PropertyValueConversion, NullAndEmptyStayApart)
{
    // The class has a default so that a toString which applied it would show up in the null and
    // empty checks.
    PropertyClass string(QStringLiteral("S"), PropertyClass::String, QString(), QString(),
                         QString(), QString(), QStringLiteral("dflt"));
    SimplePropertyValue v(&string);
    EXPECT_EQ(kind(v.toString()), Text::Null);
    v.setValue(QStringLiteral(""));
    EXPECT_EQ(kind(v.toString()), Text::Empty); // toString applies no default
    // The cast selects the const char * overload, which turns a null pointer into the null text
    // rather than an empty one.
    v.setValue(static_cast<const char *>(nullptr));
    EXPECT_EQ(kind(v.toString()), Text::Null);
    // Without a const char * overload a literal would go to setValue(bool), because a pointer
    // converts to bool by a built-in conversion, which C++ prefers to building a QString.
    v.setValue("");
    EXPECT_EQ(kind(v.toString()), Text::Empty);
    // These two bytes are the UTF-8 form of one character, U+00E4; reading them as Latin-1 would
    // give two.
    v.setValue("\xc3\xa4");
    EXPECT_EQ(v.toString(), QString(QChar(0xe4)));
    v.setToDefault();
    // As toString applies no default, this shows that the default was copied into the stored text.
    EXPECT_EQ(v.toString(), QStringLiteral("dflt"));
}

TEST(PropertyValueState, FlagsAndRebinding)
{
    PropertyClass locked(QStringLiteral("A"), PropertyClass::String, QString(), QString(),
                         QString(), QString(), QStringLiteral("a-default"));
    locked.setReadOnly(true);
    PropertyClass open(QStringLiteral("B"), PropertyClass::Boolean, QString(), QString(),
                       QString(), QString(), QString());

    SimplePropertyValue simple(&open);
    // A value built from a class alone starts read-only even though its class is not.
    EXPECT_TRUE(simple.readOnly());
    EXPECT_TRUE(simple.transient());
    EXPECT_TRUE(simple.visible());
    EXPECT_TRUE(simple.inherited());
    EXPECT_TRUE(simple.toString().isNull());

    // A null class is ignored, so a value that has a class keeps it.
    simple.setPropertyClass(nullptr);
    EXPECT_EQ(simple.propertyClass(), &open);
    // Both flags are moved away from what the next call should set, so that its effect can be
    // seen.
    simple.setReadOnly(false);
    simple.setVisible(false);
    simple.setPropertyClass(&locked);
    EXPECT_EQ(simple.propertyClass(), &locked);
    // Binding to a class resets the value: read-only follows the new class, visible becomes true
    // and the text becomes the class default, replacing the null text held so far.
    EXPECT_TRUE(simple.readOnly());
    EXPECT_TRUE(simple.visible());
    EXPECT_EQ(simple.toString(), QStringLiteral("a-default"));
    simple.setPropertyClass(&open);
    EXPECT_FALSE(simple.readOnly());
    // This "No" is the default the Boolean class received in place of its null one.
    EXPECT_EQ(simple.toString(), QStringLiteral("No"));
}

namespace {

// Counts live instances so that the list's deletions can be checked exactly.
struct Counted : SimplePropertyValue
{
    static int alive;
    Counted(PropertyClass *c, bool transientValue)
        : SimplePropertyValue(c)
    {
        // A value built from a class alone is transient, so one that the list must not delete has
        // to turn the flag off here.
        setTransient(transientValue);
        ++alive;
    }
    // The destructor overrides a virtual one, so a deletion through a base pointer is counted too.
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

// A value that is given no class, for testing how the list refuses one.
struct Classless : PropertyValue
{
    void setPropertyValue(const QString &) override {}
    QString propertyValue() const override { return QString(); }
};

} // namespace

TEST(PropertyValueList, DeletesExactlyItsTransientValues)
{
    PropertyClass a(QStringLiteral("A"), PropertyClass::String, QString(), QString(), QString(),
                    QString(), QString());
    PropertyClass b(QStringLiteral("B"), PropertyClass::String, QString(), QString(), QString(),
                    QString(), QString());
    PropertyClass sameName(QStringLiteral("A"), PropertyClass::String, QString(), QString(),
                           QString(), QString(), QString());
    // The counter is static and keeps its value between runs in one process, so it is reset before
    // the first instance is made.
    Counted::alive = 0;
    // Both owners are declared outside the block and so outlive the list. If the list deleted
    // either value, it would be destroyed twice.
    auto kept = std::make_unique<Counted>(&b, false);
    auto refused = std::make_unique<Counted>(&a, true);
    {
        // The list's own flag matters as well: a transient list deletes its transient values when
        // it is destroyed. A list is not transient by default.
        PropertyValueList list(true);
        EXPECT_TRUE(list.transient());
        auto *first = new Counted(&a, true);
        list.appendUnique(first);
        list.appendUnique(refused.get()); // same class object: refused, not deleted
        list.appendUnique(kept.get());
        auto *third = new Counted(&sameName, true); // equal save name, other class: kept
        list.appendUnique(third);
        // Plain append does not check for duplicates, so the same pointer now stands in the list
        // twice.
        list.append(third); // listed twice by hand: still deleted once
        EXPECT_EQ(list.size(), 4);
        EXPECT_EQ(list.find(&a), first);
        EXPECT_EQ(list.find(&b), kept.get());
        EXPECT_EQ(list.find(&sameName), third);

        WarningCapture warnings;
        list.appendUnique(nullptr);
        // Declared after the list and therefore destroyed before it; had the list accepted this
        // value, it would be left with a dangling pointer.
        Classless classless;
        list.appendUnique(&classless);
        EXPECT_EQ(warnings.take(),
                  QStringList(2, "Bad property value in PropertyValueList::appendUnique"));
        // The four entries are first, kept and third twice; both bad values were refused.
        EXPECT_EQ(list.size(), 4);
        // Four objects are alive: first, third, kept and refused. Leaving the block deletes first
        // and third, which gives the 2 checked below.
        EXPECT_EQ(Counted::alive, 4);
    }
    EXPECT_EQ(Counted::alive, 2); // the two values owned here survive
    EXPECT_FALSE(PropertyValueList().transient());
}

