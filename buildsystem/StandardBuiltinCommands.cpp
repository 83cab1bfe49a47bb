// The command words that the standard rules carry out themselves or point at the
// installation's own programs, their shell forms for exported builds, and the removal of a
// build product during a clean.
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Characters the shell treats specially outside quotes.
bool needsQuotes(const QString &word)
{
    for (QChar c : word)
        if (QStringLiteral(" \t\n'\"\\$`;&|<>()*?[]{}~#!").contains(c))
            return true;
    return word.isEmpty();
}

} // namespace

// Double quotes around the word, with the four characters that stay special inside them
// escaped, so a name taken from a project can never run a command of its own.
QString StandardBuildSystem::shellQuote(const QString &word)
{
    QString out = QStringLiteral("\"");
    for (QChar c : word) {
        if (c == u'"' || c == u'\\' || c == u'$' || c == u'`')
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QStringList StandardBuildSystem::failureNotes(const QStringList &, const QStringList &) const
{
    return {};
}

QString StandardBuildSystem::exportCommand(const QString &directory, const QStringList &args)
{
    QString text;
    if (getExportableBuiltinCommand(directory, args, text))
        return text;
    QStringList words;
    for (const QString &arg : args)
        words.append(needsQuotes(arg) ? shellQuote(arg) : arg);
    return words.join(QLatin1Char(' '));
}

namespace {

// Appends the operands in shell form: an operand that the shell would split or interpret is
// quoted; one that already begins with a double quote is taken as quoted by its author.
void addArguments(const QStringList &args, QString &text)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        text += QLatin1Char(' ');
        if (!arg.startsWith(QLatin1Char('"')) && !arg.isEmpty() && needsQuotes(arg))
            text += StandardBuildSystem::shellQuote(arg);
        else
            text += arg;
    }
}

QString installedTool(const char *name)
{
    return QTx::rootDirectory() + QStringLiteral("/bin/") + QLatin1String(name);
}

} // namespace

QString StandardBuildSystem::getAbsPath(const QString &directory, const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return directory + QLatin1Char('/') + path;
    return path;
}

void StandardBuildSystem::chmod(const QString &directory, bool writable, const QString &file, QString &error)
{
    const QString path = getAbsPath(directory, file);
    if (!QTx::setWriteable(path, writable))
        error = QStringLiteral("chmod failed: can't make \"%1\" writable").arg(path);
}

void StandardBuildSystem::rm(const QString &directory, const QString &file, QString &error)
{
    const QString path = getAbsPath(directory, file);
    if (!QTx::removeFile(path))
        error = QStringLiteral("rm failed: can't remove \"%1\"").arg(path);
}

bool StandardBuildSystem::builtinCommand(const QString &directory, QStringList &args, QString &error)
{
    if (args.isEmpty())
        return false;
    const QString &word = args.first();
    if (word == u"dravocopy") {
        args.first() = installedTool("dravocopy");
        return false;
    }
    if (word == u"chmod") {
        // Without its mode and file the word changes nothing and fails.
        if (args.size() < 3) {
            error = QStringLiteral("chmod failed: missing operand");
            return true;
        }
        chmod(directory, args[1] == u"+w", args[2], error);
        return true;
    }
    if (word == u"docgen")
        return true;
    if (word == u"rm") {
        if (args.size() < 2) {
            error = QStringLiteral("rm failed: missing operand");
            return true;
        }
        rm(directory, args[1], error);
        return true;
    }
    if (word == u"dravoxml") {
        args.first() = installedTool("dravoxml");
        return false;
    }
    if (word == u"dravohdr") {
        args.first() = installedTool("dravohdr");
        return false;
    }
    return false;
}

bool StandardBuildSystem::getExportableBuiltinCommand(const QString &, const QStringList &args, QString &text)
{
    if (args.isEmpty())
        return false;
    const QString &word = args.first();
    for (const char *tool : {"dravocopy", "dravoxml", "dravohdr"}) {
        if (word == QLatin1String(tool)) {
            text = installedTool(tool);
            addArguments(args, text);
            return true;
        }
    }
    if (word == u"rm") {
        text = QStringLiteral("rm -f");
        text += QLatin1Char(' ') + shellQuote(Path::toOsPath(args.value(1)));
        return true;
    }
    return false;
}

void StandardBuildSystem::cleanFile(const QString &path, bool quiet, Builder *builder)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    const bool removed = QTx::removeFile(path);
    forgetFileTimes();
    if (quiet || !builder)
        return;
    if (removed)
        builder->note(QStringLiteral("Remove ") + QDir::toNativeSeparators(path));
    else
        builder->error(QStringLiteral("Cannot remove ") + QDir::toNativeSeparators(path));
}
