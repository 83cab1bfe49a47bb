// Helpers shared by the property tests: warning capture and a fake message catalogue.
#pragma once

#include "properties/StringProvider.h"
#include "tests/common/TestUtil.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages ("(null)" for the null text).
inline void PrintTo(const QString &s, std::ostream *os)
{
    if (s.isNull())
        *os << "(null)";
    else
        *os << '"' << s.toStdString() << '"';
}

namespace dravo::test {

// A StringProvider over a fixed table; installs itself as stringProvider while it lives.
class FakeCatalogue : public StringProvider
{
public:
    explicit FakeCatalogue(QHash<QString, QString> entries = {});
    ~FakeCatalogue() override;

    QString message(const QString &key) const override;
    void set(const QString &key, const QString &text) { m_entries.insert(key, text); }

    mutable QStringList asked; // keys looked up, in order

private:
    QHash<QString, QString> m_entries;
    StringProvider *m_previous;
};

} // namespace dravo::test
