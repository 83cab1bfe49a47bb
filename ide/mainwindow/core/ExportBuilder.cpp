/*
 * Turns the steps of a build into shell script lines held in m_lines. The caller sets the
 * directory before the command, since setCommand passes the current directory to the rules, which
 * may supply their own shell text; other commands go through scriptLine and quote.
 */
#include "ide/mainwindow/core/ExportBuilder.h"

#include "buildsystem/StandardBuildSystem.h"
#include "foundation/Path.h"

ExportBuilder::ExportBuilder(StandardBuildSystem *rules) : m_rules(rules) {}

QString ExportBuilder::quote(const QString &word)
{
    static const QString special = QStringLiteral(" \t\n\r'\"\\$`;&|<>()*?[]{}~#!");
    // An empty word counts as not plain and becomes '', otherwise the shell would drop the
    // argument.
    bool plain = !word.isEmpty();
    for (QChar c : word)
        if (special.contains(c) || c.unicode() < 0x20) {
            plain = false;
            break;
        }
    if (plain)
        return word;
    QString out = QStringLiteral("'");
    for (QChar c : word) {
        if (c == u'\'')
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

QString ExportBuilder::scriptLine(const QStringList &arguments)
{
    QStringList words;
    words.reserve(arguments.size());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            words.append(quote(arguments[i]));
            continue;
        }
        // A program word with "=" would be taken as a variable assignment.
        const QString program = Path::toOsPath(arguments[i]);
        QString quoted = quote(program);
        // Equality means quote left the word bare, so quotes are never doubled: A=b becomes 'A=b'.
        if (quoted == program && program.contains(QLatin1Char('=')))
            quoted = QLatin1Char('\'') + program + QLatin1Char('\'');
        words.append(quoted);
    }
    return words.join(QLatin1Char(' '));
}

void ExportBuilder::setDirectory(const QString &directory)
{
    // Null and empty strings compare equal in Qt, so the null tests tell "no directory yet" from
    // an explicitly empty one, which still writes a line the first time.
    if (directory == m_directory && (!m_directory.isNull() || directory.isNull()))
        return;
    m_lines.append(QStringLiteral("cd ") + quote(Path::toOsPath(directory)));
    m_directory = directory;
}

void ExportBuilder::setCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    QString text;
    // True with a null text means a built-in that has no shell form; other text is appended
    // unquoted, so it must be ready for the shell.
    if (m_rules && m_rules->getExportableBuiltinCommand(m_directory, arguments, text)) {
        if (text.isNull())
            error(arguments.first() + QStringLiteral(" not exportable"));
        else
            m_lines.append(text);
        return;
    }
    m_lines.append(scriptLine(arguments));
}

void ExportBuilder::error(const QString &text)
{
    m_lines.append(QStringLiteral("ERROR occurred ") + text);
}
