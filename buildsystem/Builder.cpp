/*
 * Supplies the optional half of the step runner interface: reporting hooks that do nothing unless
 * a derived builder overrides them, and a step count that is merely stored. Two static helpers,
 * which use no builder state, turn a step's word list into a printable line and its environment
 * items into a child process environment.
 */
#include "buildsystem/Builder.h"

#include "foundation/Path.h"

Builder::~Builder() = default;

void Builder::setTotalSteps(ProjectElement *, int steps)
{
    // The element is ignored, and a later call replaces the count instead of adding to it. An
    // override that does not set m_totalSteps or call this version leaves totalSteps() at its old
    // value.
    m_totalSteps = steps;
}

void Builder::nextStep()
{
}

void Builder::note(const QString &)
{
}

void Builder::success(const QString &)
{
}

void Builder::message(const QString &)
{
}

void Builder::idle()
{
}

QString Builder::commandLine(const QStringList &arguments)
{
    auto quoted = [](const QString &word) {
        // Only a space triggers quoting; a tab or a quotation mark inside a word does not. The
        // words -c and my file.c come out as -c and "my file.c".
        return word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word;
    };
    // Needed because first() below requires a non-empty list.
    if (arguments.isEmpty())
        return QString();
    // Converted before quoting, so the search for a space sees the host's form of the path. Only
    // the program is converted; the arguments keep their spelling.
    QString line = quoted(Path::toOsPath(arguments.first()));
    for (qsizetype i = 1; i < arguments.size(); ++i)
        line += QLatin1Char(' ') + quoted(arguments[i]);
    return line;
}

QProcessEnvironment Builder::toolEnvironment(const QStringList &environment)
{
    QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
    // Set before the step's items are applied, so an item such as LC_ALL=de_DE replaces it.
    result.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    for (const QString &item : environment) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // The first equals sign splits the item: FLAGS=a=b gives FLAGS the value a=b, and NAME=
        // gives an empty value. Requiring a position above 0 also drops an item that starts with
        // the sign and so has no name. When a name repeats, the last item wins.
        if (equals > 0)
            result.insert(item.left(equals), item.mid(equals + 1));
    }
    return result;
}
