/*
 * Keeps the chooser's filters in a list numbered from 1, so that 0 can mean "no filter", and
 * renders it either as display text or as a NUL-separated buffer. A pattern is looked up to get a
 * number, and that number then drives the default, the display strings and the preselection.
 * Filters are only ever appended here, so a number once handed out keeps naming the same filter.
 */
#include "ide/dialogs/core/FileDialogFilters.h"

#include <QFileInfo>

#include <cstring>

FileDialogFilters::FileDialogFilters()
{
    m_filters.append({QStringLiteral("*"), QStringLiteral("All Files")});
}

void FileDialogFilters::addFilter(const QString &pattern, const QString &description)
{
    m_filters.append({pattern, description});
}

int FileDialogFilters::getFilterIndex(const QString &pattern) const
{
    // The whole-pattern pass runs over the full list first, so with "*.c;*.h" as number 2 and
    // "*.h" as number 3, "*.h" gives 3 although filter 2 also holds it.
    for (int i = 0; i < m_filters.size(); ++i)
        if (m_filters[i].pattern == pattern)
            return i + 1;
    for (int i = 0; i < m_filters.size(); ++i)
        if (m_filters[i].pattern.split(QLatin1Char(';')).contains(pattern))
            return i + 1;
    return 0;
}

void FileDialogFilters::setDefaultFilter(const QString &pattern)
{
    if (const int index = getFilterIndex(pattern))
        m_defaultIndex = index;
}

QString FileDialogFilters::defaultFilter() const
{
    if (m_defaultIndex < 1 || m_defaultIndex > m_filters.size())
        return QString();
    return m_filters[m_defaultIndex - 1].pattern;
}

QString FileDialogFilters::displayString(int index) const
{
    if (index < 1 || index > m_filters.size())
        return QString();
    const Filter &f = m_filters[index - 1];
    // The chooser takes the wildcards of one filter separated by blanks: a ";" list would be one
    // wildcard that matches no file.
    QString patterns = f.pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return f.description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

QString FileDialogFilters::filterText() const
{
    QStringList parts;
    for (int i = 1; i <= m_filters.size(); ++i)
        parts.append(displayString(i));
    return parts.join(QStringLiteral(";;"));
}

QString FileDialogFilters::lastExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileDialogFilters::preselection(const QString &fileName) const
{
    // An extension no filter knows gives number 0, and displayString(0) is empty; the default is
    // not used as a fallback once there is a name.
    if (!fileName.isEmpty())
        return displayString(getFilterIndex(QStringLiteral("*.") + lastExtension(fileName)));
    if (m_defaultIndex != 0)
        return displayString(m_defaultIndex);
    return QString();
}

void FileDialogFilters::noteAccepted(const QString &fileName)
{
    const QString extension = lastExtension(fileName);
    const QString pattern = QStringLiteral("*.") + extension;
    m_defaultIndex = getFilterIndex(pattern);
    // addFilter() appends, so the new filter's number equals count() right after the call.
    if (m_defaultIndex == 0 && !extension.isEmpty()) {
        addFilter(pattern, extension + QStringLiteral(" Files"));
        m_defaultIndex = count();
    }
}

int FileDialogFilters::generateFilterString(char *buffer, int size) const
{
    if (!buffer || size < 2)
        return 0;
    int budget = size - 2;
    int at = 0;
    for (const Filter &f : m_filters) {
        const QByteArray description = f.description.toLocal8Bit();
        const QByteArray pattern = f.pattern.toLocal8Bit();
        // The pair is charged before it is copied, which keeps the memcpy calls within size. "All
        // Files" and "*" cost 9 + 1 + 2 = 12, so size 14 takes them and returns 13, while size 13
        // writes only the final NUL and returns 1.
        budget -= int(description.size()) + int(pattern.size()) + 2;
        if (budget < 0)
            break;
        std::memcpy(buffer + at, description.constData(), size_t(description.size()));
        at += int(description.size());
        buffer[at++] = '\0';
        std::memcpy(buffer + at, pattern.constData(), size_t(pattern.size()));
        at += int(pattern.size());
        buffer[at++] = '\0';
    }
    buffer[at++] = '\0';
    return at;
}
