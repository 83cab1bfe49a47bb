// The property-element constructor of PropertyClass.
#include "properties/PropertyClass.h"

#include "properties/PropertyTextPrivate.h"

#include "foundation/XMLDocument.h"

namespace {

// Attribute texts are the document's 8-bit (UTF-8) text; a missing attribute is the null text.
QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

PropertyClass::Type typeFromText(const QString &text)
{
    for (int t = PropertyClass::Boolean; t <= PropertyClass::Custom; ++t) {
        if (text == PropertyClass::typeName(t))
            return PropertyClass::Type(t);
    }
    return PropertyClass::Boolean;
}

} // namespace

PropertyClass::PropertyClass(const XMLElement *element)
{
    if (!element)
        return;
    m_saveName = attributeText(element, "name");
    m_type = typeFromText(attributeText(element, "type"));
    m_group = attributeText(element, "group");
    m_shortDescription = attributeText(element, "short");
    m_longDescription = attributeText(element, "long");
    if (element->hasAttribute("default"))
        m_defaultValue = attributeText(element, "default");
    // Limits are unsigned decimal numbers of at most 32 bits; anything else gives 0.
    auto limit = [&](const char *name) {
        int n = 0;
        return PropertyText::parseUnsigned32(attributeText(element, name), &n) ? n : 0;
    };
    if (element->hasAttribute("minimum"))
        m_minimum = limit("minimum");
    if (element->hasAttribute("maximum"))
        m_maximum = limit("maximum");
    if (element->hasAttribute("enumeration"))
        m_enumerates = PropertyText::splitChoices(attributeText(element, "enumeration"));
    if (element->hasAttribute("specialvalue"))
        m_specialValueText = attributeText(element, "specialvalue");
}
