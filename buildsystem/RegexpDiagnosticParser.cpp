/*
 * Turns a build log line into a bookmark by trying the stored expressions slot by slot, the slot's
 * index being the level. What setRegexp stores decides which slots parse can use.
 */
#include "buildsystem/RegexpDiagnosticParser.h"

void RegexpDiagnosticParser::setRegexp(Bookmark::Level level, const QRegularExpression &expression)
{
    if (level >= 0 && level < qsizetype(m_expressions.size()))
        m_expressions[level] = expression;
}

QRegularExpression RegexpDiagnosticParser::regexp(Bookmark::Level level) const
{
    if (level >= 0 && level < qsizetype(m_expressions.size()))
        return m_expressions[level];
    return QRegularExpression();
}

bool RegexpDiagnosticParser::parse(const QString &, const QString &, const QString &line, Bookmark &bookmark, bool)
{
    for (int level = 0; level < int(m_expressions.size()); ++level) {
        const QRegularExpression &e = m_expressions[level];
        // An empty pattern matches every line, so without this test an unset level 0 would claim
        // the whole log.
        if (e.pattern().isEmpty() || !e.isValid())
            continue;
        const QRegularExpressionMatch m = e.match(line);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        int lineNumber = m.captured(2).toInt(&ok, 10);
        if (!ok)
            lineNumber = 0;
        bookmark = Bookmark(m.captured(1), lineNumber, -1, m.captured(3), Bookmark::Level(level),
                            GradientFill::NoFill, 0, QString(), 0);
        return true;
    }
    return false;
}
