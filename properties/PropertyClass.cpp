#include "properties/PropertyClass.h"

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
    if (m_type == Boolean && m_defaultValue.isEmpty())
        m_defaultValue = QStringLiteral("No");
}

PropertyClass::~PropertyClass() = default;
