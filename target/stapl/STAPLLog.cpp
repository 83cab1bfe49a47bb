#include "target/stapl/STAPLLog.h"

STAPLLog::~STAPLLog() = default;

STAPLDiagnosticParser::STAPLDiagnosticParser()
    // Minimal matching: the location ends at the first "(digits): error: " of the line.
    : m_pattern(QStringLiteral("^(.*?)\\(([0-9]*)\\): error: (.*)$"))
{
}

bool STAPLDiagnosticParser::parse(const QString &, const QString &, const QString &line, Bookmark &bookmark, bool)
{
    const QRegularExpressionMatch m = m_pattern.match(line);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    int number = m.captured(2).toInt(&ok, 10);
    if (!ok)
        number = 0;
    bookmark = Bookmark(m.captured(1), number, -1, m.captured(3), Bookmark::Error, GradientFill::NoFill, 0,
                        QString(), 0);
    return true;
}

STAPLTextLog::STAPLTextLog() = default;

void STAPLTextLog::clear()
{
    m_entries.clear();
    m_errors = 0;
}

void STAPLTextLog::beginGroup(const QString &text, int)
{
    m_entries.append({Entry::GroupBegin, text, QString(), -1});
}

void STAPLTextLog::endGroup(const QString &text)
{
    m_entries.append({Entry::GroupEnd, text, QString(), -1});
}

void STAPLTextLog::processOutput(const QString &line, bool fromStandardError)
{
    Bookmark bookmark;
    if (m_parser.parse(QString(), QString(), line, bookmark, fromStandardError)
        && bookmark.level() == Bookmark::Error) {
        m_entries.append({Entry::Error, bookmark.title(), bookmark.url(), bookmark.line()});
        ++m_errors;
        return;
    }
    m_entries.append({Entry::Output, line, QString(), -1});
}

void STAPLTextLog::addMessage(const QString &text)
{
    m_entries.append({Entry::Message, text, QString(), -1});
}

void STAPLTextLog::addMessage(const QString &text, int)
{
    m_entries.append({Entry::Message, text, QString(), -1});
}

void STAPLTextLog::addError(const QString &text)
{
    m_entries.append({Entry::Error, text, QString(), -1});
    ++m_errors;
}

bool STAPLTextLog::checkCancelled()
{
    return cancelled && cancelled();
}

QString STAPLTextLog::text() const
{
    QString out;
    for (const Entry &e : m_entries) {
        switch (e.kind) {
        case Entry::GroupBegin:
            out += QStringLiteral("[") + e.text + QStringLiteral("]\n");
            break;
        case Entry::GroupEnd:
            out += QStringLiteral("[end]\n");
            break;
        case Entry::Message:
        case Entry::Output:
            out += e.text + QLatin1Char('\n');
            break;
        case Entry::Error:
            if (e.file.isEmpty() && e.line < 0)
                out += QStringLiteral("error: ") + e.text + QLatin1Char('\n');
            else
                out += QStringLiteral("%1(%2): error: %3\n").arg(e.file).arg(e.line).arg(e.text);
            break;
        }
    }
    return out;
}
