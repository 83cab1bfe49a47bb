// A completion source over a fixed word list, for the console tests: the words that begin with
// the prefix when both are compared in upper case, in list order.
#pragma once

#include "ui/docking/output/ConsoleWidget.h"

#include <QStringList>

namespace dravo::test {

class WordSource : public AutocompleteInterface
{
public:
    QStringList match(const QString &prefix) override
    {
        QStringList kept;
        for (const QString &w : std::as_const(words))
            if (w.toUpper().startsWith(prefix.toUpper()))
                kept << w;
        return kept;
    }
    QStringList words{QStringLiteral("DUP"), QStringLiteral("DUP2"), QStringLiteral("DUPX"), QStringLiteral("SWAP")};
};

} // namespace dravo::test
