// xmllint as the oracle of the GUI definition tests.
#pragma once

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QString>

namespace dravo::test {

// xmllint's answer to an XPath expression over the file; fails the test when xmllint is
// missing or refuses.
inline QString xpath(const QString &file, const QString &expression)
{
    const QString xmllint = findTool(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        ADD_FAILURE() << "xmllint is missing (scripts/install-deps installs libxml2-utils)";
        return QString();
    }
    const ToolResult r = runTool(xmllint, {QStringLiteral("--xpath"), expression, file});
    // xmllint ends with status 10 and "XPath set is empty" for an empty node set.
    if (r.exitCode != 0 && r.exitCode != 10)
        ADD_FAILURE() << "xmllint " << expression.toStdString() << ": " << r.err.toStdString();
    // xmllint ends a string result with a line break of its own.
    QString out = QString::fromUtf8(r.out);
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace dravo::test
