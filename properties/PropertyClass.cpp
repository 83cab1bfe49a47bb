/*
 * Builds property definitions, either from texts passed in or from the process-wide
 * stringProvider, and answers their type names and choices. The two catalogue constructors store
 * key and type and then call fillFromCatalogue once; the others here set the members directly.
 * Start-up order therefore matters: a catalogue definition constructed before stringProvider is
 * set keeps its empty texts. The type name table serves typeName and, through it, the matching of
 * type texts in property elements.
 */
#include "properties/PropertyClass.h"

#include "foundation/Seams.h"
#include "properties/PropertyTextPrivate.h"
#include "properties/StringProvider.h"

StringProvider *stringProvider = nullptr;

namespace {

// Indexed by the numeric value of PropertyClass::Type, so the order must follow the enum. A new
// type needs its name appended here: typeCount comes from the array, and without the name typeName
// answers "Unknown" for the new number.
constexpr const char *typeNames[] = {
    "Boolean", "Integer", "IntegerHex", "IntegerRange", "String", "FileName", "ProjFileName",
    "StringList", "DirPath", "DirPathList", "Enumeration", "Color", "Font", "FixedPitchFont",
    "Custom",
};
constexpr int typeCount = int(sizeof typeNames / sizeof typeNames[0]);

} // namespace

PropertyClass::PropertyClass(const QString &saveName, Type type)
    : m_saveName(saveName)
    , m_type(type)
{
    fillFromCatalogue(true);
}

PropertyClass::PropertyClass(const QString &saveName, Type type, int minimum, int maximum)
    : m_saveName(saveName)
    , m_type(type)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    // Limits are not read here, so the catalogue cannot overwrite the two passed in.
    fillFromCatalogue(false);
}

PropertyClass::PropertyClass(const QString &saveName, Type type, const QString &page,
                             const QString &group, const QString &shortDescription,
                             const QString &longDescription, const QString &defaultValue)
    : m_saveName(saveName)
    , m_group(group)
    , m_shortDescription(shortDescription)
    , m_longDescription(longDescription)
    , m_defaultValue(defaultValue)
    , m_page(page)
    , m_type(type)
{
    if (m_type == Boolean && m_defaultValue.isNull())
        m_defaultValue = QStringLiteral("No");
}

// The default's text is worked out from the parameters type and maximum, not from m_type and
// m_maximum: those members are declared after m_defaultValue and are not yet initialised when it
// is built.
PropertyClass::PropertyClass(const QString &saveName, Type type, int minimum, int maximum,
                             const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             int defaultValue)
    : m_saveName(saveName)
    , m_group(group)
    , m_shortDescription(shortDescription)
    , m_longDescription(longDescription)
    , m_defaultValue(type == IntegerHex ? toHexString(defaultValue, maximum)
                                        : QString::number(defaultValue))
    , m_page(page)
    , m_type(type)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
}

PropertyClass::PropertyClass(const QString &saveName, Type type, const QStringList &enumerates,
                             const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             const QString &defaultValue)
    : m_saveName(saveName)
    , m_group(group)
    , m_shortDescription(shortDescription)
    , m_longDescription(longDescription)
    , m_defaultValue(defaultValue)
    , m_page(page)
    , m_type(type)
    , m_enumerates(enumerates)
{
}

PropertyClass::PropertyClass(const QString &saveName, const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             bool defaultValue)
    : m_saveName(saveName)
    , m_group(group)
    , m_shortDescription(shortDescription)
    , m_longDescription(longDescription)
    , m_defaultValue(defaultValue ? QStringLiteral("Yes") : QStringLiteral("No"))
    , m_page(page)
    , m_type(Boolean)
    , m_enumerates({QStringLiteral("No"), QStringLiteral("Yes")})
{
}

PropertyClass::~PropertyClass() = default;

void PropertyClass::fillFromCatalogue(bool readLimits)
{
    const StringProvider *catalogue = stringProvider;
    if (!catalogue)
        return;
    auto message = [&](const char *suffix) {
        return catalogue->message(m_saveName + QLatin1String(suffix));
    };
    m_page = message(".page");
    m_group = message(".group");
    m_shortDescription = message(".short");
    m_longDescription = message(".long");
    m_defaultValue = message(".default");
    m_enumerates = PropertyText::splitChoices(message(".enumerates"));
    m_suffix = message(".suffix");
    if (readLimits) {
        auto number = [&](const char *suffix) {
            // A limit text that is not a signed decimal number gives 0. "-5" is accepted here,
            // unlike in a property element, whose limits are unsigned.
            int n = 0;
            return PropertyText::parseSignedDecimal(message(suffix), &n) ? n : 0;
        };
        m_minimum = number(".minimum");
        m_maximum = number(".maximum");
    }
}

QString PropertyClass::typeName(int type)
{
    if (type < 0 || type >= typeCount)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(typeNames[type]);
}

QString PropertyClass::typeAsString() const
{
    return typeName(m_type);
}

QStringList PropertyClass::enumerates() const
{
    // The provider outranks both a stored list and the Boolean fallback. Its answer is not kept,
    // so its cost is paid on each call.
    if (m_enumeratesProvider)
        return m_enumeratesProvider();
    if (m_type == Boolean && m_enumerates.isEmpty())
        return {QStringLiteral("No"), QStringLiteral("Yes")};
    return m_enumerates;
}

void PropertyClassList::appendUnique(PropertyClass *propertyClass)
{
    if (!contains(propertyClass))
        append(propertyClass);
}

QString toHexString(int value, int maximum)
{
    // Digits needed for the maximum: the limits 15, 255, ... 268,435,455 by signed comparison.
    int width = 8;
    static constexpr int limits[] = {15, 255, 4095, 65535, 1048575, 16777215, 268435455};
    // The first limit not below the maximum sets the width: 4095 stops at index 2 and gives 3
    // digits, so the value 26 becomes "0x01a". A maximum above the last limit leaves 8.
    for (int i = 0; i < 7; ++i) {
        if (maximum <= limits[i]) {
            width = i + 1;
            break;
        }
    }
    // The cast makes -1 come out as "0xffffffff" instead of a signed number. The width is a
    // minimum, so 300 with a maximum of 255 gives "0x12c".
    return QStringLiteral("0x")
           + QStringLiteral("%1").arg(static_cast<quint32>(value), width, 16, QLatin1Char('0'));
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("stringProvider", "settings", "no text catalogue", [] { return stringProvider != nullptr; });
