// What the directive tests share: a reader that keeps its warnings, the warnings' prefix, and
// the warnings with the fixture folder written as DATA so that they compare across checkouts.
#pragma once

#include "foundation/XMLPP2.h"

#include <QString>
#include <QStringList>

struct DirectiveReader : XMLPP2 {
    QStringList warnings;
    void warning(const QString &message) override { warnings.append(message); }
};

inline const QString kDirectiveWarning = QStringLiteral("XmlPP::processConditionals(): ");

inline QStringList shownWarnings(QStringList warnings, const QString &fixtureDir)
{
    for (QString &w : warnings)
        w.replace(fixtureDir, QStringLiteral("DATA"));
    return warnings;
}
