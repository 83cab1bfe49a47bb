/*
 * Builds tip and selector texts, escaping words and plain values for rich text.
 */
#include "ide/debugviews/DebugTips.h"

namespace debugtips {

QString dataTip(const QString &word, const QString &value)
{
    // Both arguments go into one arg call, so a %2 inside the word is not replaced by the value.
    return QStringLiteral("  %1 = %2  ").arg(word.toHtmlEscaped(), value.toHtmlEscaped());
}

QString extendedDataTip(const QString &word, const QString &formattedRows)
{
    // The rows are inserted as markup, unescaped.
    return QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + word.toHtmlEscaped() +
           QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center><p><table border=\"0\" cellpadding=\"0\" "
                          "cellspacing=\"0\">") +
           formattedRows + QStringLiteral("</table>");
}

QString unknownFunction(const QString &formattedPc)
{
    return QStringLiteral("Unknown function at ") + formattedPc;
}

} // namespace debugtips
