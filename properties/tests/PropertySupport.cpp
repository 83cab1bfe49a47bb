/*
 * Installs a fixed text table as the global stringProvider, records each key asked for, and
 * restores the previous provider on destruction, so nested instances must end in reverse order.
 */
#include "PropertySupport.h"

namespace dravo::test {

FakeCatalogue::FakeCatalogue(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
    , m_previous(stringProvider)
{
    stringProvider = this;
}

FakeCatalogue::~FakeCatalogue()
{
    stringProvider = m_previous;
}

QString FakeCatalogue::message(const QString &key) const
{
    asked.append(key);
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? QString() : *it;
}

} // namespace dravo::test
