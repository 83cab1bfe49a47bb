// Test helpers for Qt DOM results: a canonical text form and a capture of Qt warnings.
#pragma once

#include "tests/common/TestUtil.h"

#include <QDomNode>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in GoogleTest messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

// Elements as <tag a="v" ...>children</tag> (attributes sorted by name, since Qt's DOM keeps
// them in hash order) or <tag .../> without children; text as it stands; comments <!--x-->;
// CDATA as <![CDATA[x]]>; processing instructions and the document type are left out.
QString dumpDom(const QDomNode &node);

using dravo::test::WarningCapture;
